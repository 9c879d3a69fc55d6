#include "InPlaceJournal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QString folderOverride;

const QByteArray kHead = QByteArrayLiteral("Tulivo in-place journal 2\n");
const QLatin1String kSuffix(".journal");
const QLatin1String kLockSuffix(".lock");
const QLatin1String kNewSuffix(".new");
const QLatin1String kStepsSuffix(".steps");
const QLatin1String kDamagedSuffix(".damaged");
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString journalOf(const QString &folder, const QString &target)
{
    const QByteArray key = QCryptographicHash::hash(QFileInfo(target).absoluteFilePath().toUtf8(),
                                                    QCryptographicHash::Sha256).toHex().left(24);
    return QDir(folder).filePath(QStringLiteral("inplace-") + QString::fromLatin1(key) + kSuffix);
}

// A lock that is never taken for stale by its age: a save may take long.
// One whose program is gone is taken over.
std::unique_ptr<QLockFile> takeLock(const QString &journal)
{
    auto lock = std::make_unique<QLockFile>(journal + kLockSuffix);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool makeFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, kOwnerOnly);
    return true;
}

// A rename is on the disk only once its folder is.
void syncFolder(const QString &folder)
{
#ifndef _WIN32
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

qint64 modifiedMs(const QString &path)
{
    QFileInfo info(path);
    info.setCaching(false);
    return info.lastModified().toMSecsSinceEpoch();
}

QByteArray sha256(const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

struct Journal
{
    QString path;
    qint64 mtime = 0;
    QByteArray content;
};

QByteArray encodeJournal(const Journal &journal)
{
    const QByteArray head = kHead + "path " + QUrl::toPercentEncoding(journal.path) + "\nmtime "
                            + QByteArray::number(journal.mtime) + "\nsize " + QByteArray::number(journal.content.size())
                            + '\n';
    QCryptographicHash sum(QCryptographicHash::Sha256);
    sum.addData(head);
    sum.addData(journal.content);
    return head + "sum " + sum.result().toHex() + '\n' + journal.content;
}

// The journal, when it is whole and its sum holds; else at most the path it
// names, so that the document it is of can be named.
struct DecodedJournal
{
    std::optional<Journal> journal;
    QString path;
};

DecodedJournal decodeJournal(const QByteArray &data)
{
    DecodedJournal result;
    if (!data.startsWith(kHead))
        return result;
    qsizetype at = kHead.size();
    const auto line = [&](const QByteArray &key) -> std::optional<QByteArray> {
        const qsizetype end = data.indexOf('\n', at);
        if (end < 0 || !data.mid(at, end - at).startsWith(key + ' '))
            return std::nullopt;
        const QByteArray value = data.mid(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
        return value;
    };
    const std::optional<QByteArray> path = line("path");
    if (!path)
        return result;
    const QString named = QUrl::fromPercentEncoding(*path);
    if (QDir::isAbsolutePath(named))
        result.path = named;
    const std::optional<QByteArray> mtime = line("mtime");
    const std::optional<QByteArray> size = mtime ? line("size") : std::nullopt;
    const qsizetype headEnd = at;
    const std::optional<QByteArray> sum = size ? line("sum") : std::nullopt;
    bool ok = false, timeOk = false;
    const qint64 count = sum ? size->toLongLong(&ok) : -1;
    const qint64 time = mtime ? mtime->toLongLong(&timeOk) : 0;
    if (!ok || !timeOk || count < 0 || count != data.size() - at || result.path.isEmpty())
        return result;
    QCryptographicHash check(QCryptographicHash::Sha256);
    check.addData(QByteArrayView(data).first(headEnd));
    check.addData(QByteArrayView(data).sliced(at));
    if (check.result().toHex() != *sum)
        return result;
    result.journal = Journal{result.path, time, data.mid(at)};
    return result;
}

DecodedJournal readJournal(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return decodeJournal(in.readAll());
}

// Written beside its place and renamed into it, so a journal is never half
// there: one that exists is whole, unless the disk changed it.
QString writeJournal(const QString &file, const Journal &journal)
{
    const QString fresh = file + kNewSuffix;
    QFile out(fresh);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    const QByteArray data = encodeJournal(journal);
    if (out.write(data) != data.size() || !out.flush() || !syncToDisk(out)) {
        const QString reason = out.errorString();
        out.close();
        QFile::remove(fresh);
        return reason.isEmpty() ? QStringLiteral("the journal could not be written") : reason;
    }
    out.close();
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(fresh);
        return QStringLiteral("the journal could not be put in place");
    }
    syncFolder(QFileInfo(file).absolutePath());
    return QString();
}

// Writes `content` over the file at `path`, which must still be there, and
// cuts it to that length.
QString putBack(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
        return file.errorString();
    if (file.write(content) != content.size() || !file.flush() || !file.resize(content.size())
        || !syncToDisk(file))
        return file.errorString();
    return QString();
}

// What the file holds now, measured against the write the journal kept.
enum class FileState {
    Mixed,    // what the cut-off write left: the old content goes back
    Untouched, // the old content, as before the write: nothing to do
    NewWhole, // the new content, whole: it stays
    Changed,  // something else: left alone
    Gone,
};

struct Step
{
    QByteArray kind;
    qint64 end = 0;   // to, at: the end of the part; end, whole: the size
    qint64 size = 0;  // at
    qint64 mtime = 0; // at, whole
    QByteArray hash;  // to, end
};

std::vector<Step> readSteps(const QString &file)
{
    std::vector<Step> steps;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return steps;
    for (const QByteArray &line : in.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        Step step;
        step.kind = parts.value(0);
        bool ok = parts.size() >= 3;
        const auto number = [&](int i) {
            bool good = false;
            const qint64 value = parts.value(i).toLongLong(&good);
            ok = ok && good;
            return value;
        };
        step.end = number(1);
        if ((step.kind == "to" || step.kind == "end") && parts.size() == 3)
            step.hash = QByteArray::fromHex(parts[2]);
        else if (step.kind == "at" && parts.size() == 4) {
            step.size = number(2);
            step.mtime = number(3);
        } else if (step.kind == "whole" && parts.size() == 3)
            step.mtime = number(2);
        else
            ok = false;
        if (!ok)
            break; // a step cut off while it was written, the last one
        steps.push_back(step);
    }
    return steps;
}

// The chained hash of the parts of `data` that end at `ends`.
QByteArray chainedHash(const QByteArray &data, const std::vector<qint64> &ends)
{
    QByteArray hash = sha256(QByteArray());
    qint64 from = 0;
    for (const qint64 end : ends) {
        if (end < from || end > data.size())
            return QByteArray();
        hash = sha256(hash + QByteArrayView(data).sliced(from, end - from).toByteArray());
        from = end;
    }
    return hash;
}

FileState stateOf(const QString &path, const Journal &journal, const std::vector<Step> &steps)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return FileState::Gone;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return FileState::Changed;
    const QByteArray now = in.readAll();
    const qint64 mtime = modifiedMs(path);
    const QByteArray &old = journal.content;
    // From `end` on the file still holds the old bytes, and no more of them.
    const auto oldAfter = [&](qint64 end, qint64 size) {
        return now.size() == size && QByteArrayView(now).sliced(qMin(end, now.size()))
                                         == QByteArrayView(old).sliced(qMin(end, old.size()));
    };

    std::vector<qint64> ends;     // of the parts written, or being written
    std::vector<QByteArray> hashes; // the chained hash up to each of them
    qint64 doneEnd = 0, doneSize = old.size(), doneMtime = journal.mtime;
    size_t doneParts = 0;
    const Step *pending = nullptr; // a step begun and not yet recorded as done
    for (const Step &step : steps) {
        if (step.kind == "to") {
            ends.push_back(step.end);
            hashes.push_back(step.hash);
            pending = &step;
        } else if (step.kind == "at") {
            doneEnd = step.end;
            doneSize = step.size;
            doneMtime = step.mtime;
            doneParts = ends.size();
            pending = nullptr;
        } else if (step.kind == "end") {
            pending = &step;
        } else if (step.kind == "whole") {
            const bool same = now.size() == step.end && pending && pending->kind == "end"
                              && chainedHash(now, ends) == pending->hash;
            return same ? FileState::NewWhole : FileState::Changed;
        }
    }
    // The file as the last recorded step left it.
    const std::vector<qint64> doneEnds(ends.begin(), ends.begin() + doneParts);
    const QByteArray doneHash = doneParts == 0 ? sha256(QByteArray()) : hashes[doneParts - 1];
    const bool asDone = mtime == doneMtime && oldAfter(doneEnd, doneSize) && chainedHash(now, doneEnds) == doneHash;
    if (asDone)
        return now == old ? FileState::Untouched : FileState::Mixed;
    if (!pending)
        return FileState::Changed;
    // Cut off right after a step's bytes went in, before that was recorded:
    // the time is not known, the bytes are.
    if (pending->kind == "to") {
        const qint64 size = qMax<qint64>(doneSize, pending->end);
        if (oldAfter(pending->end, size) && chainedHash(now, ends) == pending->hash)
            return FileState::Mixed;
    } else if (now.size() == pending->end && chainedHash(now, ends) == pending->hash) {
        return FileState::NewWhole; // cut to its size: the new content is whole
    }
    return FileState::Changed;
}

void removeJournal(const QString &file)
{
    QFile::remove(file);
    QFile::remove(file + kStepsSuffix);
    syncFolder(QFileInfo(file).absolutePath());
}
} // namespace

