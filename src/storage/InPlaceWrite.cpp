#include "InPlaceWrite.h"
#include "WriteErrors.h"

#include "InPlaceJournal.h"
#include "JournalledWrite.h"

#include <QFile>

QString writeInPlace(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    QFile file(path);
    // Opened without truncation: until the new content is whole, the old
    // one is all the user has.
    if (!file.open(QIODevice::ReadWrite))
        return file.errorString();
    QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError || !file.seek(0))
        return file.errorString();
    // Kept where it outlives this program, for the next start to put back
    // when the write is cut off; a file that a cut-off write left mixed
    // keeps the content it had before that write.
    InPlaceJournal journal(path);
    if (const QString kept = journal.begin(old); !kept.isEmpty())
        return QStringLiteral("its content could not be kept safe while it is written over: %1").arg(kept);
    if (!file.seek(0))
        return file.errorString();
    JournalledWrite target(file, journal);
    if (write(target) && target.finishContent()) {
        journal.finish();
        return QString();
    }

    const QString reason = writeFailureReason(file);
    file.unsetError();
    const bool restored = file.seek(0) && file.write(old) == old.size() && file.flush()
                          && file.resize(old.size()) && syncToDisk(file);
    if (restored)
        journal.finish(); // otherwise the next start tries again
    return restored ? reason
                    : reason + QStringLiteral("; the file's old content could not be put back either");
}
