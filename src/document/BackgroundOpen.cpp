#include "BackgroundOpen.h"

#include "Form1.h"
#include "LazyDocumentLayout.h"
#include "RichTextBox.h"
#include "RichTextBoxLoad.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

std::mutex hookLock;
BackgroundOpen::ReadHook readHook;
int layoutSliceMs = -1; // the default

// The file (or bytes) being read, counting what was read and failing its
// reads once the open is cancelled, so the reader stops within a piece.
class WatchedRead
{
public:
    WatchedRead(std::atomic<qint64> &read, const std::atomic<bool> &stop) : read_(read), stop_(stop) {}
    virtual ~WatchedRead() = default;
    virtual QIODevice &device() = 0;
    // Set before the worker starts: a small file read at once knows no hook.
    void readOnWorker() { onWorker_ = true; }

protected:
    template <typename Read>
    qint64 watched(Read read, qint64 maxSize)
    {
        BackgroundOpen::ReadHook hook;
        if (onWorker_) {
            const std::lock_guard<std::mutex> guard(hookLock);
            hook = readHook;
        }
        if (hook)
            hook(read_.load(), stop_);
        if (stop_.load())
            return -1;
        const qint64 got = read(maxSize);
        if (got > 0)
            read_.fetch_add(got);
        return got;
    }

private:
    std::atomic<qint64> &read_;
    const std::atomic<bool> &stop_;
    bool onWorker_ = false;
};

template <typename Device>
class Watched : public Device, public WatchedRead
{
public:
    using WatchedRead::WatchedRead;
    QIODevice &device() override { return *this; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return watched([this, data](qint64 most) { return Device::readData(data, most); }, maxSize);
    }
};

// Whether `object` is `box` or lies in it (its viewport, its scroll bars).
bool inside(const QObject *object, const QWidget *box)
{
    for (; object; object = object->parent()) {
        if (object == box)
            return true;
    }
    return false;
}

// The width the box's page will have once it shows the long document being
// read: its viewport's, less the vertical scroll bar it will show then.
int pageWidthFor(RichTextBox &box)
{
    int width = box.viewport()->width();
    const QScrollBar *bar = box.verticalScrollBar();
    if (!bar->isVisibleTo(&box) && box.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded)
        width -= bar->sizeHint().width();
    return width;
}

bool inDocumentWindow(const QObject *object)
{
    for (; object; object = object->parent()) {
        if (qobject_cast<const Form1 *>(object))
            return true;
    }
    return false;
}

} // namespace

// What the worker shares with the window: the file, how far it was read,
// the cancel flag, and what it hands back.
struct BackgroundOpen::Work
{
    LoadSettings settings;
    std::atomic<qint64> read{0};
    std::atomic<bool> stop{false};
    std::unique_ptr<WatchedRead> source;
    qint64 size = 0;
    QThread *home = nullptr;
    std::unique_ptr<QTextDocument> document;
    QString error;
    // The width of the box the document goes to, for its layout to be
    // prepared on the worker: known at the start for a shown window, asked
    // for once the file is read for a window made for it.
    std::mutex lock;
    std::condition_variable widthGiven;
    int width = 0;
    bool widthKnown = false;
};

void BackgroundOpen::setLayoutSliceMs(int ms) { layoutSliceMs = ms; }

void BackgroundOpen::setReadHook(ReadHook hook)
{
    const std::lock_guard<std::mutex> guard(hookLock);
    readHook = std::move(hook);
}

BackgroundOpen *BackgroundOpen::of(const Form1 &form)
{
    for (BackgroundOpen *open : form.findChildren<BackgroundOpen *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!open->over_)
            return open;
    }
    return nullptr;
}

void BackgroundOpen::open(Form1 &form, const QString &path, Done done, std::function<void()> beforeSwap)
{
    auto work = std::make_shared<Work>();
    auto file = std::make_unique<Watched<QFile>>(work->read, work->stop);
    const QString native = QDir::toNativeSeparators(path);
    if (const QString reason = openFileToLoad(path, *file); !reason.isEmpty()) {
        done(Outcome::Failed, cannotReadMessage(native, reason));
        return;
    }
    work->size = file->size();
    work->source = std::move(file);
    begin(form, native, QFileInfo(path).fileName(), std::move(work), std::move(done), std::move(beforeSwap));
}

