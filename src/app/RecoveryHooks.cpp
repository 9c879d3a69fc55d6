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

#include <algorithm>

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
    for (const LeftoverCopy &leftover : leftovers.copies) {
        if (answer != MsgAnswer::Yes) {
            QFile::remove(leftover.file);
            continue;
        }
        Form1 *restored = nullptr;
        const QMetaObject::Connection made =
            connect(this, &frmMain::documentWindowCreated, this, [&restored](Form1 *form) { restored = form; });
        runCommand(Command::NewDocument);
        disconnect(made);
        if (!restored)
            continue;
        showRecoveredCopy(restored, leftover.copy);
        // The copy stays, as this window's, until the window is saved or closed.
        const QString file = recovery_->copyFileOf(restored);
        if (store.adopt(leftover.file, file))
            recovery_->adoptCopy(restored, file, leftover.copy.path);
    }
    store.releaseLeftovers();
}
