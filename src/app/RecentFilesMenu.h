#pragma once
// The File menu's recent files, "&1 path" to "&4 path" above Exit Program,
// shown from the user's settings (FileHistory.h): refreshed whenever the
// list changes here and each time the File menu opens, so another running
// program's files show too.

#include <QList>
#include <QObject>

class QAction;
class QMenu;

class RecentFilesMenu : public QObject
{
    Q_OBJECT
public:
    // `items` are the four numbered items, `separator` the line below them.
    RecentFilesMenu(QMenu *fileMenu, QList<QAction *> items, QAction *separator, QObject *parent);

    void refresh();
    // The file under item `number` (1 to 4) as last shown; empty when none.
    QString fileAt(int number) const;

private:
    QList<QAction *> items_;
    QAction *separator_;
    QStringList shown_;
};
