#pragma once
// The old content of a file that is being written over in place, kept on
// disk in the user's data folder until the new content is whole and synced,
// so that a write cut off by a crash or a power cut can be undone at the
// next start. One journal per file; a journal's lock file shows that its
// write is still in progress in a running program.
//
// On disk:
//   Tulivo in-place journal 2
//   path <percent-encoded absolute path>
//   mtime <the file's modification time before the write, ms since 1970>
//   size <byte count>
//   sum <SHA-256 of the lines above and the old bytes, hex>
//   <the old bytes>
//
// Beside it, `<journal>.steps` follows the write, one synced line a step:
//   to <end> <hash>           part [previous end, end) is about to be written
//   at <end> <size> <mtime>   it is written; the file's size and time now
//   end <size> <hash>         everything is written; the file is cut to size
//   whole <size> <mtime>      the file holds the new content and is synced
// where <hash> chains SHA-256 over the parts written so far. The next start
// puts the old bytes back only when the file is what such a step left.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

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
    // When an earlier write of the target was cut off and the file is still
    // what it left, that write is undone first, and `content` becomes the
    // content it had before: the last that was whole. Returns the error, or
    // an empty string.
    QString begin(QByteArray &content);
    // One step of the write, synced (see above); false when it could not be kept.
    bool step(const QByteArray &line);
    // The new content is whole and synced: the journal goes.
    void finish();

    QString file() const { return file_; }

private:
    QString target_;
    QString file_;
    QFile steps_;
    std::unique_ptr<QLockFile> lock_;
};

// A file whose interrupted write was looked at by the next start.
struct InterruptedWrite
{
    enum class Outcome {
        Restored,   // the old content was put back
        NotRestored, // it should have been, and could not be (see error)
        Dropped,    // the file was changed, moved or removed since: left as it is
    };
    QString path;
    QString error; // empty when the old content was put back
    Outcome outcome = Outcome::Restored;
};

// Puts back the old content of every in-place write that was cut off, when
// the file is still what that write left, and removes its journal; journals
// of writes still running are left alone. A file whose new content was
// whole already keeps it, and is not named.
QList<InterruptedWrite> restoreInterruptedWrites();
