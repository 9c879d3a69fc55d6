// How long a document with a large table takes to open, against the same
// text as plain paragraphs.
//   bench_tables generate ROWS COLUMNS FILE   a table of ROWS x COLUMNS cells
//   bench_tables generate-plain ROWS COLUMNS FILE   the same cells' text, one paragraph a row
//   bench_tables generate-cells ROWS COLUMNS FILE   the same cells' text, one paragraph a cell
//   bench_tables measure FILE    opens FILE in a shown rich-text box, lays out the view
//   bench_tables read FILE       reads FILE into a document that nothing lays out
// The figures are the time from the start of the open until the first
// screen is laid out and drawn, then until a key typed is in and drawn, and
// the reader's and table builder's share.
#include "RichTextBox.h"
#include "Rtf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

QByteArray cellText(int row, int column)
{
    return "r" + QByteArray::number(row) + "c" + QByteArray::number(column) + " abc";
}

enum class Shape { Table, ParagraphPerRow, ParagraphPerCell };

int generate(int rows, int columns, Shape shape, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QByteArray out = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\fs20 ";
    QByteArray rowDefinition = "\\trowd\\trgaph60";
    for (int c = 1; c <= columns; ++c)
        rowDefinition += "\\cellx" + QByteArray::number(c * 900);
    for (int r = 0; r < rows; ++r) {
        if (shape == Shape::Table) {
            out += rowDefinition;
            out += "\\pard\\intbl ";
            for (int c = 0; c < columns; ++c)
                out += cellText(r, c) + "\\cell ";
            out += "\\row\r\n";
        } else if (shape == Shape::ParagraphPerRow) {
            out += "\\pard ";
            for (int c = 0; c < columns; ++c)
                out += cellText(r, c) + " ";
            out += "\\par\r\n";
        } else {
            for (int c = 0; c < columns; ++c)
                out += "\\pard " + cellText(r, c) + "\\par\r\n";
        }
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
    }
    out += "\\pard after\\par}";
    file.write(out);
    return 0;
}

int measure(const QString &path)
{
    RichTextBox box;
    box.resize(800, 600);
    box.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!box.LoadFile(path, &error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    box.viewport()->repaint();
    QCoreApplication::processEvents();
    box.viewport()->repaint();
    const double shownSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Then a key typed at the caret, and the screen drawn again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(&box, &press);
    QCoreApplication::sendEvent(&box, &release);
    box.viewport()->repaint();
    QCoreApplication::processEvents();
    const double typedSeconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("file=%s bytes=%lld read_s=%.3f shown_s=%.3f typed_s=%.3f\n", qPrintable(QFileInfo(path).fileName()),
                QFileInfo(path).size(), readSeconds, shownSeconds, typedSeconds);
    return 0;
}

int read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QElapsedTimer timer;
    timer.start();
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, file, QTextCharFormat());
    std::printf("file=%s bytes=%lld build_s=%.3f\n", qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size(),
                double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1].startsWith(QLatin1String("generate"))) {
        const Shape shape = args[1] == QLatin1String("generate-plain")   ? Shape::ParagraphPerRow
                            : args[1] == QLatin1String("generate-cells") ? Shape::ParagraphPerCell
                                                                         : Shape::Table;
        return generate(args[2].toInt(), args[3].toInt(), shape, args[4]);
    }
    if (args.size() == 3 && args[1] == QLatin1String("measure"))
        return measure(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("read"))
        return read(args[2]);
    std::fprintf(stderr, "usage: bench_tables generate|generate-plain|generate-cells ROWS COLUMNS FILE | measure|read FILE\n");
    return 2;
}
