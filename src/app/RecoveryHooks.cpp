// Recovery copies of the open documents.
#include "frmMain.h"

#include "Form1.h"
#include "Interaction.h"
#include "InterruptedWrites.h"
#include "RecoveryCopies.h"
#include "RecoveryOffer.h"
#include "RecoveryScheduler.h"
#include "RecoveryStore.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <memory>

void frmMain::startRecovery()
{
    if (!recoveryCopiesEnabled())
        return;
    const RecoverySettings settings = recoverySettings();
    auto store = std::make_unique<RecoveryStore>(settings.folder);
    if (!store->isUsable()) {
        qWarning("Tulivo: no recovery copies, the folder %s cannot be used", qPrintable(settings.folder));
        return;
    }
    recovery_ = new RecoveryScheduler(std::move(store), settings, this);
    connect(this, &frmMain::documentWindowCreated, recovery_, &RecoveryScheduler::track);
    connect(this, &frmMain::exitConfirmed, recovery_, &RecoveryScheduler::keepUnsavedForExit);
}

void frmMain::offerRecovery()
{
    // Before any file is opened: a file a cut-off save left mixed is whole again.
    if (recoveryCopiesEnabled())
        restoreInterruptedWritesAndTell(this);
    if (!recovery_)
        return;
    RecoveryStore &store = recovery_->store();
    const Leftovers leftovers = store.collectLeftovers();
    if (leftovers.copies.isEmpty() && leftovers.damaged.isEmpty())
        return;
    const auto atExit = std::count_if(leftovers.copies.begin(), leftovers.copies.end(),
                                      [](const LeftoverCopy &copy) { return copy.endedByExit; });
    const QString text =
        recoveryMessage(int(leftovers.copies.size() - atExit), int(atExit), leftovers.damaged);
    if (leftovers.copies.isEmpty()) {
        interaction().messageBox(this, text, programTitle(), MsgIcon::Exclamation, MsgButtons::OK);
        store.releaseLeftovers();
        return;
    }
    const MsgAnswer answer = interaction().messageBox(this, text, programTitle(), MsgIcon::Exclamation, MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes) {
        for (const LeftoverCopy &leftover : leftovers.copies)
            QFile::remove(leftover.file);
        store.releaseLeftovers();
        return;
    }
    restoreLeftovers(std::make_shared<QList<LeftoverCopy>>(leftovers.copies));
}

// Each copy is read into a window still outside the workspace, a large one
// in the background, one after the other; the window comes once its copy is
// read. A copy whose restore was cancelled (Esc) or failed stays where it
// was, for the next start to offer again.
void frmMain::restoreLeftovers(std::shared_ptr<QList<LeftoverCopy>> waiting)
{
    while (!waiting->isEmpty()) {
        const LeftoverCopy leftover = waiting->takeFirst();
        auto *form = new Form1(this);
        form->hide();
        struct Turn
        {
            bool over = false;
            bool inBackground = false;
        };
        const auto turn = std::make_shared<Turn>();
        const auto intoWorkspace = [this, form, caption = leftover.copy.caption] {
            newDocumentWindow(newDocumentCounter_, form);
            form->setWindowTitle(caption);
        };
        const auto done = [this, form, leftover, waiting, turn](bool restored) {
            turn->over = true;
            if (!restored) {
                delete form;
            } else {
                // The copy stays, as this window's, until the window is saved or closed.
                const QString file = recovery_->copyFileOf(form);
                if (recovery_->store().adopt(leftover.file, file))
                    recovery_->adoptCopy(form, file, leftover.copy.path);
            }
            if (turn->inBackground)
                restoreLeftovers(waiting);
        };
        restoreRecoveredCopy(form, leftover.copy, done, intoWorkspace);
        if (!turn->over) {
            turn->inBackground = true;
            return;
        }
    }
    recovery_->store().releaseLeftovers();
}
