#include "InPlaceWrite.h"
#include "WriteErrors.h"

#include <QFile>

QString writeInPlace(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QFile file(path);
    // Opened without truncation: until the new content is whole, the old
    // one is all the user has.
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError || !file.seek(0))
        return file.errorString();
    if (write(file) && file.flush() && file.resize(file.pos()))
        return QString();

    const QString reason = writeFailureReason(file);
    file.unsetError();
    const bool restored = file.seek(0) && file.write(old) == old.size() && file.flush()
                          && file.resize(old.size());
    return restored ? reason
                    : reason + QStringLiteral("; the file's old content could not be put back either");
}
