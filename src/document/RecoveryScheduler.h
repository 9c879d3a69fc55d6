#pragma once
// Decides when each document window's recovery copy is written: once the
// window has changed, in the next pause of the user's input, and at the
// latest one interval after the change when no pause comes. The document is
// read in short slices on the user-interface thread; the rest is done by the
// store's writing thread.

#include "RecoveryCopies.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class Form1;
class QTimer;
class RecoveryStore;
class SnapshotReader;

class RecoveryScheduler : public QObject
{
    Q_OBJECT
public:
    RecoveryScheduler(std::unique_ptr<RecoveryStore> store, const RecoverySettings &settings,
                      QObject *parent = nullptr);
    ~RecoveryScheduler() override; // waits for the write in progress

    RecoveryStore &store() { return *store_; }
    // How long one slice of reading a document may hold up the user.
    static constexpr qint64 kReadSliceNs = 4 * 1000 * 1000;

    // Follows a document window from now on.
    void track(Form1 *form);
    // Gives a tracked window the copy `copyFile` (already holding its
    // content) and the document path `path`, and counts it as unchanged.
    void adoptCopy(Form1 *form, const QString &copyFile, const QString &path);
    // Exit Program was confirmed and the program ends now, unsaved: the
    // windows changed since their last save or open keep their copies,
    // brought up to date, the others leave none. Copying stops.
    void keepUnsavedForExit();
    // The program ends normally: queued removals are done, the lock goes.
    void endRun();

    QString copyFileOf(Form1 *form) const;
    // Copies written so far, and checks made (tests).
    int writesDone() const { return writesDone_; }
    int checksDone() const { return checksDone_; }
    // Milliseconds on a steady clock; tests give their own.
    void setClock(std::function<qint64()> clock) { now_ = std::move(clock); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Window
    {
        QPointer<Form1> form;
        QString copyFile;
        QString path;          // last opened from or saved to
        bool changed = false;  // since the last copy
        bool unsaved = false;  // changed since the last save or open
        qint64 changedAt = 0;  // when the first of those changes was made
        bool copyOnDisk = false;
        bool writing = false;
        int generation = 0;    // counts removals, so a write that was overtaken by one is not taken for the copy
        qint64 retryAt = 0;    // after a failed write
        std::unique_ptr<SnapshotReader> reader;
    };

    void check();
    void readSlice(Window &window);
    void startWrite(Window &window);
    void forget(Form1 *form, bool removeCopy);
    void markUnchanged(Window &window, const QString &path);

    std::unique_ptr<RecoveryStore> store_;
    RecoverySettings settings_;
    QHash<Form1 *, std::shared_ptr<Window>> windows_;
    QTimer *checkTimer_ = nullptr;
    QTimer *sliceTimer_ = nullptr;
    QElapsedTimer clock_;
    std::function<qint64()> now_;
    qint64 lastInput_ = 0;
    bool discarded_ = false;
    int writesDone_ = 0;
    int checksDone_ = 0;
};