QString inPlaceJournalFolder()
{
    if (!folderOverride.isEmpty())
        return folderOverride;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

void setInPlaceJournalFolder(const QString &folder) { folderOverride = folder; }

bool syncToDisk(QFile &file)
{
#ifndef _WIN32
    return file.handle() >= 0 && ::fsync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

InPlaceJournal::InPlaceJournal(const QString &target) : target_(target) {}

InPlaceJournal::~InPlaceJournal()
{
    steps_.close();
    if (lock_)
        lock_->unlock();
}

QString InPlaceJournal::begin(QByteArray &content)
{
    const QString folder = inPlaceJournalFolder();
    if (!makeFolder(folder))
        return QStringLiteral("the folder %1 cannot be used").arg(QDir::toNativeSeparators(folder));
    file_ = journalOf(folder, target_);
    lock_ = takeLock(file_);
    if (!lock_)
        return QStringLiteral("another save of this file is still going on");
    const QString target = QFileInfo(target_).absoluteFilePath();
    if (QFileInfo::exists(file_)) {
        // An earlier write of this file was cut off and not yet undone: when
        // the file is still the mix it left, the content before it goes back
        // first. A damaged journal is kept aside for the next start to name.
        const DecodedJournal earlier = readJournal(file_);
        if (!earlier.journal) {
            QFile::remove(file_ + kDamagedSuffix);
            QFile::rename(file_, file_ + kDamagedSuffix);
        } else if (earlier.journal->path == target
                   && stateOf(target, *earlier.journal, readSteps(file_ + kStepsSuffix)) == FileState::Mixed) {
            if (const QString failed = putBack(target, earlier.journal->content); !failed.isEmpty())
                return QStringLiteral("an earlier save of it was cut off and could not be undone: %1").arg(failed);
            content = earlier.journal->content;
        }
    }
    QFile::remove(file_ + kStepsSuffix);
    QString reason = writeJournal(file_, Journal{target, modifiedMs(target), content});
    if (reason.isEmpty()) {
        steps_.setFileName(file_ + kStepsSuffix);
        if (!steps_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            reason = steps_.errorString();
    }
    if (!reason.isEmpty()) {
        QFile::remove(file_);
        lock_->unlock();
        lock_.reset();
    }
    return reason;
}

bool InPlaceJournal::step(const QByteArray &line)
{
    const QByteArray data = line + '\n';
    return steps_.isOpen() && steps_.write(data) == data.size() && syncToDisk(steps_);
}

void InPlaceJournal::finish()
{
    steps_.close();
    if (!file_.isEmpty())
        removeJournal(file_);
    if (lock_)
        lock_->unlock();
    lock_.reset();
}

QList<InterruptedWrite> restoreInterruptedWrites()
{
    using Outcome = InterruptedWrite::Outcome;
    QList<InterruptedWrite> result;
    const QDir dir(inPlaceJournalFolder());
    const QStringList names = dir.entryList({QStringLiteral("inplace-*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString file = dir.filePath(name);
        const std::unique_ptr<QLockFile> lock = takeLock(file);
        if (!lock)
            continue; // its write is still going on
        QFile::remove(file + kNewSuffix);
        const DecodedJournal decoded = readJournal(file);
        if (!decoded.journal) {
            // Named once, by the document it was of, then kept out of the way.
            const QString damaged = file + kDamagedSuffix;
            QFile::remove(damaged);
            QFile::rename(file, damaged);
            QFile::remove(file + kStepsSuffix);
            result.append({decoded.path.isEmpty() ? QDir::toNativeSeparators(damaged) : decoded.path,
                           QStringLiteral("what it held before that save was kept damaged, and was not put back"),
                           Outcome::NotRestored});
            continue;
        }
        const Journal &journal = *decoded.journal;
        switch (stateOf(journal.path, journal, readSteps(file + kStepsSuffix))) {
        case FileState::Mixed:
            if (const QString reason = putBack(journal.path, journal.content); reason.isEmpty()) {
                removeJournal(file);
                result.append({journal.path, QString(), Outcome::Restored});
            } else {
                result.append({journal.path, reason, Outcome::NotRestored});
            }
            break;
        case FileState::Untouched:
        case FileState::NewWhole:
            removeJournal(file);
            break;
        case FileState::Changed:
            removeJournal(file);
            result.append({journal.path, QStringLiteral("it was changed since"), Outcome::Dropped});
            break;
        case FileState::Gone:
            removeJournal(file);
            result.append({journal.path, QStringLiteral("it is no longer there"), Outcome::Dropped});
            break;
        }
        lock->unlock();
    }
    // Journals whose writing was cut off before they were put in place:
    // their in-place write never began.
    for (const QString &name : dir.entryList({QStringLiteral("inplace-*") + kSuffix + kNewSuffix}, QDir::Files)) {
        const QString file = dir.filePath(name).chopped(kNewSuffix.size());
        if (QFileInfo::exists(file))
            continue;
        if (const std::unique_ptr<QLockFile> lock = takeLock(file)) {
            QFile::remove(file + kNewSuffix);
            QFile::remove(file + kStepsSuffix);
            lock->unlock();
        }
    }
    return result;
}
