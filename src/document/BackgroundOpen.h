#pragma once
// Opening a large file into a document window without holding the program
// up: the file is read into a new document on a worker thread, which takes
// the box's place once the whole file is read, as a load on this thread
// would. Meanwhile the frame answers, the status bar shows how far the read
// is, the box takes no keys (the status bar says so) and Esc, or closing the
// window, cancels the open and leaves the window as it was.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class Form1;
class QPushButton;
class QThread;
class QTimer;

class BackgroundOpen : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Loaded, Failed, Cancelled };
    // Called once the open is over, with the message for a failed one.
    using Done = std::function<void(Outcome, const QString &error)>;

    // Files smaller than this are read at once; larger ones on a worker.
    static constexpr qint64 kLargeFile = 256 * 1024;
    // A read that has taken this long shows its progress in the status bar.
    static constexpr int kQuietMs = 500;
    // The longest piece of work, in ms, between two turns of the event loop
    // once the file is read.
    static constexpr int kSliceMs = 10;
    // A test's: 0 lays out one paragraph a turn; a negative value, the default.
    static void setLayoutSliceMs(int ms);

    // Reads `path` into the window's box, replacing an open still running in
    // it. `done` may be called before this returns (a small file, a file that
    // cannot be opened), and may delete the window. `beforeSwap`, when
    // given, runs once the file is read, just before it takes the box's
    // place: a window opened for the file is put in the workspace there, so
    // the document is laid out once, at the window's own size; such an open
    // is no step of undo.
    static void open(Form1 &form, const QString &path, Done done, std::function<void()> beforeSwap = {});
    // The same for a document held in memory (a recovery copy), named
    // `name` in the status bar and in the message of a failed read.
    static void openBytes(Form1 &form, const QString &name, QByteArray bytes, Done done,
                          std::function<void()> beforeSwap = {});
    // The window's open still running, else null.
    static BackgroundOpen *of(const Form1 &form);

    // The file is read whole; the document takes the box's place within a
    // few turns of the event loop (the open can still be cancelled).
    bool isRead() const { return work_ && !worker_; }

    // Ends the open now: the window stays as it was, `done` gets Cancelled.
    void cancel();

    // A test's hold on the reading thread: called there before each read of
    // the file with the bytes read so far and the flag a cancel sets.
    using ReadHook = std::function<void(qint64 bytesRead, const std::atomic<bool> &stop)>;
    static void setReadHook(ReadHook hook);

    ~BackgroundOpen() override; // stops and waits for a worker still running

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Work;
    BackgroundOpen(Form1 &form, QString shown, QString name, Done done);
    static void begin(Form1 &form, const QString &shown, const QString &name, std::shared_ptr<Work> work, Done done,
                      std::function<void()> beforeSwap);

    void start(std::shared_ptr<Work> work);
    void showProgress();
    void workerDone();
    void swapIn();
    void readWhole();
    void stopWorker();
    void finish(Outcome outcome, const QString &error);
    void refuseKey();
    void say(const QString &text, int ms = 0);

    Form1 &form_;
    QString shownName_; // in the message of a failed read: the path, or the copy's caption
    QString name_;      // in the status bar
    Done done_;
    std::function<void()> beforeSwap_;
    bool madeWindow_ = false; // beforeSwap_ has put the window in the workspace
    bool over_ = false;
    bool wasReadOnly_ = false;
    QList<QPointer<QPushButton>> disabledKeys_;
    QTimer *progress_ = nullptr;
    QElapsedTimer clock_;
    qint64 quietUntilMs_ = 0; // a refusal stays in the status bar until then
    QString shown_;           // what this open last put in the status bar
    QThread *worker_ = nullptr;
    std::shared_ptr<Work> work_;
};
