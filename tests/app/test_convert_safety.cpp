// The converter never costs the user a file: it writes over no input, takes
// "--" as the end of its options, waits for no pipe and says why a full
// disk stopped it. Run as the real binary.
#include "ConvertCommand.h"
#include "HeadlessRun.h"
#include "SmallDisk.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray fixtureRtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\pard\\f0\\fs24 Hello\\par}";

using Run = HeadlessRun;

Run runTulivo(const QStringList &arguments, const QString &workingDir = QString(), int waitMs = 60000)
{
    return runHeadless(arguments, workingDir, waitMs);
}

QStringList unicodeArguments(bool unicode)
{
    if (!unicode)
        return {};
    return {QStringLiteral("--unicode"), QStringLiteral("--glyph-map"),
            sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map")};
}

} // namespace

class TestConvertSafety : public QObject
{
    Q_OBJECT

private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void cleanup() { QDir(dir_.path()).removeRecursively(); QDir().mkpath(dir_.path()); }

    // Each case names an input whose output would be the input itself; a
    // second, harmless input is converted all the same.
    void neverWritesOverAnInput_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QString>("outdir"); // "" none, "." the input's folder, "link" a link to it
        QTest::newRow("rtf beside") << "rtf" << "letter.rtf" << "";
        QTest::newRow("rtf, outdir the input's folder") << "rtf" << "letter.rtf" << ".";
        QTest::newRow("rtf, outdir a link to that folder") << "rtf" << "letter.rtf" << "link";
        QTest::newRow("txt beside") << "txt" << "notes.txt" << "";
        QTest::newRow("txt, outdir the input's folder") << "txt" << "notes.txt" << ".";
        QTest::newRow("pdf beside") << "pdf" << "paper.pdf" << "";
        QTest::newRow("pdf, outdir the input's folder") << "pdf" << "paper.pdf" << ".";
    }
    void neverWritesOverAnInput()
    {
        QFETCH(QString, format);
        QFETCH(QString, inputName);
        QFETCH(QString, outdir);
        const QString input = dir_.filePath(inputName);
        writeFileBytes(input, fixtureRtf);
        const QString other = dir_.filePath(QStringLiteral("other.TLO"));
        writeFileBytes(other, fixtureRtf);
        QStringList arguments{QStringLiteral("--convert-to"), format};
        if (outdir == QLatin1String("."))
            arguments << QStringLiteral("--outdir") << dir_.path();
        if (outdir == QLatin1String("link")) {
            const QString link = linkDir_.filePath(QStringLiteral("there"));
            QFile::remove(link);
            QVERIFY(QFile::link(dir_.path(), link));
            arguments << QStringLiteral("--outdir") << link;
        }
        const Run run = runTulivo(arguments << input << other);
        QCOMPARE(run.status, 1);
        QCOMPARE(readFileBytes(input), fixtureRtf);
        QVERIFY2(run.err.contains(inputName.toUtf8()) && run.err.contains("input file"), run.err.constData());
        QCOMPARE(run.err.trimmed().count('\n'), 0); // one line: the other file was converted
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("other.") + format)));
    }

    // Another input of the same run, or a hard link to the input, is as much
    // the user's file as the input itself.
    void neverWritesOverAnotherInputOrALink()
    {
        const QString first = dir_.filePath(QStringLiteral("a.TLO"));
        const QString second = dir_.filePath(QStringLiteral("a.rtf"));
        writeFileBytes(first, "{\\rtf1 first}");
        writeFileBytes(second, "{\\rtf1 second}");
        Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), first, second});
        QCOMPARE(run.status, 1);
        QCOMPARE(readFileBytes(second), QByteArray("{\\rtf1 second}"));

        const QString original = dir_.filePath(QStringLiteral("b.TLO"));
        writeFileBytes(original, "{\\rtf1 linked}");
        const QString hardLink = dir_.filePath(QStringLiteral("out/b.rtf"));
        QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("out"))));
        QCOMPARE(::link(QFile::encodeName(original).constData(), QFile::encodeName(hardLink).constData()), 0);
        run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"),
                         dir_.filePath(QStringLiteral("out")), hardLink});
        QCOMPARE(run.status, 1);
        QCOMPARE(readFileBytes(original), QByteArray("{\\rtf1 linked}"));
    }

    void doubleDashEndsTheOptions()
    {
        QVERIFY(!isConvertInvocation({QStringLiteral("--"), QStringLiteral("--help")}));
        QVERIFY(!isConvertInvocation({QStringLiteral("--"), QStringLiteral("--convert-to"), QStringLiteral("txt")}));
        QVERIFY(isConvertInvocation({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--")}));

        // Files named like options, given after "--", are converted.
        writeFileBytes(dir_.filePath(QStringLiteral("--help")), fixtureRtf);
        writeFileBytes(dir_.filePath(QStringLiteral("--outdir=x")), fixtureRtf);
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--"),
                                   QStringLiteral("--help"), QStringLiteral("--outdir=x")},
                                  dir_.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray());
        QCOMPARE(readFileBytes(dir_.filePath(QStringLiteral("--help.txt"))), QByteArray("Hello"));
        QCOMPARE(readFileBytes(dir_.filePath(QStringLiteral("--outdir=x.txt"))), QByteArray("Hello"));
    }

    // A pipe nobody writes to is no document: refused at once, never waited on.
    void pipeIsRefusedWithoutWaiting()
    {
        const QString fifo = dir_.filePath(QStringLiteral("pipe.TLO"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString other = dir_.filePath(QStringLiteral("other.TLO"));
        writeFileBytes(other, fixtureRtf);
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), fifo, other}, QString(), 20000);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("pipe.TLO") && run.err.contains("Cannot read"), run.err.constData());
        QCOMPARE(readFileBytes(dir_.filePath(QStringLiteral("other.txt"))), QByteArray("Hello"));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("pipe.txt"))));
    }

    // A file larger than any document is refused before a byte is read; a
    // sparse file of that size takes no room on the disk.
    void oversizedFileIsRefused()
    {
        const QString huge = dir_.filePath(QStringLiteral("huge.TLO"));
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(3) << 30));
        file.close();
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), huge}, QString(), 20000);
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("huge.TLO") && run.err.contains("too large"), run.err.constData());
    }

    // Under an address-space limit a large document runs out of memory
    // part-way: it fails as an unreadable file does, and the next file is
    // converted. (Plain text is written straight from the file, in memory
    // that does not grow with it, so this goes through a document.)
    void outOfMemoryFailsLikeAFailedRead()
    {
        const QString big = dir_.filePath(QStringLiteral("big.TLO"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(200) << 20)); // within the size limit, beyond the memory given
        file.close();
        const QString small = dir_.filePath(QStringLiteral("small.TLO"));
        writeFileBytes(small, fixtureRtf);
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        shell.setProcessEnvironment(env);
        shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -v 700000 && exec \"$0\" \"$@\""),
                                             tulivoBinary(), QStringLiteral("--convert-to"), QStringLiteral("rtf"), big, small});
        QVERIFY(shell.waitForFinished(60000));
        const QByteArray err = shell.readAllStandardError();
        QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shell.exitCode(), 1);
        QVERIFY2(err.contains("big.TLO") && err.contains("not enough memory"), err.constData());
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("small.rtf"))));
    }

    // Out of memory part-way through a PDF (injected at its third page):
    // a clear line, exit status 1, no PDF and no scratch file left, the old
    // file kept; the next file is converted.
    void outOfMemoryWhilePrintingLeavesNothing_data()
    {
        QTest::addColumn<bool>("unicode"); // printed through the shaping PDF writer
        QTest::newRow("pdf") << false;
        QTest::newRow("pdf --unicode") << true;
    }
    void outOfMemoryWhilePrintingLeavesNothing()
    {
        QFETCH(bool, unicode);
        const QString input = dir_.filePath(QStringLiteral("long.TLO"));
        QByteArray body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
        for (int i = 0; i < 600; ++i)
            body += "Paragraph " + QByteArray::number(i) + " of a long document.\\par ";
        writeFileBytes(input, body + "}");
        const QString small = dir_.filePath(QStringLiteral("small.TLO"));
        writeFileBytes(small, fixtureRtf);
        const QString out = dir_.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        writeFileBytes(QDir(out).filePath(QStringLiteral("long.pdf")), "the old file");
        const HeadlessRun run = runHeadless(QStringList{QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out}
                                                + unicodeArguments(unicode) + QStringList{input, small},
                                            QString(), 120000, {{QStringLiteral("TULIVO_TEST_PRINT_OUT_OF_MEMORY_AT_PAGE"), QStringLiteral("3")}});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("long.TLO") && run.err.contains("not enough memory"), run.err.constData());
        QCOMPARE(readFileBytes(QDir(out).filePath(QStringLiteral("long.pdf"))), QByteArray("the old file"));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("long.pdf"), QStringLiteral("small.pdf")}));
    }

    // Under a tight address-space limit an 8 MB document is printed whole,
    // or refused with a clear line and nothing written, never cut short by
    // Qt's own allocations failing part-way (a signal, or a PDF without
    // its end). The PDF's last page ends with the document's last paragraph.
    void tightMemoryLimitPrintsWholeOrRefuses_data()
    {
        QTest::addColumn<int>("limitKilobytes");
        QTest::newRow("190,000 KB") << 190000;
        QTest::newRow("200,000 KB") << 200000;
    }
    void tightMemoryLimitPrintsWholeOrRefuses()
    {
        QFETCH(int, limitKilobytes);
        const QString input = dir_.filePath(QStringLiteral("eight.TLO"));
        QByteArray body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
        const QByteArray words = QByteArray(" of a long document, written to fill its lines.").repeated(6);
        int paragraphs = 0;
        while (body.size() < 8 * 1000 * 1000)
            body += "Paragraph" + QByteArray::number(++paragraphs) + words + "\\par ";
        body += "Closing" + QByteArray::number(paragraphs) + " paragraph.}";
        writeFileBytes(input, body);
        const QString out = dir_.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        shell.setProcessEnvironment(env);
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("ulimit -v %1 && exec \"$0\" \"$@\"").arg(limitKilobytes), tulivoBinary(),
                     QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), out, input});
        QVERIFY(shell.waitForFinished(480000));
        const QByteArray err = shell.readAllStandardError();
        QVERIFY2(shell.exitStatus() == QProcess::NormalExit, err.constData());
        const QString pdf = QDir(out).filePath(QStringLiteral("eight.pdf"));
        if (shell.exitCode() != 0) {
            QCOMPARE(shell.exitCode(), 1);
            QVERIFY2(err.contains("eight.TLO") && err.contains("not enough memory"), err.constData());
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            qInfo("refused: %s", err.trimmed().constData());
            return;
        }
        QVERIFY2(err.isEmpty(), err.constData());
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({QStringLiteral("eight.pdf")}));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(120000));
        const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(QString::fromLatin1(info.readAllStandardOutput()));
        QVERIFY(pages.hasMatch());
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), pages.captured(1), QStringLiteral("-l"), pages.captured(1),
                                                 pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(120000));
        const QString lastPage = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(lastPage.endsWith(QStringLiteral("Closing%1 paragraph.").arg(paragraphs)), qPrintable(lastPage.right(200)));
        qInfo("printed whole: %s pages", qPrintable(pages.captured(1)));
    }

    // Every file the converter writes is readable as the umask says, as a
    // file a shell or the .TLO save creates: 0666 less the umask.
    void outputsFollowTheUmask_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("unicode");
        QTest::addColumn<int>("umask");
        for (const char *format : {"txt", "rtf", "pdf", "odt"}) {
            for (const bool unicode : {false, true}) {
                for (const int mask : {022, 027, 002}) {
                    QTest::newRow(qPrintable(QStringLiteral("%1%2, umask %3")
                                                 .arg(QLatin1String(format), unicode ? QStringLiteral(" --unicode") : QString())
                                                 .arg(mask, 3, 8, QLatin1Char('0'))))
                        << QString::fromLatin1(format) << unicode << mask;
                }
            }
        }
    }
    void outputsFollowTheUmask()
    {
        QFETCH(QString, format);
        QFETCH(bool, unicode);
        QFETCH(int, umask);
        const QString input = dir_.filePath(QStringLiteral("letter.TLO"));
        writeFileBytes(input, fixtureRtf);
        const QString out = dir_.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QStringList arguments{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), out};
        if (unicode)
            arguments << QStringLiteral("--unicode") << QStringLiteral("--glyph-map")
                      << sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map");
        arguments << input;
        const mode_t before = ::umask(mode_t(umask));
        const Run run = runTulivo(arguments);
        ::umask(before);
        QVERIFY2(run.status == 0, run.err.constData());
        struct stat info;
        QCOMPARE(::stat(QFile::encodeName(QDir(out).filePath(QStringLiteral("letter.") + format)).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0666 & ~umask);
    }

    // A full disk says so, and the file the output would replace stays whole.
    // Room for part of a write is the case Qt has no words for.
    void fullDiskSaysSoAndKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("room");
        QTest::addColumn<bool>("unicode");
        for (const char *format : {"txt", "rtf", "pdf", "odt"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, no room").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << 0 << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, room for a part").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << 8192 << false;
        }
        // The Unicode PDF has a writer of its own.
        QTest::newRow("pdf --unicode, no room") << QStringLiteral("pdf") << 0 << true;
        QTest::newRow("pdf --unicode, room for a part") << QStringLiteral("pdf") << 8192 << true;
    }
    void fullDiskSaysSoAndKeepsTheOldFile()
    {
        QFETCH(QString, format);
        QFETCH(int, room);
        QFETCH(bool, unicode);
        SmallDisk disk(256);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString input = dir_.filePath(QStringLiteral("big.TLO"));
        QByteArray body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
        for (int i = 0; i < 4000; ++i)
            body += "Paragraph " + QByteArray::number(i) + " of a long document.\\par ";
        writeFileBytes(input, body + "}");
        const QString old = disk.filePath(QStringLiteral("big.") + format);
        writeFileBytes(old, "the old file");
        disk.fill(room);
        const Run run = runTulivo(QStringList{QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), disk.path()}
                                  + unicodeArguments(unicode) + QStringList{input});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains("No space left on device") || run.err.contains("disk is full"), run.err.constData());
        QVERIFY2(!run.err.contains("Unknown error"), run.err.constData());
        QCOMPARE(readFileBytes(old), QByteArray("the old file"));
    }

private:
    QTemporaryDir dir_;
    QTemporaryDir linkDir_;
};

QTEST_MAIN(TestConvertSafety)
#include "test_convert_safety.moc"
