// The count window, the help page and the milestone check.
#include "frmMain.h"

#include "Form2.h"
#include "HelpPage.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "UsageCounter.h"

#include <QTimer>

void frmMain::showCountWindow()
{
    // Modal to the whole program, so a second one can only come from code.
    if (countWindow_) {
        countWindow_->raise();
        countWindow_->activateWindow();
        return;
    }
    countWindow_ = new Form2(Times->Text(), this);
    countWindow_->show();
}

void frmMain::openHelpPage()
{
    if (!showHelpPage())
        interaction().messageBox(this, QStringLiteral("The help page could not be opened."), programTitle(),
                                 MsgIcon::Critical, MsgButtons::OK);
}

void frmMain::Timer3_Timer()
{
    const Milestone *milestone = milestoneFor(Times->Text());
    if (!milestone)
        return;
    // Stopped before the message, which waits for the user: one thank-you a run.
    Timer3->stop();
    interaction().messageBox(this, QLatin1String(milestone->message), QLatin1String(milestone->title),
                             MsgIcon::Information, MsgButtons::OK);
}
