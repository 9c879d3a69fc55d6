#pragma once
// The old content of a file that is being written over in place, kept on
// disk in the user's data folder until the new content is whole and synced,
// so that a write cut off by a crash or a power cut can be undone at the
// next start. One journal per file; a journal's lock file shows that its
// write is still in progress in a running program.
//
// On disk:
//   Tulivo in-place journal 1
//   path <percent-encoded absolute path>
//   size <byte count>
//   <the old bytes>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QFile;
class QLockFile;

// The folder of the journals: beside the recovery copies, in the user's data
// folder; tests may set another one (empty gives the default back).
QString inPlaceJournalFolder();
void setInPlaceJournalFolder(const QString &folder);

// Writes a file's buffers through to the disk.
bool syncToDisk(QFile &file);

class InPlaceJournal
{
public:
    explicit InPlaceJournal(const QString &target);
    ~InPlaceJournal(); // gives the lock up; the journal stays unless finished
    InPlaceJournal(const InPlaceJournal &) = delete;
    InPlaceJournal &operator=(const InPlaceJournal &) = delete;

    // Keeps `content`, the target's whole content now, on disk and synced.
    // When an earlier write of the target was cut off, its journal is kept
    // instead, and `content` becomes what that one holds: the last content
    // that was whole. Returns the error, or an empty string.
    QString begin(QByteArray &content);
    // The new content is whole and synced: the journal goes.
    void finish();

    QString file() const { return file_; }

private:
    QString target_;
    QString file_;
    std::unique_ptr<QLockFile> lock_;
};

// A file whose interrupted write was undone, or could not be.
struct InterruptedWrite
{
    QString path;
    QString error; // empty when the old content was put back
};

// Puts back the old content of every in-place write that was cut off, and
// removes its journal; journals of writes still running are left alone.
QList<InterruptedWrite> restoreInterruptedWrites();
