// The File menu's recent files; Page Setup and Print Preview are the
// document's own commands (PageSetupCommand.h, DocumentFiles.h).
#include "frmMain.h"

#include "FileHistory.h"
#include "Form1.h"
#include "Interaction.h"
#include "RecentFilesMenu.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

void frmMain::setUpFileCommands()
{
    QList<QAction *> items;
    for (int number = 1; number <= fileHistory::kRecentFiles; ++number)
        items.append(menuItem(QStringLiteral("recent%1").arg(number)));
    recentFiles_ = new RecentFilesMenu(menuBar()->findChild<QMenu *>(QStringLiteral("file")), items,
                                       menuItem(QStringLiteral("recentsep")), this);
    connect(this, &frmMain::documentWindowCreated, this, &frmMain::followDocumentFile);
}

// Every file a window opens or saves goes first in the recent list.
void frmMain::followDocumentFile(Form1 *document)
{
    RecentFilesMenu *menu = recentFiles_; // the connections end with the menu
    const auto note = [menu](const QString &path) {
        fileHistory::noteRecentFile(path);
        menu->refresh();
    };
    connect(document, &Form1::fileLoaded, menu, note);
    connect(document, &Form1::fileSaved, menu, note);
}

// A recent file opens in a window of its own, as from the command line,
// so nothing open is replaced. One that is gone is said so and dropped.
void frmMain::openRecentFile(int number)
{
    const QString path = recentFiles_->fileAt(number); // as the menu showed it
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        fileHistory::forgetRecentFile(path);
        recentFiles_->refresh();
        interaction().messageBox(this,
                                 QStringLiteral("%1 no longer exists. It is taken off the list of recent files.")
                                     .arg(QDir::toNativeSeparators(path)),
                                 programTitle(), MsgIcon::Exclamation, MsgButtons::OK);
        return;
    }
    openInNewWindows({path});
}
