/*
 * Turns a failed write into words for the user, preferring Qt's own reason, then a full disk, then
 * a cautious guess.
 */
#include "WriteErrors.h"

#include <QDir>
#include <QFileDevice>
#include <QFileInfo>
#include <QStorageInfo>

QString diskFullReason() { return QStringLiteral("No space left on device: the disk is full"); }

bool diskIsFull(const QString &path)
{
    const QFileInfo info(path);
    // The folder is asked about, so a path whose file does not exist still finds its disk.
    const QStorageInfo disk(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    // Less than one block free counts as full: 4095 bytes with 4096-byte blocks.
    return disk.isValid() && disk.bytesAvailable() < qMax(1, disk.blockSize());
}

QString writeFailureReason(const QFileDevice &file)
{
    // A device that never failed reads "Unknown error" too: that text means
    // Qt had nothing to say.
    static const QString nothingSaid = QIODevice::tr("Unknown error");
    const QString reason = file.errorString();
    if (!reason.isEmpty() && reason != nothingSaid && reason != QStringLiteral("Unknown error"))
        return reason;
    if (diskIsFull(file.fileName()))
        return diskFullReason();
    return QStringLiteral("not all of the data could be written; the disk may be full");
}

QString cannotSaveError(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}
