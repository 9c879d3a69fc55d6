// Saving in place keeps the old content in a journal on disk until the new
// content is whole: a write killed part-way is undone at the next start.
#include "Form1.h"
#include "InPlaceJournal.h"
#include "InPlaceWrite.h"
#include "InterruptedWrites.h"
#include "JournalledWrite.h"
#include "RecoveryCopies.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QByteArray oldContent = "{\\rtf1 the old letter " + QByteArray(5000, 'o') + "}";
const QByteArray newContent = "{\\rtf1 the new letter " + QByteArray(3000, 'n') + "}";

// Runs an in-place write of the new content in a child process that is
// killed, as by SIGKILL or a power cut, once `cutAfter` bytes are on disk.
void killedWrite(const QString &path, qint64 cutAfter)
{
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        writeInPlace(path, [&](QIODevice &device) {
            device.write(newContent.left(cutAfter));
            device.waitForBytesWritten(-1); // on the disk, as far as the write goes
            std::raise(SIGKILL);
            return true;
        });
        _exit(0); // not reached
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
}

// An in-place write of the new content killed once it is all written and
// synced, before its journal is removed.
void killedAfterTheWholeWrite(const QString &path)
{
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QFile file(path);
        QByteArray old;
        if (file.open(QIODevice::ReadWrite))
            old = file.readAll();
        InPlaceJournal journal(path);
        if (journal.begin(old).isEmpty() && file.seek(0)) {
            JournalledWrite device(file, journal);
            if (device.write(newContent) == newContent.size() && device.finishContent())
                std::raise(SIGKILL);
        }
        _exit(1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status));
}

QStringList journals(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("inplace-*.journal")}, QDir::Files);
}
} // namespace

class InPlaceJournalTest : public QObject
{
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;
    QString path_;

private slots:
    void init()
    {
        folder_ = dir_.filePath(QStringLiteral("data/recovery"));
        QDir(folder_).removeRecursively();
        setInPlaceJournalFolder(folder_);
        path_ = dir_.filePath(QStringLiteral("letter.TLO"));
        writeFileBytes(path_, oldContent);
    }
    void cleanup() { setInPlaceJournalFolder(QString()); }

    void killedWriteIsUndoneAtTheNextStart();
    void writeThatEndsLeavesNoJournal();
    void journalOfARunningWriteIsLeftAlone();
    void writeAfterAKilledOneKeepsTheLastWholeContent();
    void damagedJournalIsNamedOnce();
    void nextStartMendsTheFileBeforeOpeningIt();
    void fileChangedSinceIsLeftAlone_data();
    void fileChangedSinceIsLeftAlone();
    void changedJournalIsKeptAsDamaged();
    void killAfterTheWholeWriteKeepsTheNewContent();
};

void InPlaceJournalTest::killedWriteIsUndoneAtTheNextStart()
{
    killedWrite(path_, 100);
    const QByteArray mixed = readFileBytes(path_);
    QVERIFY(mixed.startsWith(newContent.left(100)));
    QCOMPARE(mixed.size(), oldContent.size()); // new bytes, then the old tail
    QCOMPARE(journals(folder_).size(), 1);
    QCOMPARE(QFile::permissions(folder_) & 0x0077, QFile::Permissions());

    const QList<InterruptedWrite> restored = restoreInterruptedWrites();
    QCOMPARE(restored.size(), 1);
    QCOMPARE(restored.first().path, QFileInfo(path_).absoluteFilePath());
    QCOMPARE(restored.first().error, QString());
    QCOMPARE(readFileBytes(path_), oldContent);
    QVERIFY(journals(folder_).isEmpty());
    QVERIFY(restoreInterruptedWrites().isEmpty());
}

void InPlaceJournalTest::writeThatEndsLeavesNoJournal()
{
    // Whether it succeeds or fails (and puts the old bytes back at once).
    QCOMPARE(writeInPlace(path_, [](QIODevice &device) { return device.write(newContent) == newContent.size(); }),
             QString());
    QCOMPARE(readFileBytes(path_), newContent);
    QVERIFY(journals(folder_).isEmpty());
    writeInPlace(path_, [](QIODevice &device) {
        device.write("half");
        return false;
    });
    QCOMPARE(readFileBytes(path_), newContent);
    QVERIFY(journals(folder_).isEmpty());
    QVERIFY(restoreInterruptedWrites().isEmpty());
}

