// Where the usage counter file is looked for, and the seeding of a user's own
// file from the installed never-run file.
#include "CounterLocation.h"
#include "RichTextBox.h"
#include "TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QByteArray seedBytes = "{\\rtf1\\ansi never run}";
const QByteArray userBytes = "{\\rtf1\\ansi 12}";
const QByteArray programBytes = "{\\rtf1\\ansi 7}";
} // namespace

class CounterLocationTest : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void immutableFolderRefuses();
    void installedSeedReadsAsNeverRun();
};

void CounterLocationTest::place_data()
{
    QTest::addColumn<bool>("programWritable");
    QTest::addColumn<bool>("fileBesideProgram");
    QTest::addColumn<bool>("userFile");
    QTest::addColumn<bool>("seed");
    QTest::addColumn<QString>("expectedPlace"); // "program" or "user"
    QTest::addColumn<QByteArray>("expectedBytes"); // empty: no file there

    QTest::newRow("writable program folder keeps its file")
        << true << true << true << true << "program" << programBytes;
    QTest::newRow("writable program folder, no file and no seed: missing, load error")
        << true << false << false << false << "program" << QByteArray();
    QTest::newRow("read-only folder, first start: user's file seeded")
        << false << false << false << true << "user" << seedBytes;
    QTest::newRow("read-only folder, user's file already there: kept, not seeded again")
        << false << false << true << true << "user" << userBytes;
    QTest::newRow("read-only folder with a file beside it: the user's file")
        << false << true << false << true << "user" << seedBytes;
    QTest::newRow("read-only folder, missing seed: no file, load error")
        << false << false << false << false << "user" << QByteArray();
    QTest::newRow("installed program run by one who may write there: user's file")
        << true << false << false << true << "user" << seedBytes;
}

void CounterLocationTest::place()
{
    QFETCH(bool, programWritable);
    QFETCH(bool, fileBesideProgram);
    QFETCH(bool, userFile);
    QFETCH(bool, seed);
    QFETCH(QString, expectedPlace);
    QFETCH(QByteArray, expectedBytes);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString programDir = root.filePath("usr/bin");
    const QString seedDir = root.filePath("usr/share/tulivo");
    // Not made beforehand: a first start has no data folder yet.
    const QString userDataDir = root.filePath("home/.local/share/Tulivo");
    QVERIFY(QDir().mkpath(programDir));
    QVERIFY(QDir().mkpath(seedDir));
    const QString name = usageCounterFileName();
    if (fileBesideProgram)
        writeFileBytes(programDir + '/' + name, programBytes);
    if (userFile) {
        QVERIFY(QDir().mkpath(userDataDir));
        writeFileBytes(userDataDir + '/' + name, userBytes);
    }
    if (seed)
        writeFileBytes(seedDir + '/' + name, seedBytes);

    CounterPlaces places;
    places.programDir = programDir;
    places.userDataDir = userDataDir;
    places.seedFiles = {root.filePath("nowhere/" + name), seedDir + '/' + name};
    // Permission bits do not stop the root user the tests may run as, so the
    // folder's writability is given here.
    QStringList asked;
    places.canWrite = [&](const QString &dir) {
        asked << dir;
        return programWritable;
    };

    const QString path = usageCounterFilePath(places);
    QCOMPARE(asked, QStringList{programDir});
    QCOMPARE(path, (expectedPlace == "program" ? programDir : userDataDir) + '/' + name);
    QCOMPARE(QFileInfo::exists(path), !expectedBytes.isEmpty());
    if (!expectedBytes.isEmpty())
        QCOMPARE(readFileBytes(path), expectedBytes);
    // The installed files are never touched.
    if (fileBesideProgram)
        QCOMPARE(readFileBytes(programDir + '/' + name), programBytes);
    if (seed)
        QCOMPARE(readFileBytes(seedDir + '/' + name), seedBytes);
    // Asking again gives the same file, unchanged.
    QCOMPARE(usageCounterFilePath(places), path);
    if (!expectedBytes.isEmpty())
        QCOMPARE(readFileBytes(path), expectedBytes);
}

// The real check, against a real refusal: an immutable folder stops even
// the root user, where permission bits would not.
void CounterLocationTest::immutableFolderRefuses()
{
    QTemporaryDir root;
    const QString folder = root.filePath("bin");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(folderAcceptsFiles(folder));
    QVERIFY(!folderAcceptsFiles(root.filePath("missing")));
    if (QProcess::execute("chattr", {"+i", folder}) != 0)
        QSKIP("chattr +i is not possible here (needs root and a file system that has it)");
    struct Unlock
    {
        QString folder;
        ~Unlock() { QProcess::execute("chattr", {"-i", folder}); }
    } unlock{folder};
    QVERIFY(!folderAcceptsFiles(folder));

    CounterPlaces places;
    places.programDir = folder;
    places.userDataDir = root.filePath("data");
    places.seedFiles = {sourceDir() + "/resources/021rtlv.olx"};
    places.canWrite = folderAcceptsFiles;
    QCOMPARE(usageCounterFilePath(places), root.filePath("data/") + usageCounterFileName());
    QVERIFY(QFileInfo::exists(root.filePath("data/") + usageCounterFileName()));
}

// The file installed as seed must read back with no text at all, or the
// first start would look like a count of 0 and miss its welcome.
void CounterLocationTest::installedSeedReadsAsNeverRun()
{
    RichTextBox box;
    QString error;
    QVERIFY2(box.LoadFile(sourceDir() + "/resources/021rtlv.olx", &error), qPrintable(error));
    QCOMPARE(box.Text(), QString());
}

QTEST_MAIN(CounterLocationTest)
#include "test_counter_location.moc"
