// Replace All against Find over the same large document: a glyph-font
// document of about MB MiB holding HITS copies of one word, opened into a
// shown document window as File > Open does.
//   bench_replace [MB] [HITS] [runs]     (default: 10 MB, 100000 hits, 3 runs)
// Prints, per run, the seconds of: Find of a word that does not occur (a
// scan of the whole text), Find of the word, Replace All of it, the undo of
// that one step, zooming to 200 % and back (with a Find between), and the
// word count of the status bar; each followed by the time until the window
// has drawn again.
#include "BenchSupport.h"
#include "Form1.h"
#include "LargePaste.h"
#include "RichTextBox.h"
#include "TextReplace.h"
#include "TextZoom.h"
#include "WordCount.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QByteArray documentRtf(int megabytes, int hits)
{
    QByteArray body;
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    // Paragraphs of ordinary glyph words with the word to replace spread evenly.
    const QByteArray filler = "kl mno {\\b pqr} stuv wx ";
    const qsizetype every = std::max<qsizetype>(1, size / std::max(1, hits));
    int placed = 0;
    qsizetype sinceHit = 0;
    int words = 0;
    while (body.size() < size || placed < hits) {
        if (placed < hits && sinceHit >= every) {
            body += "ZQZ ";
            ++placed;
            sinceHit = 0;
        }
        body += filler;
        sinceHit += filler.size();
        if (++words % 6 == 0)
            body += "\\par\n";
    }
    return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0\\fs24 " + body + "\\par}";
}

// Runs `step`, then the event loop until the window has nothing left to do.
std::pair<double, double> timed(Form1 &window, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    const double stepSeconds = clock.nsecsElapsed() / 1e9;
    window.T1->viewport()->repaint();
    QCoreApplication::processEvents();
    return {stepSeconds, clock.nsecsElapsed() / 1e9};
}

void report(const char *what, std::pair<double, double> t)
{
    std::printf("  %-22s %7.3f s   drawn after %7.3f s\n", what, t.first, t.second);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int hits = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    const QString path = dir.filePath("replace.TLO");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(documentRtf(megabytes, hits));
    }
    std::printf("document: %.1f MiB of RTF, %d hits of the word\n", QFile(path).size() / 1048576.0, hits);

    for (int run = 0; run < runs; ++run) {
        Form1 window;
        LargePaste::attach(*window.T1); // as the frame does: an open is one undo step
        window.showMaximized();
        QCoreApplication::processEvents();
        if (!window.T1->LoadFile(path))
            return 1;
        window.T1->viewport()->repaint();
        QCoreApplication::processEvents();
        RichTextBox &box = *window.T1;
        std::printf("run %d: %d characters\n", run + 1, box.TextLength());
        box.setSelStart(0);
        report("Find, absent word", timed(window, [&] { box.Find(QStringLiteral("absent")); }));
        box.setSelStart(0);
        report("Find, the word", timed(window, [&] { box.Find(QStringLiteral("ZQZ")); }));
        box.setSelStart(0);
        qsizetype replaced = 0;
        report("Replace All", timed(window, [&] { replaced = replaceAllMatches(box, "ZQZ", "yy", {}); }));
        if (replaced != hits)
            std::printf("  replaced %lld, not %d\n", static_cast<long long>(replaced), hits);
        report("Undo of Replace All", timed(window, [&] { box.undo(); }));
        if (box.Find(QStringLiteral("ZQZ")) < 0)
            std::printf("  the undo did not bring the word back\n");
        TextZoom *zoom = TextZoom::attach(box);
        report("Zoom to 200 %", timed(window, [&] { zoom->setPercent(200); }));
        report("Find at 200 %", timed(window, [&] { box.Find(QStringLiteral("ZQZ")); }));
        report("Actual size", timed(window, [&] { zoom->actualSize(); }));
        WordCount *count = WordCount::attach(box);
        report("Word count", timed(window, [&] {
                   count->words();
                   while (!count->isCurrent())
                       QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
               }));
    }
    return 0;
}
