/*
 * Sorts the results of putting back cut-off saves into one notice, and shows it when it has any
 * text.
 */
#include "InterruptedWrites.h"

#include "InPlaceJournal.h"
#include "Interaction.h"

#include <QDir>
#include <QStringList>

QString interruptedWritesMessage(const QList<InterruptedWrite> &writes)
{
    QStringList restored, failed;
    for (const InterruptedWrite &write : writes) {
        // An empty error marks a file that was put back. For the others, path and error go into
        // one arg() call, so a "%2" inside a path stays as it is.
        if (write.error.isEmpty())
            restored << QDir::toNativeSeparators(write.path);
        else
            failed << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(write.path), write.error);
    }
    QString text;
    if (!restored.isEmpty())
        text = QStringLiteral("Saving was cut off last time before it ended. The content these files had "
                              "before that save was put back:\n")
               + restored.join(QLatin1Char('\n'));
    if (!failed.isEmpty()) {
        // Only a notice with both lists needs the blank line between them.
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += QStringLiteral("Saving was cut off last time, and the earlier content could not be put "
                               "back into:\n")
                + failed.join(QLatin1Char('\n'));
    }
    return text;
}

void restoreInterruptedWritesAndTell(QWidget *parent)
{
    // The files are put back while this argument is evaluated, so that is over before the user
    // sees the box.
    const QString text = interruptedWritesMessage(restoreInterruptedWrites());
    if (!text.isEmpty())
        interaction().messageBox(parent, text, programTitle(), MsgIcon::Exclamation, MsgButtons::OK);
}
