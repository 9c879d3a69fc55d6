#pragma once
// The recovery folder of one running program: its lock, the copy files it
// writes on a thread of their own, and the copies that earlier runs left.

#include "RecoveryCopies.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
class QTextDocument;
struct DocumentSnapshot;

// A copy left by a program that is no longer running.
struct LeftoverCopy
{
    QString file;
    RecoveryCopy copy;
    bool endedByExit = false; // its program was ended with Exit Program, not cut off
};

struct Leftovers
{
    QList<LeftoverCopy> copies; // in the order their windows were made
    QStringList damaged;        // the new names of copies that could not be read
};

class RecoveryStore
{
public:
    // Creates the folder (owner only) and takes this program's lock in it.
    explicit RecoveryStore(const QString &folder);
    // Waits for the write in progress; gives the lock up. Copies still on
    // disk stay for the next start.
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore &) = delete;
    RecoveryStore &operator=(const RecoveryStore &) = delete;

    bool isUsable() const { return usable_; }
    QString folder() const { return folder_; }
    // A name for a new copy of this program.
    QString newCopyFile();

    // Writes the copy on the writing thread; `done(ok)` is then called on
    // the thread of `context`, unless it is gone. Writes and removals run in
    // the order given, so a removal is never undone by an earlier write.
    void write(const QString &file, const QString &caption, const QString &path,
               std::shared_ptr<const DocumentSnapshot> snapshot, QObject *context,
               std::function<void(bool ok)> done);
    void remove(const QString &file);
    // Blocks until every queued write and removal has run (tests, benchmarks).
    void waitForWrites();
    // The program is ending normally: the queued removals are done, the
    // writes are given up.
    void finish();
    // Writes a copy at once, on this thread, from the document itself.
    bool writeNow(const QString &file, const QString &caption, const QString &path,
                  const QTextDocument &document);
    // The program ends now: the lock is given up, so the lock file goes.
    // With `copiesKept` the copies left are marked as those of a program
    // the user ended with Exit Program, which the next start tells apart
    // from a crash.
    void endRun(bool copiesKept);

    // The copies of programs that are not running, read; those that cannot
    // be read are renamed with ".damaged" and named in the result. The
    // programs' locks are held until releaseLeftovers().
    Leftovers collectLeftovers();
    // Makes a leftover copy this program's own, under `file`.
    bool adopt(const QString &leftover, const QString &file);
    void releaseLeftovers();

private:
    QString instanceOf(const QString &fileName) const;

    QString folder_;
    QString instance_;
    bool usable_ = false;
    int nextCopy_ = 0;
    std::unique_ptr<QLockFile> lock_;
    std::vector<std::unique_ptr<QLockFile>> leftoverLocks_;
    QStringList leftoverRuns_; // the programs those locks are of
    QThreadPool writer_;
    std::shared_ptr<std::atomic<bool>> stop_;
};
