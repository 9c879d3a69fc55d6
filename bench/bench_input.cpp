// How long input waits on a large document: a file is loaded into a shown,
// maximized document window, and each kind of input is posted to the event
// queue as the window system would deliver it. Its wait runs from the
// posting until the input is handled and the repaint it asked for is done,
// so work already running on the user-interface thread (a background layout
// slice) counts as the user feels it.
//
// Each run loads the file afresh and then, while the program is still busy
// after the open: the first key (typed where the load left the caret),
// Ctrl+End, a key at the end, Ctrl+Home and a key at the start, an
// on-screen key (which appends at the end), a click that places the caret,
// the caret put in the middle and a key there, and wheel scrolling. Then, for
// two seconds, a wheel turn every 20 ms (the busy probes). Once the program
// has settled (no timer tick of the document's layout for half a second), the
// same inputs again. Prints each input's median and longest wait over the runs.
//
// Last, the whole layout at once: Qt's documentSize() or the lazy layout's
// layOutAll() right after a load (Qt's layout does that work in the background).
//
// Run: bench_input [--qt-layout] [--alone] FILE [runs]    (offscreen or under X; see run-input-bench.sh)
//   --qt-layout  the box keeps Qt's own document layout
//   --alone      only the background work after a load, left alone

#include "BenchSupport.h"
#include "Form1.h"
#include "LazyDocumentLayout.h"
#include "RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Delivered after everything posted before it: when it arrives, the input
// posted before it has been handled.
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

// Posts the events of one input and returns its wait in milliseconds.
double waitFor(const std::function<void()> &post)
{
    Marker marker;
    QElapsedTimer timer;
    timer.start();
    post();
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    while (!marker.arrived)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); // the repaint it asked for
    return timer.nsecsElapsed() / 1e6;
}

void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString &text = QString())
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void postClick(QWidget *target, QPoint at)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void postWheel(QWidget *target, int steps)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QCoreApplication::postEvent(target, new QWheelEvent(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps),
                                                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}

using Waits = std::map<std::string, std::vector<double>>;

// The named inputs, in order, each recorded under `phase`.
void namedInputs(Form1 &form, const std::string &phase, Waits &waits)
{
    RichTextBox *box = form.T1;
    QWidget *viewport = box->viewport();
    QPushButton *key = form.button(QStringLiteral("Command9"));
    auto record = [&](const char *name, const std::function<void()> &post) {
        waits[phase + " " + name].push_back(waitFor(post));
    };
    record("first key", [&] { postKey(box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); });
    record("Ctrl+End", [&] { postKey(box, Qt::Key_End, Qt::ControlModifier); });
    record("key at end", [&] { postKey(box, Qt::Key_B, Qt::NoModifier, QStringLiteral("b")); });
    record("Ctrl+Home", [&] { postKey(box, Qt::Key_Home, Qt::ControlModifier); });
    record("key at start", [&] { postKey(box, Qt::Key_C, Qt::NoModifier, QStringLiteral("c")); });
    record("on-screen key", [&] { postClick(key, QPoint(key->width() / 2, key->height() / 2)); });
    record("click in text", [&] { postClick(viewport, QPoint(viewport->width() / 2, viewport->height() / 3)); });
    record("caret to middle", [&] {
        QMetaObject::invokeMethod(box, [box] { box->setSelStart(box->TextLength() / 2); }, Qt::QueuedConnection);
    });
    record("key in middle", [&] { postKey(box, Qt::Key_D, Qt::NoModifier, QStringLiteral("d")); });
    for (int i = 0; i < 3; ++i)
        record("wheel", [&] { postWheel(viewport, 3); });
    record("scroll bar to 3/4", [&] {
        QMetaObject::invokeMethod(box, [box] {
            QScrollBar *bar = box->verticalScrollBar();
            bar->setValue(bar->maximum() * 3 / 4);
        }, Qt::QueuedConnection);
    });
}