void InPlaceJournalTest::journalOfARunningWriteIsLeftAlone()
{
    // A second program starting while this one writes must not undo it.
    QString seen;
    QStringList files;
    writeInPlace(path_, [&](QIODevice &device) {
        device.write(newContent.left(10));
        const QList<InterruptedWrite> found = restoreInterruptedWrites();
        seen = found.isEmpty() ? QStringLiteral("nothing") : found.first().path;
        files = journals(folder_);
        return device.write(newContent.mid(10)) == newContent.size() - 10;
    });
    QCOMPARE(seen, QStringLiteral("nothing"));
    QCOMPARE(files.size(), 1);
    QCOMPARE(readFileBytes(path_), newContent);
}

void InPlaceJournalTest::writeAfterAKilledOneKeepsTheLastWholeContent()
{
    killedWrite(path_, 100);
    // Before any restart, another write of the same file fails part-way:
    // what it puts back is the content before the killed write, not the mix.
    writeInPlace(path_, [](QIODevice &device) {
        device.write("short");
        return false;
    });
    QCOMPARE(readFileBytes(path_), oldContent);
    // One that succeeds leaves nothing to undo.
    killedWrite(path_, 100);
    QCOMPARE(writeInPlace(path_, [](QIODevice &device) { return device.write(newContent) == newContent.size(); }),
             QString());
    QVERIFY(restoreInterruptedWrites().isEmpty());
    QCOMPARE(readFileBytes(path_), newContent);
}

void InPlaceJournalTest::damagedJournalIsNamedOnce()
{
    QDir().mkpath(folder_);
    writeFileBytes(QDir(folder_).filePath(QStringLiteral("inplace-0123.journal")), "Tulivo in-place journal 1\npath");
    const QList<InterruptedWrite> found = restoreInterruptedWrites();
    QCOMPARE(found.size(), 1);
    QVERIFY(found.first().path.endsWith(QStringLiteral("inplace-0123.journal.damaged")));
    QVERIFY(!found.first().error.isEmpty());
    QVERIFY(restoreInterruptedWrites().isEmpty());
    QCOMPARE(readFileBytes(path_), oldContent);
}

// The program's start puts the content back before it opens the files it
// was given, and says so.
void InPlaceJournalTest::nextStartMendsTheFileBeforeOpeningIt()
{
    const QByteArray old = "{\\rtf1\\ansi the old letter}" + QByteArray(200, ' ');
    writeFileBytes(path_, old);
    killedWrite(path_, 20);
    QVERIFY(readFileBytes(path_) != old);

    ScriptedInteraction scripted;
    scripted.messageAnswers << MsgAnswer::OK;
    RecoverySettings settings;
    settings.folder = dir_.filePath(QStringLiteral("copies"));
    setRecoverySettings(settings);
    setRecoveryCopiesEnabled(true);
    {
        frmMain frame;
        frame.setStartupFiles({path_});
        QVERIFY(frame.loadAndShow());
        QCOMPARE(readFileBytes(path_), old);
        QCOMPARE(scripted.messages().size(), 1);
        QVERIFY2(scripted.messages().first().text.contains(QDir::toNativeSeparators(path_)),
                 qPrintable(scripted.messages().first().text));
        QVERIFY(frame.activeDocument());
        QCOMPARE(frame.activeDocument()->T1->Text(), QStringLiteral("the old letter"));
    }
    setRecoveryCopiesEnabled(false);
    setRecoverySettings(std::nullopt);
    QVERIFY(journals(folder_).isEmpty());
}

void InPlaceJournalTest::fileChangedSinceIsLeftAlone_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<QString>("said");
    QTest::newRow("saved again, whole") << "save" << "changed since";
    QTest::newRow("same size, other bytes") << "same size" << "changed since";
    QTest::newRow("same bytes, touched later") << "touch" << "changed since";
    QTest::newRow("moved away") << "move" << "no longer there";
    QTest::newRow("removed") << "remove" << "no longer there";
}

