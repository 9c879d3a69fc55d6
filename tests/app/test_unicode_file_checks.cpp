// The Unicode paths read their files as a document's open does: a pipe is
// refused without waiting, a device is never read, and a file too large to
// be a document is refused before any of it is read. Each reader is tried
// on each kind of file, in the program and through the converter.
#include "CheckedFileRead.h"
#include "GlyphMap.h"
#include "GlyphMapLocation.h"
#include "HeadlessRun.h"
#include "RichTextBox.h"
#include "UnicodeConvert.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>

using unicode::GlyphMap;

namespace {

// Holds the address space to what the process has and `room` more while a
// row runs, so a reader that did read /dev/zero ends on bad_alloc at once
// instead of eating the machine's memory.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t room)
    {
        getrlimit(RLIMIT_AS, &saved_);
        rlimit tight = saved_;
        tight.rlim_cur = mapped() + room;
        if (saved_.rlim_cur == RLIM_INFINITY || tight.rlim_cur < saved_.rlim_cur)
            setrlimit(RLIMIT_AS, &tight);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &saved_); }

private:
    static rlim_t mapped()
    {
        const QList<QByteArray> lines = readFileBytes(QStringLiteral("/proc/self/status")).split('\n');
        for (const QByteArray &line : lines)
            if (line.startsWith("VmSize:"))
                return rlim_t(line.mid(7).trimmed().split(' ').first().toLongLong()) * 1024;
        return 0;
    }
    rlimit saved_{};
};

const QByteArray sampleMap = "ka=\xe0\xb4\x95\n";

} // namespace

class UnicodeFileChecksTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void readersRefuse_data();
    void readersRefuse();
    void goodFilesStillRead();
    void converterRefuses_data();
    void converterRefuses();

private:
    // "fifo", "zero", "oversize", "folder": a path to such a file.
    QString input(const QString &kind);
    QTemporaryDir dir_;
    QTemporaryDir data_;
};

