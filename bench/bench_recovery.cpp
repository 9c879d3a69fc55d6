// The pause a recovery copy causes on the user-interface thread. Builds
// formatted glyph documents of about 100 KB, 1 MB and 10 MB in a shown
// document window and writes their recovery copy as the program does: the
// document is read in slices between events, then handed to the writing
// thread. Prints the longest slice (the pause the user could feel), the
// slices' sum, and how long the writing thread took from the hand-over until
// the copy was on disk; medians of runs.
//
// Run: QT_QPA_PLATFORM=offscreen bench_recovery [runs]

#include "BenchSupport.h"
#include "DocumentSnapshot.h"
#include "Form1.h"
#include "RecoveryScheduler.h"
#include "RecoveryStore.h"
#include "RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Runs of 5 to 60 characters in one of a few formats, paragraphs of about
// 80 characters with mixed alignments.
void fill(RichTextBox *box, int characters)
{
    QTextDocument *document = box->document();
    const QuietFill quiet(document);
    box->setText(QString());
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    quint32 seed = 7;
    const auto next = [&seed](quint32 bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 9) % bound;
    };
    int written = 0, inParagraph = 0;
    while (written < characters) {
        QTextCharFormat format = box->baseCharFormat();
        format.setFontPointSize(12 + 4 * next(4));
        format.setFontWeight(next(3) == 0 ? QFont::Bold : QFont::Normal);
        format.setFontItalic(next(5) == 0);
        format.setForeground(QColor::fromRgb(next(4) * 60, 0, next(2) * 200));
        QString run;
        for (int n = 5 + int(next(56)); n > 0 && written < characters; --n, ++written)
            run.append(QChar(33 + int(next(94))));
        cursor.insertText(run, format);
        inParagraph += int(run.size());
        if (inParagraph >= 80) {
            QTextBlockFormat block;
            block.setAlignment(next(3) == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
            cursor.insertBlock(block);
            inParagraph = 0;
        }
    }
    cursor.endEditBlock();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir folder;
    RecoveryStore store(folder.path() + QStringLiteral("/recovery"));
    if (!store.isUsable()) {
        std::fprintf(stderr, "no recovery folder\n");
        return 1;
    }
    Form1 form;
    form.showMaximized();
    QApplication::processEvents();

    std::printf("%-10s %16s %14s %8s %18s\n", "document", "longest pause", "sum of slices", "slices",
                "writing thread");
    for (const int characters : {100 * 1000, 1000 * 1000, 10 * 1000 * 1000}) {
        fill(form.T1, characters);
        QApplication::processEvents();
        std::vector<double> longest, total, count, background;
        for (int run = 0; run < runs; ++run) {
            double worst = 0, sum = 0;
            int slices = 0;
            QElapsedTimer writing; // from the hand-over to the writing thread
            SnapshotReader reader(form.T1->document());
            for (bool done = false; !done;) {
                QElapsedTimer slice;
                slice.start();
                done = reader.step(RecoveryScheduler::kReadSliceNs);
                std::shared_ptr<const DocumentSnapshot> snapshot;
                if (done) {
                    snapshot = reader.take();
                    writing.start();
                    store.write(store.newCopyFile(), QStringLiteral("Tulivo Document 1"), QString(), snapshot,
                                nullptr, nullptr);
                }
                const double ms = slice.nsecsElapsed() / 1e6;
                worst = std::max(worst, ms);
                sum += ms;
                ++slices;
                QApplication::processEvents(); // what the user's events would get between slices
            }
            store.waitForWrites();
            background.push_back(writing.nsecsElapsed() / 1e6);
            longest.push_back(worst);
            total.push_back(sum);
            count.push_back(slices);
        }
        std::printf("%-10s %13.1f ms %11.1f ms %8.0f %15.0f ms\n",
                    qPrintable(QStringLiteral("%1 KB").arg(characters / 1000)), median(longest), median(total),
                    median(count), median(background));
        std::fflush(stdout);
    }
    return 0;
}
