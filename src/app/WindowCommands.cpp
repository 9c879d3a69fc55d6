// The Window and View commands, the menu-state timer, and ending the program.
#include "frmMain.h"

#include <QCloseEvent>
#include <QMdiArea>

void frmMain::tileHorizontal() {}
void frmMain::tileVertical() {}
void frmMain::arrangeIcons() {}

void frmMain::toggleBar(QWidget *bar, const char *itemName)
{
    // The item's check mark has already flipped with the click.
    QAction *item = menuItem(QLatin1String(itemName));
    bar->setVisible(item->isChecked());
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Each document window asks about saving; one that stays open keeps the frame open.
    mdiArea_->closeAllSubWindows();
    if (!mdiArea_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}

void frmMain::exitProgram() {}
void frmMain::Timer1_Timer() {}