void BackgroundOpen::openBytes(Form1 &form, const QString &name, QByteArray bytes, Done done,
                               std::function<void()> beforeSwap)
{
    auto work = std::make_shared<Work>();
    auto buffer = std::make_unique<Watched<QBuffer>>(work->read, work->stop);
    work->size = bytes.size();
    buffer->setData(std::move(bytes));
    buffer->open(QIODevice::ReadOnly);
    work->source = std::move(buffer);
    begin(form, name, name, std::move(work), std::move(done), std::move(beforeSwap));
}

void BackgroundOpen::begin(Form1 &form, const QString &shown, const QString &name, std::shared_ptr<Work> work,
                           Done done, std::function<void()> beforeSwap)
{
    if (BackgroundOpen *running = of(form))
        running->cancel();
    if (work->size < kLargeFile) {
        // Read before a worker could start: nothing to show, nothing to cancel.
        QString reason;
        if (std::unique_ptr<QTextDocument> document =
                readNewDocument(loadSettingsOf(*form.T1), work->source->device(), &reason)) {
            const bool undoable = !beforeSwap; // a window made for the file: nothing to undo to
            if (beforeSwap)
                beforeSwap();
            putLoadedInBox(*form.T1, std::move(document), undoable);
            done(Outcome::Loaded, QString());
        } else {
            done(Outcome::Failed, cannotReadMessage(shown, reason));
        }
        return;
    }
    auto *open = new BackgroundOpen(form, shown, name, std::move(done));
    open->beforeSwap_ = std::move(beforeSwap);
    open->start(std::move(work));
}

BackgroundOpen::BackgroundOpen(Form1 &form, QString shown, QString name, Done done)
    : QObject(&form), form_(form), shownName_(std::move(shown)), name_(std::move(name)), done_(std::move(done))
{
    progress_ = new QTimer(this);
    progress_->setInterval(100);
    connect(progress_, &QTimer::timeout, this, &BackgroundOpen::showProgress);
}

BackgroundOpen::~BackgroundOpen()
{
    if (work_)
        stopWorker();
    if (worker_) {
        worker_->wait(); // within a piece of the file: its reads fail now
        delete worker_;
    }
    if (!over_)
        qApp->removeEventFilter(this);
}

void BackgroundOpen::start(std::shared_ptr<Work> work)
{
    RichTextBox &box = *form_.T1;
    work->settings = loadSettingsOf(box);
    work->home = thread();
    work_ = work;

    // Nothing may change the document the file replaces while it is read:
    // typed keys go nowhere, and the on-screen keys are shown as off.
    wasReadOnly_ = box.isReadOnly();
    box.setReadOnly(true);
    for (QPushButton *key : form_.layoutPage()->findChildren<QPushButton *>()) {
        if (key->isEnabled()) {
            key->setEnabled(false);
            disabledKeys_.append(key);
        }
    }
    box.viewport()->setCursor(Qt::BusyCursor);
    qApp->installEventFilter(this);

    if (!beforeSwap_) {
        work->width = pageWidthFor(box);
        work->widthKnown = true;
    }
    worker_ = QThread::create([work, self = this] {
        QString error;
        std::unique_ptr<QTextDocument> document = readNewDocument(work->settings, work->source->device(), &error);
        work->source.reset();
        if (work->stop.load())
            return; // a cancelled read's document goes here, off the user-interface thread
        if (!document) {
            work->error = std::move(error);
            return;
        }
        std::unique_lock<std::mutex> guard(work->lock);
        if (!work->widthKnown) {
            // Alive until this thread ends: its destructor waits for it, and
            // wakes it here first.
            QMetaObject::invokeMethod(self, &BackgroundOpen::readWhole, Qt::QueuedConnection);
            work->widthGiven.wait(guard, [&work] { return work->widthKnown || work->stop.load(); });
        }
        guard.unlock();
        if (work->stop.load())
            return;
        prepareLazyLayout(document.get(), work->width);
        document->moveToThread(work->home);
        work->document = std::move(document);
    });
    work->source->readOnWorker();
    work->source->device().moveToThread(worker_);
    connect(worker_, &QThread::finished, this, &BackgroundOpen::workerDone);
    clock_.start();
    progress_->start();
    worker_->start();
}

void BackgroundOpen::showProgress()
{
    if (over_ || clock_.elapsed() < kQuietMs || clock_.elapsed() < quietUntilMs_)
        return;
    const qint64 size = qMax<qint64>(1, work_->size);
    const int percent = int(qBound(qint64(0), qint64(work_->read.load()) * 100 / size, qint64(100)));
    say(QStringLiteral("Opening %1: %2% (Esc cancels)").arg(name_).arg(percent));
}

