/*
 * Gathers the new content in memory and moves it to the file in parts, with a journal line before
 * and after each. A failed part makes later writes fail too. finishContent() has to come last: it
 * writes the remainder and cuts off what a longer old file leaves behind.
 */
#include "JournalledWrite.h"

#include "InPlaceJournal.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {
// Large enough that the two synced steps per part cost little, small
// enough that a part is one write to the disk.
constexpr qint64 kPartBytes = 4 * 1024 * 1024;

QByteArray sha256(const QByteArray &data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

qint64 modifiedMs(const QString &path)
{
    QFileInfo info(path);
    info.setCaching(false);
    return info.lastModified().toMSecsSinceEpoch();
}
} // namespace

JournalledWrite::JournalledWrite(QFile &file, InPlaceJournal &journal)
    : file_(file), journal_(journal), hash_(sha256(QByteArray()))
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 JournalledWrite::writeData(const char *data, qint64 size)
{
    if (failed_)
        return -1;
    pending_.append(data, size);
    // A 9 MiB write goes out as two 4 MiB parts, and 1 MiB stays in pending_.
    while (pending_.size() >= kPartBytes)
        if (!writeOut(kPartBytes))
            return -1;
    return size;
}

bool JournalledWrite::writeOut(qint64 count)
{
    if (failed_)
        return false;
    if (count <= 0)
        return true;
    const QByteArray part = pending_.left(count);
    const qint64 end = written_ + part.size();
    const QByteArray hash = sha256(hash_ + part);
    // The order matters: the "to" line is kept before the file changes, and the "at" line follows
    // only once the part is synced.
    const bool ok = journal_.step("to " + QByteArray::number(end) + ' ' + hash.toHex())
                    && file_.write(part) == part.size() && file_.flush() && syncToDisk(file_)
                    && journal_.step("at " + QByteArray::number(end) + ' ' + QByteArray::number(file_.size()) + ' '
                                     + QByteArray::number(modifiedMs(file_.fileName())));
    if (!ok) {
        failed_ = true;
        if (errorString().isEmpty() || file_.error() != QFileDevice::NoError)
            setErrorString(file_.errorString());
        return false;
    }
    // Reached only on success, so written_ and hash_ always describe the last part recorded in
    // full.
    pending_.remove(0, part.size());
    written_ = end;
    hash_ = hash;
    return true;
}

bool JournalledWrite::waitForBytesWritten(int) { return writeOut(pending_.size()); }

bool JournalledWrite::finishContent()
{
    if (!writeOut(pending_.size()))
        return false;
    // "end" precedes the cut, so the journal already tells of it if the program stops there.
    return journal_.step("end " + QByteArray::number(written_) + ' ' + hash_.toHex()) && file_.resize(written_)
           && syncToDisk(file_)
           && journal_.step("whole " + QByteArray::number(written_) + ' '
                            + QByteArray::number(modifiedMs(file_.fileName())));
}
