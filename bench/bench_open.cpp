// Opening a large document as a later start's hand-over (or the command
// line) does: how long the user-interface thread stops answering, and how
// long a key typed as the window appears waits.
//   bench_open FILE [runs]
// Per run, a shown frame is given the file; a 5 ms timer notes the longest
// gap between its ticks from then until 300 ms after the document's window
// has appeared holding the file. As soon as it is there, a key is posted to
// its box and its wait measured until the key is handled and repainted.
// Only the public frame API is used, so the same source builds against
// earlier code for side-by-side figures (bench/run-open-gap-bench.sh).
#include "BenchSupport.h"
#include "Command.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return cpu.tv_sec + cpu.tv_nsec / 1e9;
}

class Marker : public QObject
{
public:
    bool arrived = false;
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::User) {
            arrived = true;
            return true;
        }
        return QObject::event(event);
    }
};

// A key posted as the window system would deliver it; its wait in ms until
// it is handled and the repaint it asked for is done.
double keyWait(QWidget *target)
{
    Marker marker;
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    while (!marker.arrived)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return timer.nsecsElapsed() / 1e6;
}

struct Run
{
    double longestGapMs = 0;
    double longestGapEndS = 0; // when it ended, from the start of the open
    double windowAfterS = 0;
    double keyWaitMs = 0;
    double cpuS = 0;
    int characters = 0;
};

Form1 *openedWindow(frmMain &frame)
{
    const QList<QMdiSubWindow *> children = frame.workspace()->subWindowList();
    if (children.isEmpty())
        return nullptr;
    auto *form = qobject_cast<Form1 *>(children.first()->widget());
    return form && form->T1->document()->characterCount() > 1 ? form : nullptr;
}

// The same stop for an empty new document window (Ctrl+N), which every
// window that opens a file has as well: the part no read can take away.
double newWindowStop()
{
    frmMain frame;
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!frame.loadAndShow())
        std::exit(1);
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    frame.runCommand(Command::NewDocument);
    const double stop = clock.nsecsElapsed() / 1e6;
    QApplication::processEvents();
    return stop;
}

Run openOnce(const QString &path)
{
    Run run;
    frmMain frame;
    frame.setAttribute(Qt::WA_DeleteOnClose, false);
    if (!frame.loadAndShow())
        std::exit(1);
    QApplication::processEvents();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(5);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if ((now - lastTick) / 1e6 > run.longestGapMs) {
            run.longestGapMs = (now - lastTick) / 1e6;
            run.longestGapEndS = now / 1e9;
        }
        lastTick = now;
    });
    ticks.start();
    const double cpu0 = cpuSeconds();
    clock.start();
    frame.openHandedOverFiles({path}); // the earlier code reads the file here, before it returns
    Form1 *form = nullptr;
    while (!(form = openedWindow(frame))) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "no window after 10 minutes\n");
            std::exit(1);
        }
    }
    run.windowAfterS = clock.nsecsElapsed() / 1e9;
    run.keyWaitMs = keyWait(form->T1->viewport());
    const qint64 until = clock.elapsed() + 300;
    while (clock.elapsed() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    run.cpuS = cpuSeconds() - cpu0;
    run.characters = form->T1->document()->characterCount();
    ticks.stop();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_open FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<double> gaps, windows, keys;
    for (int i = 0; i < runs; ++i) {
        const double newWindow = newWindowStop();
        const Run run = openOnce(path);
        gaps.push_back(run.longestGapMs);
        windows.push_back(run.windowAfterS);
        keys.push_back(run.keyWaitMs);
        // One line per run, for the script to collect.
        std::printf("gap_ms %.1f gap_end_s %.3f window_s %.3f key_ms %.1f new_window_ms %.1f cpu_s %.2f chars %d\n",
                    run.longestGapMs, run.longestGapEndS, run.windowAfterS, run.keyWaitMs, newWindow, run.cpuS, run.characters);
        std::fflush(stdout);
    }
    return 0;
}
