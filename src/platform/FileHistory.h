#pragma once
// What the user's settings keep of the document files worked on, across
// starts: the last four files opened or saved, newest first, and the folder
// the open and save dialogs last used. The settings are the user's own
// (QSettings, organisation and application "Tulivo"); tests point QSettings
// at a folder of their own.

#include <QString>
#include <QStringList>

namespace fileHistory {

constexpr int kRecentFiles = 4;

QStringList recentFiles();
// Puts `path` first in the list (once), dropping the oldest beyond four.
void noteRecentFile(const QString &path);
void forgetRecentFile(const QString &path);

// Empty until a dialog was used.
QString lastFolder();
// Keeps the folder of the file `path`.
void setLastFolderOf(const QString &path);

// Whether two paths name the same file: the same file on disk when both
// exist (links, "..", letter case where the system ignores it), the same
// absolute path otherwise.
bool sameFile(const QString &a, const QString &b);

} // namespace fileHistory
