// Saving in place keeps the old content in a journal on disk until the new
// content is whole: a write killed part-way is undone at the next start.
#include "Form1.h"
#include "InPlaceJournal.h"
#include "InPlaceWrite.h"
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
            if (auto *file = qobject_cast<QFile *>(&device))
                file->flush();
            std::raise(SIGKILL);
            return true;
        });
        _exit(0); // not reached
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

QTEST_MAIN(InPlaceJournalTest)
#include "test_in_place_journal.moc"