void UnicodeFileChecksTest::initTestCase()
{
    QVERIFY(dir_.isValid() && data_.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path())); // the user's map goes here
    QCOMPARE(::mkfifo(QFile::encodeName(dir_.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    QVERIFY(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    // A hole past the largest document: no disk, but its size is real.
    QFile oversize(dir_.filePath(QStringLiteral("oversize")));
    QVERIFY(oversize.open(QIODevice::WriteOnly));
    oversize.write("ka=\xe0\xb4\x95\n");
    QVERIFY(oversize.resize(kMaxDocumentFileBytes + (44 << 20))); // 300 MB
}

QString UnicodeFileChecksTest::input(const QString &kind)
{
    return kind == QLatin1String("zero") ? QStringLiteral("/dev/zero") : dir_.filePath(kind);
}

void UnicodeFileChecksTest::readersRefuse_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const char *reader : {"whole file", "glyph map", "Glyph Map...", "Import Unicode"}) {
        QTest::addRow("%s, a pipe", reader) << reader << "fifo" << "not a regular file";
        QTest::addRow("%s, /dev/zero", reader) << reader << "zero" << "not a regular file";
        QTest::addRow("%s, 300 MB", reader) << reader << "oversize" << "too large";
        QTest::addRow("%s, a folder", reader) << reader << "folder" << "not a regular file";
    }
}

void UnicodeFileChecksTest::readersRefuse()
{
    QFETCH(QString, reader);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString path = input(kind);
    const AddressSpaceLimit limit(rlim_t(1) << 30);
    QString error;
    bool read = false;
    if (reader == QLatin1String("whole file")) {
        QByteArray bytes;
        error = readWholeFile(path, &bytes);
        read = error.isEmpty();
        QVERIFY(bytes.isEmpty());
    } else if (reader == QLatin1String("glyph map")) {
        read = GlyphMap::readFile(path, &error).has_value();
    } else if (reader == QLatin1String("Glyph Map...")) {
        read = unicode::installUserGlyphMap(path, &error).has_value();
        QVERIFY(!QFileInfo::exists(unicode::userGlyphMapPath()));
    } else {
        const std::optional<GlyphMap> map = GlyphMap::fromBytes(sampleMap, QStringLiteral("map"), &error);
        QVERIFY(map);
        RichTextBox box;
        qint64 kept = 0;
        read = loadUnicodeFile(box, path, *map, QStringLiteral("Manjari"), &kept, &error);
        QVERIFY(box.Text().isEmpty());
    }
    QVERIFY(!read);
    QVERIFY2(error.contains(reason), qPrintable(error));
}

// The checks refuse only what no reader should take.
void UnicodeFileChecksTest::goodFilesStillRead()
{
    const QString mapPath = dir_.filePath(QStringLiteral("good.map"));
    writeFileBytes(mapPath, sampleMap);
    QString error;
    QVERIFY2(GlyphMap::readFile(mapPath, &error), qPrintable(error));
    QVERIFY2(unicode::installUserGlyphMap(mapPath, &error), qPrintable(error));
    QCOMPARE(readFileBytes(unicode::userGlyphMapPath()), sampleMap);
    QByteArray bytes;
    QCOMPARE(readWholeFile(mapPath, &bytes), QString());
    QCOMPARE(bytes, sampleMap);
    const QString empty = dir_.filePath(QStringLiteral("empty"));
    writeFileBytes(empty, QByteArray());
    QCOMPARE(readWholeFile(empty, &bytes), QString());
    QVERIFY(bytes.isEmpty());
    // One byte over the limit is refused; at the limit it is read.
    QCOMPARE(readWholeFile(mapPath, &bytes, sampleMap.size()), QString());
    QVERIFY(readWholeFile(mapPath, &bytes, sampleMap.size() - 1).contains(QStringLiteral("too large")));
    QFile::remove(unicode::userGlyphMapPath());
}

void UnicodeFileChecksTest::converterRefuses_data()
{
    QTest::addColumn<QString>("role"); // what the odd file is given as
    QTest::addColumn<QString>("kind");
    for (const char *role : {"--from-unicode input", "--glyph-map"}) {
        QTest::addRow("%s, a pipe", role) << role << "fifo";
        QTest::addRow("%s, /dev/zero", role) << role << "zero";
        QTest::addRow("%s, 300 MB", role) << role << "oversize";
    }
}

// The real program, under an address-space limit of 4 GB, so that a reader
// that read /dev/zero would end instead of eating the machine.
void UnicodeFileChecksTest::converterRefuses()
{
    QFETCH(QString, role);
    QFETCH(QString, kind);
    const QString mapPath = dir_.filePath(QStringLiteral("good.map"));
    writeFileBytes(mapPath, sampleMap);
    const QString text = dir_.filePath(QStringLiteral("text.txt"));
    writeFileBytes(text, "\xe0\xb4\x95\n");
    const bool oddInput = role == QLatin1String("--from-unicode input");
    const QString odd = input(kind);
    QTemporaryDir out;
    const QStringList arguments{QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--from-unicode"),
                                QStringLiteral("--glyph-map"), oddInput ? mapPath : odd,
                                QStringLiteral("--outdir"), out.path(), oddInput ? odd : text};
    QStringList quoted;
    for (const QString &argument : arguments)
        quoted << QLatin1Char('\'') + argument + QLatin1Char('\'');
    const QString script = QStringLiteral("ulimit -v 4000000; exec '%1' %2").arg(tulivoBinary(), quoted.join(' '));
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    QVERIFY(process.waitForStarted());
    const bool ended = process.waitForFinished(120000);
    if (!ended) {
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "the converter hung");
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == 1, err.constData());
    QVERIFY2(err.contains(QFile::encodeName(odd)), err.constData());
    QVERIFY2(err.contains("not a regular file") || err.contains("too large"), err.constData());
    QVERIFY(QDir(out.path()).isEmpty());
}

QTEST_MAIN(UnicodeFileChecksTest)
#include "test_unicode_file_checks.moc"
