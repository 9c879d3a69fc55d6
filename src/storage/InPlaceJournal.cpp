#include "InPlaceJournal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
QString folderOverride;

const QByteArray kHead = QByteArrayLiteral("Tulivo in-place journal 1\n");
const QLatin1String kSuffix(".journal");
const QLatin1String kLockSuffix(".lock");
const QLatin1String kNewSuffix(".new");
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

QByteArray encodeJournal(const QString &target, const QByteArray &content)
{
    return kHead + "path " + QUrl::toPercentEncoding(QFileInfo(target).absoluteFilePath()) + "\nsize "
           + QByteArray::number(content.size()) + '\n' + content;
}

struct Journal
{
    QString path;
    QByteArray content;
};

std::optional<Journal> decodeJournal(const QByteArray &data)
{
    if (!data.startsWith(kHead))
        return std::nullopt;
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
    const std::optional<QByteArray> size = path ? line("size") : std::nullopt;
    bool ok = false;
    const qint64 count = size ? size->toLongLong(&ok) : -1;
    if (!ok || count < 0 || count != data.size() - at)
        return std::nullopt;
    Journal journal{QUrl::fromPercentEncoding(*path), data.mid(at)};
    if (!QDir::isAbsolutePath(journal.path))
        return std::nullopt;
    return journal;
}

std::optional<Journal> readJournal(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeJournal(in.readAll());
}

// Written beside its place and renamed into it, so a journal is never half
// there: one that exists is whole.
QString writeJournal(const QString &file, const QString &target, const QByteArray &content)
{
    const QString fresh = file + kNewSuffix;
    QFile out(fresh);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    const QByteArray data = encodeJournal(target, content);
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

// Writes `content` over the file at `path` and cuts it to that length.
QString putBack(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    if (file.write(content) != content.size() || !file.flush() || !file.resize(content.size())
        || !syncToDisk(file))
        return file.errorString();
    return QString();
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
    if (QFileInfo::exists(file_)) {
        // An earlier write of this file was cut off and not yet undone: the
        // file is a mix, and the journal has its last whole content.
        if (const std::optional<Journal> earlier = readJournal(file_); earlier && earlier->path == QFileInfo(target_).absoluteFilePath()) {
            content = earlier->content;
            return QString();
        }
    }
    const QString reason = writeJournal(file_, target_, content);
    if (!reason.isEmpty()) {
        lock_->unlock();
        lock_.reset();
    }
    return reason;
}

void InPlaceJournal::finish()
{
    if (!file_.isEmpty())
        QFile::remove(file_);
    syncFolder(QFileInfo(file_).absolutePath());
    if (lock_)
        lock_->unlock();
    lock_.reset();
}

QList<InterruptedWrite> restoreInterruptedWrites()
{
    QList<InterruptedWrite> result;
    const QDir dir(inPlaceJournalFolder());
    const QStringList names = dir.entryList({QStringLiteral("inplace-*") + kSuffix}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QString file = dir.filePath(name);
        const std::unique_ptr<QLockFile> lock = takeLock(file);
        if (!lock)
            continue; // its write is still going on
        QFile::remove(file + kNewSuffix);
        const std::optional<Journal> journal = readJournal(file);
        if (!journal) {
            // Named once, then kept out of the way.
            const QString damaged = file + QStringLiteral(".damaged");
            QFile::remove(damaged);
            QFile::rename(file, damaged);
            result.append({QDir::toNativeSeparators(damaged), QStringLiteral("the journal cannot be read")});
            continue;
        }
        const QString reason = putBack(journal->path, journal->content);
        if (reason.isEmpty()) {
            QFile::remove(file);
            syncFolder(dir.absolutePath());
        }
        result.append({journal->path, reason});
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
            lock->unlock();
        }
    }
    return result;
}
