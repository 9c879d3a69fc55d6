#include "RecoveryStore.h"
#include "SaveFileCommit.h"

#include "DocumentSnapshot.h"
#include "Rtf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QSysInfo>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace {
const QLatin1String kCopySuffix(".recovery");
const QLatin1String kLockSuffix(".lock");
const QLatin1String kDamagedSuffix(".damaged");
// Beside the copies of a program ended with Exit Program.
const QLatin1String kEndedSuffix(".ended");

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// A lock that is never taken for stale by its age: a program may run for
// days. A lock whose program is gone is taken over.
std::unique_ptr<QLockFile> lockFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

// A run is named by its process number and start time.
QString runName(qint64 pid, qint64 startedMs)
{
    return QStringLiteral("p%1t%2").arg(pid).arg(startedMs, 0, 36);
}

// Who holds a lock, as QLockFile writes it: process number, program, host
// name, then the machine's and the boot's ids.
struct LockOwner
{
    qint64 pid = 0;
    QString hostName;
    QByteArray hostId;
};

std::optional<LockOwner> lockOwner(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    bool ok = false;
    LockOwner owner;
    owner.pid = lines.value(0).toLongLong(&ok);
    if (!ok || owner.pid <= 0 || lines.size() < 3)
        return std::nullopt;
    owner.hostName = QString::fromUtf8(lines.value(2));
    owner.hostId = lines.value(3);
    return owner;
}

// A lock of another machine sharing this folder is never taken over, for
// its process numbers say nothing about this machine's.
bool heldOnThisMachine(const LockOwner &owner)
{
    const QByteArray hostId = QSysInfo::machineUniqueId();
    if (!owner.hostId.isEmpty() && !hostId.isEmpty())
        return owner.hostId == hostId;
    return owner.hostName.isEmpty() || owner.hostName == QSysInfo::machineHostName();
}

// The lock of another run of the program, when that run has ended. A run
// with this process's number that started at another time ended long ago:
// its number came round again, so its lock looks held by this process. A
// lock file that cannot be read is being written by a program starting
// this moment, or was left so by one that died: after QLockFile's own stale
// time it is taken for the latter.
std::unique_ptr<QLockFile> lockOfProgramGone(const QDir &dir, const QString &run)
{
    const QString path = dir.filePath(run + kLockSuffix);
    std::unique_ptr<QLockFile> lock = lockFile(path);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr;
    const std::optional<LockOwner> owner = lockOwner(path);
    if (!owner) {
        const int staleMs = QLockFile(path).staleLockTime();
        const qint64 age = QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
        if (age > staleMs && lock->removeStaleLockFile() && lock->tryLock(0))
            return lock;
        return nullptr;
    }
    if (!heldOnThisMachine(*owner))
        return nullptr;
    const qint64 self = QCoreApplication::applicationPid();
    if (run.startsWith(runName(self, 0).chopped(1)) && owner->pid == self && lock->removeStaleLockFile()
        && lock->tryLock(0))
        return lock;
    return nullptr;
}

// A copy being written when its program stopped leaves a half-written file
// beside it (where the system has no unnamed temporary files), never in its
// place; such files of a program gone are removed.
void removeUnfinished(const QDir &dir, const QString &instance)
{
    const QString pattern = instance + QStringLiteral("-*") + kCopySuffix + QStringLiteral(".*");
    for (const QString &name : dir.entryList({pattern}, QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(kDamagedSuffix))
            QFile::remove(dir.filePath(name));
    }
}

bool writeCopyFile(const QString &file, const RecoveryCopy &copy, const std::atomic<bool> &stop)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray data = encodeRecoveryCopy(copy);
    if (out.write(data) != data.size() || stop) {
        out.cancelWriting();
        return false;
    }
    return commitWhole(out);
}

bool writeCopy(const QString &file, const RecoveryCopy &header, const DocumentSnapshot &snapshot,
               const std::atomic<bool> &stop)
{
    QTextDocument document;
    if (!rebuildDocument(snapshot, document, &stop))
        return false;
    RecoveryCopy copy = header;
    copy.rtf = rtf::writeRtf(document);
    if (stop)
        return false;
    return writeCopyFile(file, copy, stop);
}
} // namespace

RecoveryStore::RecoveryStore(const QString &folder)
    : folder_(folder), stop_(std::make_shared<std::atomic<bool>>(false))
{
    writer_.setMaxThreadCount(1); // one writer: the queue's order is kept
    writer_.setExpiryTimeout(-1);
    QDir dir(folder_);
    if (!dir.exists() && !QDir().mkpath(QFileInfo(folder_).absolutePath()))
        return;
    if (!dir.exists() && !QDir().mkdir(folder_, kOwnerOnly))
        return;
    QFile::setPermissions(folder_, kOwnerOnly); // also one made by an older run
    instance_ = runName(QCoreApplication::applicationPid(), QDateTime::currentMSecsSinceEpoch());
    lock_ = lockFile(dir.filePath(instance_ + kLockSuffix));
    usable_ = lock_->tryLock(0);
}

RecoveryStore::~RecoveryStore()
{
    writer_.waitForDone();
    releaseLeftovers();
    if (lock_)
        lock_->unlock();
}

QString RecoveryStore::newCopyFile()
{
    return QDir(folder_).filePath(QStringLiteral("%1-%2%3").arg(instance_).arg(++nextCopy_).arg(kCopySuffix));
}

