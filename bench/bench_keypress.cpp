// Cost of one on-screen key press on large formatted documents. Builds
// documents of about 100 KB, 1 MB and 10 MB of glyph text with runs of
// varying character formats and paragraphs every ~80 characters in a shown
// document window, then clicks keys (alternating the two caret rules) and
// prints the median cost of the press itself and of the press with the
// events it leaves behind (repaint), once the layout is complete; the first
// press after the fill is shown apart.
//
// Run: QT_QPA_PLATFORM=offscreen bench_keypress [presses]

#include "BenchSupport.h"
#include "Form1.h"
#include "LazyDocumentLayout.h"
#include "RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Lcg
{
    quint32 state = 12345;
    quint32 next(quint32 bound)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

QTextCharFormat runFormat(const RichTextBox *box, Lcg &random)
{
    static const double sizes[] = {12, 15.75, 20, 24};
    static const QColor colours[] = {Qt::black, Qt::red, Qt::blue, QColor(0, 128, 0)};
    QTextCharFormat format = box->baseCharFormat();
    format.setFontPointSize(sizes[random.next(4)]);
    format.setFontWeight(random.next(3) == 0 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(random.next(5) == 0);
    format.setFontUnderline(random.next(7) == 0);
    format.setForeground(colours[random.next(4)]);
    if (random.next(9) == 0)
        format.setBackground(Qt::yellow);
    return format;
}

// Replaces the box's content with `characters` glyph codes (paragraph
// breaks included), starting with a few blanks so the trimmed rule has
// something to skip.
void buildDocument(RichTextBox *box, int characters)
{
    QTextDocument *document = box->document();
    const QuietFill quiet(document);
    box->setText(QStringLiteral("   "));
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    Lcg random;
    int written = 3;
    int inParagraph = 3;
    QString run;
    while (written < characters) {
        const int runLength = 5 + int(random.next(56));
        run.clear();
        for (int i = 0; i < runLength && written < characters; ++i, ++written) {
            if (++inParagraph >= 80) {
                cursor.insertText(run, runFormat(box, random));
                run.clear();
                QTextBlockFormat block;
                static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignLeft,
                                                           Qt::AlignHCenter, Qt::AlignRight};
                block.setAlignment(alignments[random.next(4)]);
                cursor.insertBlock(block);
                inParagraph = 0;
                continue;
            }
            // Mostly printable glyph codes, some blanks and high codes.
            const quint32 pick = random.next(20);
            run.append(pick == 0 ? QChar(' ') : pick == 1 ? QChar(161 + int(random.next(78)))
                                                          : QChar(33 + int(random.next(94))));
        }
        cursor.insertText(run, runFormat(box, random));
    }
    cursor.endEditBlock();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int presses = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    Form1 form;
    form.showMaximized();
    form.activateWindow();
    QApplication::processEvents();

    // Command1 follows the trimmed rule, Command9 the end rule.
    QPushButton *keys[] = {form.button(QStringLiteral("Command1")), form.button(QStringLiteral("Command9"))};

    std::printf("%-10s %10s %16s %12s %19s\n", "document", "build (s)", "first press (ms)",
                "press (ms)", "press+events (ms)");
    for (const int characters : {100 * 1000, 1000 * 1000, 10 * 1000 * 1000}) {
        QElapsedTimer build;
        build.start();
        buildDocument(form.T1, characters);
        const double buildSeconds = build.elapsed() / 1000.0;

        // The first press right after the fill waits for the layout to reach
        // the end of the document, where the code goes.
        QElapsedTimer first;
        first.start();
        keys[0]->click();
        const double firstMs = first.nsecsElapsed() / 1e6;
        if (auto *lazy = qobject_cast<LazyDocumentLayout *>(form.T1->document()->documentLayout()))
            lazy->layOutAll();
        else
            form.T1->document()->documentLayout()->documentSize();
        QApplication::processEvents();

        std::vector<double> pressMs, withEventsMs;
        for (int i = 0; i < presses; ++i) {
            QElapsedTimer timer;
            timer.start();
            keys[i % 2]->click();
            const qint64 pressed = timer.nsecsElapsed();
            QApplication::processEvents();
            const qint64 settled = timer.nsecsElapsed();
            pressMs.push_back(pressed / 1e6);
            withEventsMs.push_back(settled / 1e6);
        }
        std::printf("%-10s %10.1f %16.1f %12.3f %19.3f\n",
                    qPrintable(QStringLiteral("%1 KB").arg(characters / 1000)), buildSeconds, firstMs,
                    median(pressMs), median(withEventsMs));
        std::fflush(stdout);
    }
    return 0;
}