void InPlaceJournalTest::fileChangedSinceIsLeftAlone()
{
    // After the cut-off write, the file went on living: its journal must
    // not turn it back into what it was before that write.
    QFETCH(QString, then);
    QFETCH(QString, said);
    killedWrite(path_, 100);
    const QByteArray mixed = readFileBytes(path_);
    const QString moved = dir_.filePath(QStringLiteral("moved.TLO"));
    QByteArray expected;
    if (then == "save") {
        expected = "{\\rtf1 saved again}";
        QFile::remove(path_);
        writeFileBytes(path_, expected);
    } else if (then == "same size") {
        expected = QByteArray(mixed.size(), 'x');
        QTest::qWait(20); // a later modification time, as a later write has
        writeFileBytes(path_, expected);
    } else if (then == "touch") {
        expected = mixed;
        QFile file(path_);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    } else if (then == "move") {
        QVERIFY(QFile::rename(path_, moved));
    } else {
        QVERIFY(QFile::remove(path_));
    }

    const QList<InterruptedWrite> found = restoreInterruptedWrites();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().path, QFileInfo(path_).absoluteFilePath());
    QCOMPARE(found.first().outcome, InterruptedWrite::Outcome::Dropped);
    QVERIFY2(found.first().error.contains(said), qPrintable(found.first().error));
    const QString text = interruptedWritesMessage(found);
    QVERIFY2(text.contains(QDir::toNativeSeparators(QFileInfo(path_).absoluteFilePath()))
                 && text.contains(QStringLiteral("left as they are")),
             qPrintable(text));
    if (then == "move" || then == "remove") {
        QVERIFY(!QFileInfo::exists(path_)); // never made anew
        if (then == "move")
            QCOMPARE(readFileBytes(moved), mixed);
    } else {
        QCOMPARE(readFileBytes(path_), expected);
    }
    QVERIFY(QDir(folder_).entryList({QStringLiteral("inplace-*")}, QDir::Files).isEmpty());
    QVERIFY(restoreInterruptedWrites().isEmpty());
}

void InPlaceJournalTest::changedJournalIsKeptAsDamaged()
{
    killedWrite(path_, 100);
    const QByteArray mixed = readFileBytes(path_);
    const QString journal = QDir(folder_).filePath(journals(folder_).value(0));
    QByteArray bytes = readFileBytes(journal);
    bytes[bytes.size() - 10] = 'Q'; // one byte of the old content, changed on the disk
    writeFileBytes(journal, bytes);

    const QList<InterruptedWrite> found = restoreInterruptedWrites();
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().outcome, InterruptedWrite::Outcome::NotRestored);
    // The message names the document left mixed, not the journal.
    QCOMPARE(found.first().path, QFileInfo(path_).absoluteFilePath());
    const QString text = interruptedWritesMessage(found);
    QVERIFY2(!text.contains(QStringLiteral(".journal")) && text.contains(QDir::toNativeSeparators(QFileInfo(path_).absoluteFilePath())),
             qPrintable(text));
    QCOMPARE(readFileBytes(path_), mixed); // nothing changed is written back
    QCOMPARE(readFileBytes(journal + QStringLiteral(".damaged")), bytes);
    QVERIFY(journals(folder_).isEmpty());
    QVERIFY(restoreInterruptedWrites().isEmpty());
}

void InPlaceJournalTest::killAfterTheWholeWriteKeepsTheNewContent()
{
    killedAfterTheWholeWrite(path_);
    QCOMPARE(readFileBytes(path_), newContent);
    QCOMPARE(journals(folder_).size(), 1);
    QVERIFY(restoreInterruptedWrites().isEmpty()); // nothing to tell: the file is whole
    QCOMPARE(readFileBytes(path_), newContent);
    QVERIFY(QDir(folder_).entryList({QStringLiteral("inplace-*")}, QDir::Files).isEmpty());
}

QTEST_MAIN(InPlaceJournalTest)
#include "test_in_place_journal.moc"