void busyProbes(Form1 &form, Waits &waits, int milliseconds)
{
    QWidget *viewport = form.T1->viewport();
    QElapsedTimer elapsed;
    elapsed.start();
    int turn = 0;
    while (elapsed.elapsed() < milliseconds) {
        const int steps = (turn++ % 2) ? -1 : 1;
        waits["busy probe: wheel"].push_back(waitFor([&] { postWheel(viewport, steps); }));
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// Counts the timer ticks the document's layout gets: its work in the
// background comes in them.
class TickCounter : public QObject
{
public:
    int ticks = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return false;
    }
};

// Until the document's layout has had no timer tick for half a second (its
// work in the background is done), at most `limitMs`; returns how long that
// took in seconds. Asks the layout nothing, which could make it work.
double settle(Form1 &form, int limitMs)
{
    QAbstractTextDocumentLayout *layout = form.T1->document()->documentLayout();
    TickCounter counter;
    layout->installEventFilter(&counter);
    QElapsedTimer elapsed, still;
    elapsed.start();
    still.start();
    int seen = 0;
    while (elapsed.elapsed() < limitMs && still.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (counter.ticks != seen) {
            seen = counter.ticks;
            still.restart();
        }
    }
    layout->removeEventFilter(&counter);
    return (elapsed.elapsed() - still.elapsed()) / 1000.0;
}

double longest(const std::vector<double> &values)
{
    double most = 0;
    for (const double v : values)
        most = std::max(most, v);
    return most;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--qt-layout") == 0) {
        setLazyLayoutEnabled(false);
        --argc;
        ++argv;
    }
    bool aloneOnly = false;
    if (argc > 1 && std::strcmp(argv[1], "--alone") == 0) {
        aloneOnly = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_input [--qt-layout] [--alone] FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    Form1 form;
    form.showMaximized();
    form.activateWindow();
    form.T1->SetFocus();
    QApplication::processEvents();

    // Left alone after a load: how long the layout's background work takes,
    // in wall time and in the process's processor time.
    {
        timespec cpu0{}, cpu1{};
        form.T1->LoadFile(path);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu0);
        const double idleAfter = settle(form, 60000);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu1);
        std::printf("left alone after a load: background work done after %.2f s, %.2f s of processor time\n",
                    idleAfter, (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9);
        if (aloneOnly)
            return 0;
    }

    Waits waits;
    std::vector<double> loads, settles;
    std::vector<std::string> order;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer load;
        load.start();
        QString error;
        if (!form.T1->LoadFile(path, &error)) {
            std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        loads.push_back(load.nsecsElapsed() / 1e9);
        namedInputs(form, "busy:", waits);
        busyProbes(form, waits, 2000);
        settles.push_back(settle(form, 20000));
        namedInputs(form, "settled:", waits);
    }

    // The whole layout in one piece, right after a load.
    form.T1->LoadFile(path);
    QElapsedTimer whole;
    whole.start();
    if (auto *lazy = qobject_cast<LazyDocumentLayout *>(form.T1->document()->documentLayout()))
        lazy->layOutAll();
    else
        form.T1->document()->documentLayout()->documentSize();
    const double wholeSeconds = whole.nsecsElapsed() / 1e9;

    std::printf("%s, %s: %d runs on %s, %d characters\n", qPrintable(QGuiApplication::platformName()),
                lazyLayoutEnabled() ? "lazy layout" : "Qt's layout", runs, qPrintable(path), form.T1->TextLength());
    std::printf("the whole layout at once after a load: %.2f s\n", wholeSeconds);
    std::printf("load %.2f s (median), settled %.2f s after it (median, longest %.2f s)\n", median(loads),
                median(settles), longest(settles));
    std::printf("%-30s %12s %12s %8s\n", "input", "median (ms)", "longest (ms)", "count");
    double worst = 0;
    std::string worstName;
    for (const char *phase : {"busy:", "busy probe:", "settled:"}) {
        for (const auto &[name, values] : waits) {
            if (name.rfind(phase, 0) != 0)
                continue;
            std::printf("%-30s %12.1f %12.1f %8zu\n", name.c_str(), median(values), longest(values), values.size());
            if (longest(values) > worst) {
                worst = longest(values);
                worstName = name;
            }
        }
    }
    std::printf("longest wait of any input: %.1f ms (%s)\n", worst, worstName.c_str());
    return 0;
}
