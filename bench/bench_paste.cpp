// Paste speed: RTF handed to a shown rich-text box as a paste is, into a
// document with text before and after the caret, and the undo of that paste.
//   bench_paste MB      pastes about MB MiB of formatted RTF
//   bench_paste nested  pastes a million nested groups
// Prints the seconds each step takes.
#include "RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray formattedRtf(int megabytes)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0 ";
    const QByteArray chunk = "{\\b\\fs30 bold} plain \\'e0\\'e1 text\\par\n";
    while (rtf.size() < qsizetype(megabytes) * 1024 * 1024)
        rtf += chunk;
    return rtf + "end}";
}

QByteArray nestedRtf()
{
    const int depth = 1000000;
    return "{\\rtf1\\ansi " + QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + "}";
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_paste MB|nested\n");
        return 2;
    }
    const QByteArray content = std::strcmp(argv[1], "nested") == 0 ? nestedRtf() : formattedRtf(std::atoi(argv[1]));
    RichTextBox box;
    box.resize(800, 600);
    box.show();
    box.setText(QStringLiteral("before after"));
    box.setSelStart(7);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(content));

    QElapsedTimer timer;
    timer.start();
    box.pasteFromClipboard();
    const double paste = timer.nsecsElapsed() / 1e9;
    timer.restart();
    QCoreApplication::processEvents(); // the first paint after it
    const double paint = timer.nsecsElapsed() / 1e9;
    const int length = box.TextLength();
    timer.restart();
    box.document()->undo();
    const double undo = timer.nsecsElapsed() / 1e9;
    std::printf("%.1f MiB pasted: %d characters; paste %.2f s, first paint %.2f s, undo %.2f s\n",
                content.size() / 1048576.0, length, paste, paint, undo);

    // The same bytes loaded as a file, for comparison: no undo record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paste.TLO"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return 1;
    file.close();
    timer.restart();
    box.LoadFile(path);
    std::printf("the same bytes loaded as a file: %.2f s\n", timer.nsecsElapsed() / 1e9);
    return 0;
}
