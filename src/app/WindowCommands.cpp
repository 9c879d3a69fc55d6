// The Window and View commands, the menu-state timer, and ending the program.
#include "frmMain.h"

#include "Interaction.h"
#include "StatusBar.h"
#include "WindowArrangement.h"
#include "WindowMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSessionManager>

namespace {
// The commands that need an active child window: three Format submenus
// with all they hold, and eight items.
const char *const documentCommandNames[] = {"ch",  "allign", "color",   "bol",    "ita", "under",
                                            "cut", "copy",   "paste",   "findmnu", "save"};
} // namespace

void frmMain::setUpWindowCommands()
{
    for (const char *name : documentCommandNames)
        documentCommands_.append(menuItem(QLatin1String(name)));
    windowMenu_ = new WindowMenu(menuBar()->findChild<QMenu *>(QStringLiteral("win")), mdiArea_, this);
    // Logging out closes the documents as closing the frame does.
    connect(qApp, &QGuiApplication::commitDataRequest, this, &frmMain::commitSession);
}

void frmMain::tileHorizontal() { tileInStrips(mdiArea_); }
void frmMain::tileVertical() { tileInColumns(mdiArea_); }
void frmMain::arrangeIcons() { lineUpIcons(mdiArea_); }

void frmMain::toggleBar(QWidget *bar, const char *itemName)
{
    // The item's check mark has already flipped with the click.
    QAction *item = menuItem(QLatin1String(itemName));
    bar->setVisible(item->isChecked());
}

void frmMain::Timer1_Timer()
{
    // Any child counts, the about box too. The current child stays current
    // while a message box has the focus.
    const bool childActive = mdiArea_->currentSubWindow() != nullptr;
    // Every state is written at each tick; Qt skips those that did not change.
    for (QAction *item : std::as_const(documentCommands_))
        item->setEnabled(childActive);
    sbStatusBar->setSimpleText(childActive ? QString() : QStringLiteral("0 Open Documents"));
    refreshEditItems();
}

void frmMain::exitProgram()
{
    const MsgAnswer answer = interaction().messageBox(this, QStringLiteral("Are you sure you want to exit"),
                                                      QStringLiteral("Exit program"), MsgIcon::Information,
                                                      MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes)
        return;
    // The user was asked: the documents are given up unsaved.
    emit exitConfirmed();
    interaction().endProgram(0);
}

bool frmMain::closeChildWindows()
{
    // Asked one after the other; a Cancel ends the round, and the windows
    // not yet asked stay open without a question.
    const QList<QMdiSubWindow *> children = mdiArea_->subWindowList(QMdiArea::CreationOrder);
    QList<QPointer<QMdiSubWindow>> pending(children.begin(), children.end());
    for (const QPointer<QMdiSubWindow> &child : std::as_const(pending)) {
        if (child && !child->close())
            return false;
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (closeChildWindows())
        event->accept();
    else
        event->ignore();
}

void frmMain::commitSession(QSessionManager &manager)
{
    // Without leave to ask, closing would mean giving up the documents
    // unasked; they are left for the session to end.
    if (!manager.allowsInteraction())
        return;
    if (!closeChildWindows())
        manager.cancel();
    manager.release();
}