void BackgroundOpen::refuseKey()
{
    say(QStringLiteral("%1 is still opening: keys typed now are not taken (Esc cancels the opening)").arg(name_));
    quietUntilMs_ = clock_.elapsed() + 3000;
}

void BackgroundOpen::say(const QString &text, int ms)
{
    auto *frame = qobject_cast<QMainWindow *>(form_.window());
    if (!frame)
        return;
    if (text.isEmpty()) {
        // Only this open's own words go; another message stays.
        if (!shown_.isEmpty() && frame->statusBar()->currentMessage() == shown_)
            frame->statusBar()->clearMessage();
    } else {
        frame->statusBar()->showMessage(text, ms);
    }
    shown_ = text;
}

void BackgroundOpen::workerDone()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    if (over_) {
        work_.reset();
        deleteLater(); // cancelled: the window was given back already
        return;
    }
    swapIn();
}

// The document read takes the box's place. Laying out again here what the
// worker laid out is slow the first time on this thread, so it is done in
// slices, a turn of the event loop apart, while the box still takes no keys
// and Esc still cancels.
void BackgroundOpen::swapIn()
{
    if (over_ || !work_)
        return;
    if (work_->document && !layOutLoadedForBox(*form_.T1, *work_->document, layoutSliceMs < 0 ? kSliceMs : layoutSliceMs)) {
        QMetaObject::invokeMethod(this, &BackgroundOpen::swapIn, Qt::QueuedConnection);
        return;
    }
    const std::shared_ptr<Work> work = std::move(work_);
    if (work->document) {
        const bool undoable = !madeWindow_ && !beforeSwap_; // a window made for the file: nothing to undo to
        if (beforeSwap_)
            std::exchange(beforeSwap_, {})();
        putLoadedInBox(*form_.T1, std::move(work->document), undoable);
        finish(Outcome::Loaded, QString());
    } else {
        finish(Outcome::Failed, cannotReadMessage(shownName_, work->error));
    }
}

void BackgroundOpen::stopWorker()
{
    {
        const std::lock_guard<std::mutex> guard(work_->lock);
        work_->stop.store(true);
    }
    work_->widthGiven.notify_all();
}

// The file is read whole, for a window made for it: the window joins the
// workspace now, and its box's width goes to the worker, which prepares the
// document's layout for it.
void BackgroundOpen::readWhole()
{
    if (over_ || !work_)
        return;
    madeWindow_ = true;
    if (beforeSwap_)
        std::exchange(beforeSwap_, {})();
    QCoreApplication::sendPostedEvents(); // the window just shown takes its size
    {
        const std::lock_guard<std::mutex> guard(work_->lock);
        work_->width = pageWidthFor(*form_.T1);
        work_->widthKnown = true;
    }
    work_->widthGiven.notify_all();
}

void BackgroundOpen::cancel()
{
    if (over_)
        return;
    stopWorker();
    finish(Outcome::Cancelled, QString());
}

void BackgroundOpen::finish(Outcome outcome, const QString &error)
{
    over_ = true;
    progress_->stop();
    qApp->removeEventFilter(this);
    RichTextBox &box = *form_.T1;
    box.setReadOnly(wasReadOnly_);
    for (const QPointer<QPushButton> &key : std::as_const(disabledKeys_)) {
        if (key)
            key->setEnabled(true);
    }
    disabledKeys_.clear();
    box.viewport()->unsetCursor();
    if (outcome == Outcome::Cancelled)
        say(QStringLiteral("Opening %1 was cancelled").arg(name_), 5000);
    else
        say(QString());
    if (!worker_)
        deleteLater();
    // Last: it may delete the window, and this with it.
    const Done done = std::move(done_);
    if (done)
        done(outcome, error);
}

bool BackgroundOpen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const auto *widget = static_cast<QWidget *>(watched);
    const bool inBox = inside(widget, form_.T1);
    // A window opened for the file stays out of sight until it is read, so
    // Esc anywhere in the frame is meant for it; one shown takes it in its box.
    const bool forThis = inBox || (!form_.isVisible() && widget->window() == form_.window());
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && forThis) {
        cancel(); // may delete this
        return true;
    }
    const bool typed = !key->text().isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed && (inBox || (forThis && !inDocumentWindow(widget)))) {
        refuseKey();
        return inBox;
    }
    return false;
}
