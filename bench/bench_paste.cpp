// Paste speed: RTF handed to a shown rich-text box as a paste is, into a
// document with text before and after the caret, and the undo of that paste.
//   bench_paste MB [usual]      pastes about MB MiB of formatted RTF
//   bench_paste nested [usual]  pastes a million nested groups
// A document window's box builds a large paste on a worker thread; "usual"
// pastes on the user-interface thread as a box without that does. Prints the
// seconds each step takes and the longest the user-interface thread was held
// up in one piece (the longest gap between ticks of a 1 ms timer).
#include "LargePaste.h"
#include "OpenUndo.h"
#include "RichTextBox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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

// The longest gap between ticks of a fast timer while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop()
    {
        tick();
        timer_.stop();
        return longest_ / 1e9;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Runs `step` from the event loop and the loop until `done`, then the first
// paint; returns the seconds in all and the longest stall.
template<typename Step, typename Done>
std::pair<double, double> measured(Step step, Done done)
{
    StallMeter meter;
    QElapsedTimer timer;
    meter.start();
    timer.start();
    bool stepped = false;
    QTimer::singleShot(0, [&] {
        step();
        stepped = true;
    });
    while (!stepped || !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    QCoreApplication::processEvents(); // the first paint after it
    const double all = timer.nsecsElapsed() / 1e9;
    return {all, meter.stop()};
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && std::strcmp(argv[2], "usual") != 0)) {
        std::fprintf(stderr, "usage: bench_paste MB|nested [usual]\n");
        return 2;
    }
    const bool usual = argc == 3;
    const QByteArray content = std::strcmp(argv[1], "nested") == 0 ? nestedRtf() : formattedRtf(std::atoi(argv[1]));
    RichTextBox box;
    OpenUndo::attach(box); // as in a document window
    LargePaste *large = usual ? nullptr : LargePaste::attach(box);
    box.resize(800, 600);
    box.show();
    box.setText(QStringLiteral("before after"));
    box.setSelStart(7);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(content));

    QCoreApplication::processEvents();
    const auto [paste, pasteStall] = measured([&] { box.pasteFromClipboard(); },
                                              [&] { return !large || !large->busy(); });
    const int length = box.TextLength();
    const auto [undo, undoStall] = measured([&] { OpenUndo::of(box)->undo(); }, [] { return true; });
    const int undoneLength = box.TextLength();
    std::printf("%.1f MiB pasted (%s): %d characters; paste %.2f s, longest stall %.2f s; "
                "undo %.2f s, longest stall %.2f s, %d characters after it\n",
                content.size() / 1048576.0, usual ? "usual" : "worker", length, paste, pasteStall, undo,
                undoStall, undoneLength);

    // The same bytes loaded as a file, for comparison: no undo record.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("paste.TLO"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return 1;
    file.close();
    QElapsedTimer timer;
    timer.start();
    box.LoadFile(path);
    std::printf("the same bytes loaded as a file: %.2f s\n", timer.nsecsElapsed() / 1e9);
    return 0;
}
