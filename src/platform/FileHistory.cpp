/*
 * Keeps a short list of recent files and the last dialog folder in the user's settings. Each call
 * opens the settings afresh and nothing is cached here, so a change is a read, an edit and a write
 * back. Paths are made absolute before they are stored, so they stay valid when the working
 * directory changes.
 */
#include "FileHistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <memory>

namespace fileHistory {
namespace {

const QString kRecentKey = QStringLiteral("files/recent");
const QString kFolderKey = QStringLiteral("files/lastFolder");

std::unique_ptr<QSettings> userSettings()
{
    return std::make_unique<QSettings>(QStringLiteral("Tulivo"), QStringLiteral("Tulivo"));
}

QString absolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

Qt::CaseSensitivity fileNameCase()
{
#ifdef _WIN32
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

void storeRecent(const QStringList &files)
{
    const auto settings = userSettings();
    settings->setValue(kRecentKey, files);
    settings->sync();
}

} // namespace

QStringList recentFiles()
{
    QStringList files = userSettings()->value(kRecentKey).toStringList();
    // Empty entries go before the cut, so they take no place among the four.
    files.removeAll(QString());
    return files.mid(0, kRecentFiles);
}

void noteRecentFile(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString file = absolute(path);
    QStringList files = recentFiles();
    // Older spellings of the same file are removed before the prepend: a, b, c, d with c noted
    // becomes c, a, b, d, while a new e gives e, a, b, c.
    files.erase(std::remove_if(files.begin(), files.end(), [&](const QString &f) { return sameFile(f, file); }),
                files.end());
    files.prepend(file);
    storeRecent(files.mid(0, kRecentFiles));
}

void forgetRecentFile(const QString &path)
{
    QStringList files = recentFiles();
    files.erase(std::remove_if(files.begin(), files.end(), [&](const QString &f) { return sameFile(f, path); }),
                files.end());
    storeRecent(files);
}

QString lastFolder()
{
    return userSettings()->value(kFolderKey).toString();
}

void setLastFolderOf(const QString &path)
{
    if (path.isEmpty())
        return;
    const auto settings = userSettings();
    settings->setValue(kFolderKey, QFileInfo(absolute(path)).absolutePath());
    settings->sync();
}

bool sameFile(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    // A canonical path is empty for a file that does not exist, so one missing file is enough to
    // fall back to comparing absolute paths.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca.compare(cb, fileNameCase()) == 0;
    return absolute(a).compare(absolute(b), fileNameCase()) == 0;
}

} // namespace fileHistory
