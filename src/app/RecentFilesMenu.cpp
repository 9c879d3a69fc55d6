/*
 * Keeps the recent-file items of a menu in step with the stored history, reading it again each
 * time the menu is about to show. shown_ holds the full paths behind the captions, so fileAt
 * answers from the list last displayed.
 */
#include "RecentFilesMenu.h"

#include "FileHistory.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace {
// A long path is shortened in its middle, keeping the start of the folder
// and the file's name.
QString shortened(const QString &path)
{
    constexpr int kMost = 64;
    if (path.size() <= kMost)
        return path;
    // 24 characters, 3 dots and the last 37 make exactly 64.
    return path.left(24) + QStringLiteral("...") + path.right(kMost - 27);
}
} // namespace

RecentFilesMenu::RecentFilesMenu(QMenu *fileMenu, QList<QAction *> items, QAction *separator, QObject *parent)
    : QObject(parent), items_(std::move(items)), separator_(separator)
{
    if (fileMenu)
        connect(fileMenu, &QMenu::aboutToShow, this, &RecentFilesMenu::refresh);
    refresh();
}

void RecentFilesMenu::refresh()
{
    shown_ = fileHistory::recentFiles();
    for (int i = 0; i < items_.size(); ++i) {
        QAction *item = items_.at(i);
        const bool used = i < shown_.size();
        item->setVisible(used);
        if (!used)
            continue;
        const QString path = QDir::toNativeSeparators(shown_.at(i));
        QString caption = shortened(path);
        // A single & would mark a shortcut letter. Doubling comes after shortening, so no pair is
        // cut in half.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(caption));
        item->setToolTip(path);
        item->setStatusTip(path);
    }
    if (separator_)
        separator_->setVisible(!shown_.isEmpty());
}

// value() gives an empty string for a number outside the list, 0 included.
QString RecentFilesMenu::fileAt(int number) const { return shown_.value(number - 1); }
