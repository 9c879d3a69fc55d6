#include "RegularFileOpen.h"

#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString tooLarge(qint64 size, qint64 maxBytes)
{
    return QStringLiteral("the file is too large to open (%1 MB; a document may have at most %2 MB)")
        .arg((size + (1 << 20) - 1) >> 20)
        .arg(maxBytes >> 20);
}

const QString notAFile = QStringLiteral("it is not a regular file (a pipe, a device or a socket)");

} // namespace

QString openRegularFileForReading(QFile &file, qint64 maxBytes)
{
#ifndef _WIN32
    const QByteArray name = QFile::encodeName(file.fileName());
    // Non-blocking, so a pipe without a writer cannot hold the open up.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat status;
    QString reason;
    if (::fstat(fd, &status) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    else if (!S_ISREG(status.st_mode))
        reason = notAFile;
    else if (status.st_size > maxBytes)
        reason = tooLarge(status.st_size, maxBytes);
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = QString::fromLocal8Bit(std::strerror(errno));
    if (reason.isEmpty() && !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        reason = file.errorString();
    if (!reason.isEmpty())
        ::close(fd);
    return reason;
#else
    // Windows opens no pipe by a file's name without its server; what is no
    // plain file is still refused by what the file system says of it.
    const QFileInfo info(file.fileName());
    if (info.exists() && !info.isFile())
        return notAFile;
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    if (file.size() > maxBytes) {
        const QString reason = tooLarge(file.size(), maxBytes);
        file.close();
        return reason;
    }
    return QString();
#endif
}