void RecoveryStore::write(const QString &file, const QString &caption, const QString &path,
                          std::shared_ptr<const DocumentSnapshot> snapshot, QObject *context,
                          std::function<void(bool)> done)
{
    QPointer<QObject> receiver(context);
    std::shared_ptr<std::atomic<bool>> stop = stop_;
    writer_.start([=] {
        const bool ok = !*stop && writeCopy(file, RecoveryCopy{caption, path, {}}, *snapshot, *stop);
        // Handed to the application object, which outlives every receiver;
        // whether the receiver is still there is asked on its own thread.
        if (done)
            QMetaObject::invokeMethod(qApp, [receiver, done, ok] {
                if (receiver)
                    done(ok);
            }, Qt::QueuedConnection);
    });
}

void RecoveryStore::remove(const QString &file)
{
    writer_.start([file] { QFile::remove(file); });
}

void RecoveryStore::waitForWrites() { writer_.waitForDone(); }

void RecoveryStore::finish()
{
    stop_->store(true);
    writer_.waitForDone();
}

bool RecoveryStore::writeNow(const QString &file, const QString &caption, const QString &path,
                             const QTextDocument &document)
{
    if (!usable_)
        return false;
    const std::atomic<bool> never(false);
    return writeCopyFile(file, RecoveryCopy{caption, path, rtf::writeRtf(document)}, never);
}

void RecoveryStore::endRun(bool copiesKept)
{
    finish();
    releaseLeftovers();
    if (!lock_ || !lock_->isLocked())
        return;
    // The mark goes first: once the lock is gone, a start may look.
    if (copiesKept) {
        QFile ended(QDir(folder_).filePath(instance_ + kEndedSuffix));
        if (ended.open(QIODevice::WriteOnly))
            ended.close();
    }
    lock_->unlock();
}

QString RecoveryStore::instanceOf(const QString &fileName) const
{
    return fileName.left(fileName.lastIndexOf(QLatin1Char('-')));
}

Leftovers RecoveryStore::collectLeftovers()
{
    Leftovers result;
    if (!usable_)
        return result;
    const QDir dir(folder_);
    QStringList held; // programs whose copies may be offered
    QStringList running;
    QFileInfoList files = dir.entryInfoList({QStringLiteral("*") + kCopySuffix}, QDir::Files);
    // In the order the windows were made: by program, then by number.
    const auto number = [](const QFileInfo &info) {
        const QString name = info.completeBaseName();
        return name.mid(name.lastIndexOf(QLatin1Char('-')) + 1).toInt();
    };
    std::sort(files.begin(), files.end(), [&](const QFileInfo &a, const QFileInfo &b) {
        const QString programA = instanceOf(a.fileName()), programB = instanceOf(b.fileName());
        return programA != programB ? programA < programB : number(a) < number(b);
    });
    for (const QFileInfo &info : files) {
        const QString instance = instanceOf(info.fileName());
        if (instance == instance_ || running.contains(instance))
            continue;
        if (!held.contains(instance)) {
            std::unique_ptr<QLockFile> lock = lockOfProgramGone(dir, instance);
            if (!lock) {
                running.append(instance); // a second program, still at work
                continue;
            }
            leftoverLocks_.push_back(std::move(lock));
            leftoverRuns_.append(instance);
            held.append(instance);
            removeUnfinished(dir, instance);
        }
        QFile file(info.filePath());
        std::optional<RecoveryCopy> copy;
        if (file.open(QIODevice::ReadOnly))
            copy = decodeRecoveryCopy(file.readAll());
        file.close();
        if (copy) {
            result.copies.append({info.filePath(), *copy, QFileInfo::exists(dir.filePath(instance + kEndedSuffix))});
        } else {
            QString damaged = info.filePath() + kDamagedSuffix;
            for (int n = 2; QFileInfo::exists(damaged); ++n)
                damaged = info.filePath() + QStringLiteral(".%1").arg(n) + kDamagedSuffix;
            result.damaged.append(QFile::rename(info.filePath(), damaged) ? damaged : info.filePath());
        }
    }
    // Locks of programs gone that left no copies are cleared away.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kLockSuffix}, QDir::Files)) {
        const QString instance = name.chopped(kLockSuffix.size());
        if (instance == instance_ || held.contains(instance) || running.contains(instance))
            continue;
        if (std::unique_ptr<QLockFile> lock = lockOfProgramGone(dir, instance)) {
            removeUnfinished(dir, instance);
            QFile::remove(dir.filePath(instance + kEndedSuffix));
            lock->unlock();
        }
    }
    // Marks of programs gone that left neither copies nor a lock.
    for (const QString &name : dir.entryList({QStringLiteral("*") + kEndedSuffix}, QDir::Files)) {
        const QString instance = name.chopped(kEndedSuffix.size());
        if (instance == instance_ || held.contains(instance) || running.contains(instance))
            continue;
        if (std::unique_ptr<QLockFile> lock = lockOfProgramGone(dir, instance)) {
            QFile::remove(dir.filePath(name));
            lock->unlock();
        }
    }
    return result;
}

bool RecoveryStore::adopt(const QString &leftover, const QString &file)
{
    return QFile::rename(leftover, file);
}

void RecoveryStore::releaseLeftovers()
{
    // The copies have been taken over or removed by now: their marks go too.
    const QDir dir(folder_);
    for (const QString &run : std::as_const(leftoverRuns_))
        QFile::remove(dir.filePath(run + kEndedSuffix));
    leftoverRuns_.clear();
    for (const auto &lock : leftoverLocks_)
        lock->unlock();
    leftoverLocks_.clear();
}
