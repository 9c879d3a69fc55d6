// Help > Behind Scenes: the about box, one at a time, beside the documents.
#include "frmMain.h"

#include "frmAbout.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
QMdiSubWindow *openAboutBox(const QMdiArea &workspace)
{
    for (QMdiSubWindow *child : workspace.subWindowList()) {
        // A closed box is hidden until it is deleted; it no longer counts.
        if (qobject_cast<frmAbout *>(child->widget()) && !child->isHidden())
            return child;
    }
    return nullptr;
}
} // namespace

void frmMain::showAbout()
{
    QMdiSubWindow *child = openAboutBox(*mdiArea_);
    if (!child) {
        // A fixed dialog border with a close button only.
        const Qt::WindowFlags border = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                       | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        auto *box = new frmAbout;
        child = mdiArea_->addSubWindow(box, border);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->setWindowIcon(box->windowIcon());
        child->setFixedSize(child->sizeHint());
    }
    // The box keeps its own size over a maximized document, and the document
    // stays maximized behind it.
    const bool keepSizes = mdiArea_->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    child->show();
    child->raise();
    mdiArea_->setActiveSubWindow(child);
    mdiArea_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keepSizes);
    child->widget()->setFocus();
}
