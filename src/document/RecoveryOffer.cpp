/*
 * Words the message about copies left behind and loads one copy into a window. The message grows
 * from the counts and the damaged files, each part adding its own separator only when text
 * precedes it. Loading is handed to BackgroundOpen, whose outcome comes back through a callback
 * that ends by calling done.
 */
#include "RecoveryOffer.h"

#include "BackgroundOpen.h"
#include "Form1.h"
#include "Interaction.h"
#include "RecoveryCopies.h"

#include <QDir>
#include <QPointer>

QString recoveryMessage(int cutOff, int unsavedAtExit, const QStringList &damaged)
{
    QString text;
    if (cutOff > 0) {
        text = cutOff == 1
            ? QStringLiteral("Tulivo did not end normally last time. 1 document can be restored.")
            : QStringLiteral("Tulivo did not end normally last time. %1 documents can be restored.").arg(cutOff);
    }
    if (unsavedAtExit > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += unsavedAtExit == 1
            ? QStringLiteral("1 document was not saved when Tulivo was ended with Exit Program.")
            : QStringLiteral("%1 documents were not saved when Tulivo was ended with Exit Program.")
                  .arg(unsavedAtExit);
    }
    // The sum decides the wording: one document of each kind gives two singular sentences but asks
    // about "them". With both counts zero there is no question.
    if (cutOff + unsavedAtExit > 0)
        text += cutOff + unsavedAtExit == 1 ? QStringLiteral(" Do you want to restore it?")
                                            : QStringLiteral(" Do you want to restore them?");
    if (!damaged.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += damaged.size() == 1
            ? QStringLiteral("1 recovery copy could not be read. It is kept as:")
            : QStringLiteral("%1 recovery copies could not be read. They are kept as:").arg(damaged.size());
        for (const QString &file : damaged)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(file);
    }
    return text;
}

void restoreRecoveredCopy(Form1 *form, const RecoveryCopy &copy, std::function<void(bool restored)> done,
                          std::function<void()> beforeSwap)
{
    // The callback may run after the window is deleted; the pointer is then null, so no message is
    // shown and done gets false.
    QPointer<Form1> window = form;
    // Read as a file is, and no step the user could undo.
    BackgroundOpen::openBytes(*form, copy.caption, copy.rtf,
                              [window, done](BackgroundOpen::Outcome outcome, const QString &error) {
                                  // Only a failure is reported to the user; another outcome short
                                  // of Loaded just passes false to done.
                                  if (window && outcome == BackgroundOpen::Outcome::Failed)
                                      interaction().messageBox(window, error, programTitle(), MsgIcon::Critical,
                                                               MsgButtons::OK);
                                  // The window is tested again because it may have gone since the
                                  // message was shown. done is called unconditionally, so it must
                                  // not be empty.
                                  done(window && outcome == BackgroundOpen::Outcome::Loaded);
                              },
                              std::move(beforeSwap));
}
