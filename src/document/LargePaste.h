#pragma once
// A large paste built off the user-interface thread. The box's document is
// read in short slices, rebuilt on a worker thread with the pasted RTF in
// place of the selection, and swapped into the box; the document it replaced
// is kept by OpenUndo, so the paste stays one step of undo and its undo is a
// swap back. The box takes no input until the swap. Should the document
// change anyway, the worker's result is dropped and the RTF pasted the usual
// way.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>

#include <atomic>
#include <memory>

class BusyCursor;
class QTextDocument;
class QThread;
class QTimer;
class RichTextBox;
class SnapshotReader;

class LargePaste : public QObject
{
    Q_OBJECT
public:
    // RTF of this many characters or more is pasted through a worker.
    static constexpr qsizetype kLargeRtf = 256 * 1024;

    // Makes large pastes into `box` go through a worker from now on (and
    // loads and such pastes undoable); returns the box's one instance.
    static LargePaste *attach(RichTextBox &box);
    static LargePaste *of(const RichTextBox &box);
    ~LargePaste() override; // waits for a worker still running

    // A paste is being read or built; the box is read-only meanwhile.
    bool busy() const { return busy_; }
    // The worker thread is building the pasted document (the snapshot is read).
    bool building() const { return worker_ != nullptr; }

signals:
    // The paste is in the box, swapped in or pasted the usual way.
    void finished();

private:
    explicit LargePaste(RichTextBox &box);
    struct Built;

    bool take(const QString &rtf);
    void readSlice();
    void startWorker();
    void workerDone();
    void swapIn(std::unique_ptr<QTextDocument> built, int caret);
    void pasteTheUsualWay();
    void dropPaste();
    void end();

    RichTextBox &box_;
    bool busy_ = false;
    bool changed_ = false; // the document changed since the paste began
    QString rtf_;
    QTextCharFormat base_;
    int anchor_ = 0;
    int position_ = 0;
    QPointer<QTextDocument> source_;
    QMetaObject::Connection edits_;
    std::unique_ptr<SnapshotReader> reader_;
    std::unique_ptr<BusyCursor> busyCursor_;
    QTimer *slices_ = nullptr;
    QThread *worker_ = nullptr;
    std::shared_ptr<Built> built_;
    std::shared_ptr<std::atomic<bool>> stop_;
};
