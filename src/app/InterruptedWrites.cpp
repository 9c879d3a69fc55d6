/*
 * Builds one notice from the outcomes of restoring cut-off saves and shows it if there is anything
 * to tell. Paths are sorted into three groups by outcome, and each group that is not empty becomes
 * a paragraph.
 */
#include "InterruptedWrites.h"

#include "InPlaceJournal.h"
#include "Interaction.h"

#include <QDir>
#include <QStringList>

QString interruptedWritesMessage(const QList<InterruptedWrite> &writes)
{
    using Outcome = InterruptedWrite::Outcome;
    QStringList restored, failed, dropped;
    for (const InterruptedWrite &write : writes) {
        const QString path = QDir::toNativeSeparators(write.path);
        switch (write.outcome) {
        case Outcome::Restored: restored << path; break;
        // Both values go into one arg call, so a "%2" inside the path is kept as text and not
        // replaced by the error.
        case Outcome::NotRestored: failed << QStringLiteral("%1 (%2)").arg(path, write.error); break;
        case Outcome::Dropped: dropped << QStringLiteral("%1 (%2)").arg(path, write.error); break;
        }
    }
    QStringList parts;
    if (!restored.isEmpty())
        parts << QStringLiteral("Saving was cut off last time before it ended. The content these files had "
                                "before that save was put back:\n")
                     + restored.join(QLatin1Char('\n'));
    if (!failed.isEmpty())
        parts << QStringLiteral("Saving was cut off last time, and the earlier content could not be put "
                                "back into these files, which may hold part of the new content and part "
                                "of the old:\n")
                     + failed.join(QLatin1Char('\n'));
    if (!dropped.isEmpty())
        parts << QStringLiteral("Saving was cut off last time, but these files were changed, moved or "
                                "removed since, so they were left as they are:\n")
                     + dropped.join(QLatin1Char('\n'));
    // With no parts the join gives an empty string, which the caller takes as nothing to show.
    return parts.join(QStringLiteral("\n\n"));
}

void restoreInterruptedWritesAndTell(QWidget *parent)
{
    // The restoring happens here, before any message, so it is complete by the time the user reads
    // the notice.
    const QString text = interruptedWritesMessage(restoreInterruptedWrites());
    if (!text.isEmpty())
        interaction().messageBox(parent, text, programTitle(), MsgIcon::Exclamation, MsgButtons::OK);
}
