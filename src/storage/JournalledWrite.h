#pragma once
// The device an in-place write writes its new content to: the bytes go to
// the file in parts of a few megabytes, each one recorded in the file's
// journal before and after it goes in, so the next start can tell the file
// a cut-off write left from one changed since.

#include <QByteArray>
#include <QIODevice>

class InPlaceJournal;
class QFile;

class JournalledWrite : public QIODevice
{
public:
    JournalledWrite(QFile &file, InPlaceJournal &journal);

    // Puts what was written so far into the file now, as one step.
    bool waitForBytesWritten(int msecs) override;
    // Everything is written: the rest goes in, the file is cut to the new
    // length and synced, each step recorded. False on any failure.
    bool finishContent();

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeOut(qint64 count);

    QFile &file_;
    InPlaceJournal &journal_;
    QByteArray pending_;
    QByteArray hash_;   // chained over the parts written
    qint64 written_ = 0;
    bool failed_ = false;
};
