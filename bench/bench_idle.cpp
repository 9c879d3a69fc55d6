// CPU time of the idle program: the shown frame with its menu-state timer
// (100 ms), milestone check and clock running and 0, 1 or 20 document
// windows open, the last one active with its caret blinking. Each case
// settles for two seconds, then the process's CPU time is taken over the
// given wall time (30 s unless told) while the event loop runs. Also prints
// the cost of one menu-state tick, run many times in a row, and last the
// idle frame with the menu-state timer stopped, for comparison.
//
// Run: bench_idle [seconds] [windows...]   (defaults: 30, then 0 1 20)
// Under X: bench/run-idle-bench.sh, which also runs it offscreen.

#include "frmMain.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace {
double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void measure(int windows, int seconds, bool menuStateTimer)
{
    auto *frame = new frmMain;
    frame->loadAndShow();
    for (int i = 0; i < windows; ++i)
        frame->menuItem(QStringLiteral("new"))->trigger();
    frame->activateWindow();
    runEventLoopFor(2000);
    if (!menuStateTimer)
        frame->Timer1->stop();

    int ticks = 0;
    QObject::connect(frame->Timer1, &QTimer::timeout, frame, [&ticks] { ++ticks; });
    const double cpuStart = cpuSeconds();
    const double wallStart = wallSeconds();
    runEventLoopFor(seconds * 1000);
    const double cpu = cpuSeconds() - cpuStart;
    const double wall = wallSeconds() - wallStart;
    const int timerTicks = ticks;

    // One tick alone: the timer's slot, run back to back.
    const int runs = 100000;
    const double tickStart = cpuSeconds();
    for (int i = 0; i < runs; ++i)
        QMetaObject::invokeMethod(frame->Timer1, "timeout", Qt::DirectConnection);
    const double perTick = (cpuSeconds() - tickStart) / runs;

    std::printf("windows=%-3d menu_timer=%-3s wall_s=%.1f cpu_ms=%.1f core_percent=%.3f ticks=%d tick_us=%.2f\n", windows,
                menuStateTimer ? "on" : "off", wall, cpu * 1000, 100 * cpu / wall, timerTicks, perTick * 1e6);
    std::fflush(stdout);
    delete frame;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    QList<int> cases;
    for (int i = 2; i < argc; ++i)
        cases << std::max(0, std::atoi(argv[i]));
    if (cases.isEmpty())
        cases = {0, 1, 20};
    std::printf("platform=%s\n", qPrintable(QGuiApplication::platformName()));
    for (int windows : cases)
        measure(windows, seconds, true);
    // What the rest of the idle program costs, for comparison.
    measure(0, seconds, false);
    return 0;
}
