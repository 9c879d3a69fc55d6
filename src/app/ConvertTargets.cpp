#include "ConvertTargets.h"

#include <QDir>
#include <QFileInfo>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

// The path with every link and ".." resolved; for a file that does not
// exist yet, its folder's resolved path and its own name.
QString resolvedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(folder).filePath(info.fileName());
}

bool sameFile(const QString &a, const QString &b)
{
    if (resolvedPath(a) == resolvedPath(b))
        return true;
#ifndef _WIN32
    struct stat sa, sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
    return false;
}

} // namespace

QString inputReplacedBy(const QString &target, const QStringList &inputs)
{
    for (const QString &input : inputs) {
        // A missing input is reported as such when its turn comes.
        if (QFileInfo::exists(input) && sameFile(target, input))
            return input;
    }
    return QString();
}
