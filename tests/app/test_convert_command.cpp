// The headless converter, run as the real binary with no display at all.
#include "RichTextBox.h"
#include "HeadlessRun.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A small document in a font every system has, so a PDF's text can be read back.
const char fixtureRtf[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
    "\\pard\\f0\\fs24 Hello\\par\\b World\\b0  \\'e0}";

// The second space after \b0 is text, since the first only ends the control word. \'e0 is the ANSI
// byte E0, which becomes U+00E0 and so the two bytes C3 A0 in UTF-8. No newline follows the last
// paragraph.
QByteArray fixtureText() { return QString(QStringLiteral("Hello\nWorld ") + QChar(0xE0)).toUtf8(); }

using Run = HeadlessRun;

Run runTulivo(const QStringList &arguments) { return runHeadless(arguments); }

// A file that cannot be opened reads as empty, so a missing output fails the comparison with the
// expected text.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns only from this helper: the test is marked as failed, but its
// caller runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// Each test starts from a folder holding only letter.one.TLO, runs the converter on it or on files
// of its own, then checks the exit status, the error lines and the files made. Status 0 is success
// and 2 is wrong usage; for a file that fails, the tests ask only for a status above 0 and one
// error line naming the input.
class TestConvertCommand : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // output of another.
    void init()
    {
        QVERIFY(dir_.isValid());
        input_ = dir_.filePath(QStringLiteral("letter.one.TLO"));
        writeFile(input_, fixtureRtf);
    }
    // dir_ lives as long as the test object, so its folder is emptied by removing it and making it
    // again under the same path.
    void cleanup() { QDir(dir_.path()).removeRecursively(); QDir().mkpath(dir_.path()); }

    void convertsBesideTheInput_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("txt") << "txt";
        QTest::newRow("rtf") << "rtf";
        QTest::newRow("pdf") << "pdf";
    }
    void convertsBesideTheInput()
    {
        QFETCH(QString, format);
        const Run run = runTulivo({QStringLiteral("--convert-to"), format, input_});
        // Standard error is compared before the status, so that a failed conversion shows its
        // message in the test log.
        QCOMPARE(run.err, QByteArray());
        QCOMPARE(run.status, 0);
        // The complete base name is kept: only the last extension is replaced.
        const QString output = dir_.filePath(QStringLiteral("letter.one.") + format);
        const QByteArray bytes = readAll(output);
        if (format == QLatin1String("txt"))
            QCOMPARE(bytes, fixtureText());
        else if (format == QLatin1String("rtf"))
            checkRtf(output, bytes);
        else
            checkPdf(output, bytes);
    }

    // None of the three nested folders exists yet, so the converter has to make the whole chain.
    // The last check shows that no second copy lands beside the input.
    void outdirTakesTheOutput()
    {
        const QString outDir = dir_.filePath(QStringLiteral("made/on/demand"));
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"),
                                   QStringLiteral("--outdir"), outDir, input_});
        QCOMPARE(run.status, 0);
        QCOMPARE(readAll(outDir + QStringLiteral("/letter.one.txt")), fixtureText());
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("letter.one.txt"))));
    }

    // Hidden text and pictures are no text of the page: they stand in the
    // document as object characters, which a text file must not carry.
    void textLeavesOutHiddenTextAndPictures()
    {
        const QString input = dir_.filePath(QStringLiteral("objects.TLO"));
        writeFile(input, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 seen{\\v unseen} "
                         "{\\pict\\pngblip\\picwgoal90\\pichgoal60 00} too\\par}");
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), input});
        QCOMPARE(run.status, 0);
        // The two spaces are the one after the hidden group and the one before "too"; the hidden
        // word and the picture between them leave nothing, and the final \par adds no newline.
        QCOMPARE(readAll(dir_.filePath(QStringLiteral("objects.txt"))), QByteArray("seen  too"));
    }

    void unreadableFileIsReportedAndTheOthersConverted()
    {
        const QString second = dir_.filePath(QStringLiteral("second.TLO"));
        writeFile(second, fixtureRtf);
        const QString missing = dir_.filePath(QStringLiteral("missing.TLO"));
        // The missing file stands between two good ones, so second.txt shows that the run goes on
        // after a failure.
        const Run run = runTulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), input_, missing, second});
        QVERIFY(run.status > 0);
        const QList<QByteArray> lines = run.errLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("missing.TLO"), lines.first().constData());
        QCOMPARE(readAll(dir_.filePath(QStringLiteral("letter.one.txt"))), fixtureText());
        QCOMPARE(readAll(dir_.filePath(QStringLiteral("second.txt"))), fixtureText());
    }

    void unwritableOutputIsReported_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("viaOutdir");
        // Three formats with two obstacles each give six rows.
        for (const char *format : {"txt", "rtf", "pdf"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 onto a directory").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 into an impossible outdir").arg(QLatin1String(format))))
                << QString::fromLatin1(format) << true;
        }
    }
    void unwritableOutputIsReported()
    {
        QFETCH(QString, format);
        QFETCH(bool, viaOutdir);
        QStringList arguments{QStringLiteral("--convert-to"), format};
        if (viaOutdir) {
            // A directory below a plain file can never be made, not even by root.
            arguments << QStringLiteral("--outdir") << input_ + QStringLiteral("/out");
        } else {
            // A directory that already has the output's name, such as letter.one.txt, keeps a file
            // from being written there.
            QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("letter.one.") + format)));
        }
        const Run run = runTulivo(arguments << input_);
        QVERIFY(run.status > 0);
        const QList<QByteArray> lines = run.errLines();
        QCOMPARE(lines.size(), 1);
        // The line must name the input, though it is the output that failed.
        QVERIFY2(lines.first().contains("letter.one.TLO"), lines.first().constData());
    }

    void helpGoesToStdout()
    {
        const Run run = runTulivo({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        QVERIFY2(run.out.contains("--convert-to txt|rtf|pdf|odt [--outdir DIR] FILE..."), run.out.constData());
        QCOMPARE(run.err, QByteArray());
    }

    void wrongUsageShowsUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no files") << QStringList{QStringLiteral("--convert-to"), QStringLiteral("txt")};
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--convert-to"), QStringLiteral("doc"), QStringLiteral("a.TLO")};
        QTest::newRow("format missing") << QStringList{QStringLiteral("--convert-to")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--fast"), QStringLiteral("a.TLO")};
        // --outdir is the last word here, so it has no value, although a file was given before it.
        QTest::newRow("outdir missing") << QStringList{QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("a.TLO"), QStringLiteral("--outdir")};
    }
    void wrongUsageShowsUsage()
    {
        QFETCH(QStringList, arguments);
        const Run run = runTulivo(arguments);
        // The test makes no a.TLO; status 2 with the usage text shows that the arguments were
        // refused, not the file.
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains("Usage: tulivo --convert-to"), run.err.constData());
        QCOMPARE(run.out, QByteArray());
    }

private:
    // The output is loaded again and compared as text, so the converter may lay out its RTF
    // differently from the fixture as long as the text survives, the accented letter included.
    void checkRtf(const QString &output, const QByteArray &bytes)
    {
        QVERIFY2(bytes.startsWith("{\\rtf"), bytes.left(40).constData());
        RichTextBox box;
        QString error;
        QVERIFY2(box.LoadFile(output, &error), qPrintable(error));
        QCOMPARE(box.Text().toUtf8(), fixtureText());
    }

    void checkPdf(const QString &output, const QByteArray &bytes)
    {
        QVERIFY2(bytes.startsWith("%PDF"), bytes.left(40).constData());
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // Without pdftotext on the machine only the %PDF header is checked, and the test still
        // passes.
        if (pdftotext.isEmpty())
            return;
        QProcess process;
        // The "-" sends the extracted text to standard output instead of a file.
        process.start(pdftotext, {output, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(60000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        // Only the two words are looked for, since spacing and line breaks in extracted text
        // depend on the page layout.
        QVERIFY2(text.contains(QLatin1String("Hello")) && text.contains(QLatin1String("World")), qPrintable(text));
    }

    QTemporaryDir dir_;
    // The full path of letter.one.TLO, set and written anew by init.
    QString input_;
};

// The application object made here is needed by the RichTextBox in checkRtf; the converter itself
// runs as a separate process.
QTEST_MAIN(TestConvertCommand)
#include "test_convert_command.moc"
