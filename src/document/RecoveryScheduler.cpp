#include "RecoveryScheduler.h"

#include "DocumentSnapshot.h"
#include "Form1.h"
#include "RecoveryStore.h"
#include "RichTextBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <limits>

namespace {
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
} // namespace

RecoveryScheduler::RecoveryScheduler(std::unique_ptr<RecoveryStore> store, const RecoverySettings &settings,
                                     QObject *parent)
    : QObject(parent), store_(std::move(store)), settings_(settings)
{
    clock_.start();
    now_ = [this] { return clock_.elapsed(); };
    lastInput_ = now_();
    checkTimer_ = new QTimer(this);
    checkTimer_->setInterval(qBound(10, qMin(settings_.pauseMs, settings_.intervalMs) / 4, 250));
    connect(checkTimer_, &QTimer::timeout, this, &RecoveryScheduler::check);
    checkTimer_->start();
    sliceTimer_ = new QTimer(this);
    sliceTimer_->setInterval(0);
    // One slice of one window per turn of the event loop, so the user's
    // events come between any two.
    connect(sliceTimer_, &QTimer::timeout, this, [this] {
        for (const auto &window : std::as_const(windows_)) {
            if (window->reader) {
                readSlice(*window);
                return;
            }
        }
        sliceTimer_->stop();
    });
    qApp->installEventFilter(this);
    // The frame may not be deleted before the program ends: the removals of
    // the windows it closed must not be lost.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &RecoveryScheduler::endRun);
}

RecoveryScheduler::~RecoveryScheduler()
{
    qApp->removeEventFilter(this);
}

bool RecoveryScheduler::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInput(event->type()))
        lastInput_ = now_();
    return QObject::eventFilter(watched, event);
}

void RecoveryScheduler::track(Form1 *form)
{
    if (!form || windows_.contains(form) || discarded_)
        return;
    auto window = std::make_shared<Window>();
    window->form = form;
    window->copyFile = store_->newCopyFile();
    windows_.insert(form, window);

    RichTextBox *box = form->T1;
    connect(box, &QTextEdit::textChanged, this, [this, window] {
        window->unsaved = true;
        if (!window->changed) {
            window->changed = true;
            window->changedAt = now_();
        }
        // A document swapped in for the one being read: read the new one.
        if (window->reader && window->form && window->reader->document() != window->form->T1->document())
            window->reader.reset();
    });
    connect(form, &Form1::fileSaved, this, [this, window](const QString &path) { markUnchanged(*window, path); });
    connect(form, &Form1::fileLoaded, this, [this, window](const QString &path) { markUnchanged(*window, path); });
    connect(form, &Form1::closedThroughPrompt, this, [this, form] { forget(form, true); });
    connect(form, &QObject::destroyed, this, [this, form] { forget(form, false); });
}

void RecoveryScheduler::adoptCopy(Form1 *form, const QString &copyFile, const QString &path)
{
    const auto it = windows_.find(form);
    if (it == windows_.end())
        return;
    Window &window = **it;
    window.copyFile = copyFile;
    window.copyOnDisk = true;
    window.path = path;
    window.changed = false;
    window.unsaved = true; // the copy holds what the file does not
    window.reader.reset();
}

void RecoveryScheduler::markUnchanged(Window &window, const QString &path)
{
    // The document now equals its file: the copy has nothing to add.
    window.path = path;
    window.changed = false;
    window.unsaved = false;
    window.reader.reset();
    if (window.copyOnDisk || window.writing) {
        store_->remove(window.copyFile);
        window.copyOnDisk = false;
        ++window.generation;
    }
}

void RecoveryScheduler::forget(Form1 *form, bool removeCopy)
{
    const auto it = windows_.find(form);
    if (it == windows_.end())
        return;
    const std::shared_ptr<Window> window = *it;
    windows_.erase(it);
    window->reader.reset();
    if (removeCopy && (window->copyOnDisk || window->writing))
        store_->remove(window->copyFile);
}

void RecoveryScheduler::keepUnsavedForExit()
{
    discarded_ = true;
    checkTimer_->stop();
    sliceTimer_->stop();
    // Queued removals run; writes not finished are given up and done again
    // here, from the windows as they are now.
    store_->finish();
    bool kept = false;
    for (const auto &window : std::as_const(windows_)) {
        window->reader.reset();
        if (!window->unsaved || !window->form) {
            QFile::remove(window->copyFile);
            continue;
        }
        const bool current = window->copyOnDisk && !window->changed && !window->writing;
        if (current
            || store_->writeNow(window->copyFile, window->form->windowTitle(), window->path,
                                *window->form->T1->document()))
            kept = true;
        else
            qWarning("Tulivo: a recovery copy could not be written to %s", qPrintable(window->copyFile));
    }
    windows_.clear();
    store_->endRun(kept);
}

void RecoveryScheduler::endRun() { store_->endRun(false); }

QString RecoveryScheduler::copyFileOf(Form1 *form) const
{
    const auto it = windows_.find(form);
    return it == windows_.end() ? QString() : (*it)->copyFile;
}

void RecoveryScheduler::check()
{
    ++checksDone_;
    const qint64 now = now_();
    const bool paused = now - lastInput_ >= settings_.pauseMs;
    for (const auto &window : std::as_const(windows_)) {
        if (!window->changed || window->writing || window->reader || !window->form || now < window->retryAt)
            continue;
        if (paused || now - window->changedAt >= settings_.intervalMs) {
            window->reader = std::make_unique<SnapshotReader>(window->form->T1->document());
            sliceTimer_->start();
        }
    }
}

void RecoveryScheduler::readSlice(Window &window)
{
    SnapshotReader &reader = *window.reader;
    if (!window.form || window.form->T1->document() != reader.document()) {
        window.reader.reset(); // another document was put in the box; read that one next time
        return;
    }
    // Slices keep the user's input flowing, but edits before the reader's
    // place send it back; once the copy is due and that happened, the rest
    // is read in one go, so no typing holds the copy back past its interval.
    const bool due = now_() - window.changedAt >= settings_.intervalMs;
    const qint64 budget = due && reader.timesSentBack() > 0 ? std::numeric_limits<qint64>::max() : kReadSliceNs;
    if (!reader.step(budget)) {
        if (reader.failed())
            window.reader.reset();
        return;
    }
    startWrite(window);
}

void RecoveryScheduler::startWrite(Window &window)
{
    std::shared_ptr<const DocumentSnapshot> snapshot(window.reader->take());
    window.reader.reset();
    // What was typed while reading is in the snapshot; later typing marks
    // the window changed again.
    window.changed = false;
    window.writing = true;
    const QString caption = window.form ? window.form->windowTitle() : QString();
    const std::weak_ptr<Window> weak = windows_.value(window.form.data());
    const int generation = window.generation;
    store_->write(window.copyFile, caption, window.path, snapshot, this, [this, weak, generation](bool ok) {
        const std::shared_ptr<Window> window = weak.lock();
        if (!window)
            return;
        window->writing = false;
        if (ok) {
            ++writesDone_;
            window->copyOnDisk = window->generation == generation;
        } else if (window->generation == generation) {
            // Tried again an interval later; a full disk is not hammered.
            qWarning("Tulivo: a recovery copy could not be written to %s", qPrintable(window->copyFile));
            if (!window->changed) {
                window->changed = true;
                window->changedAt = now_();
            }
            window->retryAt = now_() + settings_.intervalMs;
        }
    });
}
