/*
 * Reads a file in one pass into a buffer sized beforehand, after checking its kind, size and the
 * memory at hand. Each failure returns a reason and leaves `bytes` empty, so no partial content
 * reaches the caller.
 */
#include "CheckedFileRead.h"

#include "LoadMemory.h"

#include <QFile>

#include <new>

QString readWholeFile(const QString &path, QByteArray *bytes, qint64 maxBytes)
{
    bytes->clear();
    QFile file(path);
    if (QString reason = openRegularFileForReading(file, maxBytes); !reason.isEmpty())
        return reason;
    if (!memoryEnoughToLoad(file.size()))
        return QStringLiteral("there is not enough memory to open it");
    const qint64 size = file.size();
    qint64 got = 0;
    try {
        // One byte of room more than the file has shows one that grew since.
        bytes->resize(size + 1);
        while (got <= size) {
            const qint64 n = file.read(bytes->data() + got, size + 1 - got);
            // Zero means the end and a negative number an error; file.error() below tells them
            // apart.
            if (n <= 0)
                break;
            got += n;
        }
    } catch (const std::bad_alloc &) {
        *bytes = QByteArray();
        return QStringLiteral("there is not enough memory to open it");
    }
    if (file.error() != QFileDevice::NoError) {
        *bytes = QByteArray();
        return file.errorString();
    }
    // For a file of 100 bytes the buffer holds 101, and got reaches 101 only if it grew. One that
    // shrank is accepted and cut to what was read.
    if (got > size) {
        *bytes = QByteArray();
        return QStringLiteral("the file grew while it was read");
    }
    bytes->resize(got);
    return QString();
}
