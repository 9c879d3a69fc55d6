// `--convert-to rtf` writes a document of formatted paragraphs straight
// from the file. It must write the very bytes that a document window's save
// of the same file writes, leave every other document to the window's own
// open and save, and never leave a half-written target.
#include "RichTextBox.h"
#include "RtfConversion.h"
#include "RtfReader.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Paragraphs of text in every property a run or paragraph can have, with
// what a document turns into paragraph breaks (CR, LF, CR LF, U+2029 and
// the frame marks) inside runs, and empty paragraphs in other formats.
QByteArray formattedDocument(int pieces)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}"
                     "{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\fnil\\cpg1253 Greek;}{\\f3\\fnil OMBRITA ;}}"
                     "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}"
                     "\\paperw11906\\paperh16838\\margl1000\\landscape\\viewkind4\\uc1\\pard\\f0\\fs32 ";
    const QByteArray texts[] = {
        "\\'e1\\'a7abc ",
        "{\\f1 \\'c0\\'e1 \\u1087?}",
        "{\\f2 \\'e1\\'e2 }",
        "{\\f3 \\'0d\\'0a\\'0d \\'ff}",
        "\\u8232?\\u8233?\\u-560?\\u-559?\\u65532?x",
        "{\\f1 a\\'0d{\\b\\'0a}b}",
        "{\\uc2\\u-10179??\\u-8704??}",
        "\\b bold\\b0 \\i it\\i0 \\ul u\\uldb d\\ulw w\\ulwave v\\ulnone ",
        "\\strike s\\striked1 d\\strike0 \\super 2\\sub 3\\nosupersub ",
        "\\cf1 red\\highlight2 on green\\cf0\\highlight0 ",
        "\\fs20 small\\fs48 large\\fs32 ",
        "\\page x\\line y\\tab z",
        "{\\*\\unknown skipped}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}",
        "\\pard\\qc\\li720\\fi-360\\sb120\\sa240\\sl360\\slmult1\\tqr\\tx2000\\tx4000 centred",
        "\\pard\\qj\\ri500\\sl-300\\pagebb\\s3 styled",
        "\\pard ",
        "\\par\\par ",
        "\\plain \\'e1\\'b2",
        "\\deff1 \\'e1\\deff0 ",
    };
    for (int i = 0; i < pieces; ++i) {
        rtf += texts[size_t(i) % std::size(texts)];
        if (i % 3 == 0)
            rtf += "\\par ";
        if (i % 11 == 0)
            rtf += "{\\b\\par}";
    }
    return rtf + "\\par}";
}

// Large enough to be read on two threads.
QByteArray largeDocument()
{
    QByteArray rtf = formattedDocument(200);
    rtf.chop(1);
    while (rtf.size() < 2 * rtf::kTwoThreadsFrom)
        rtf += formattedDocument(200).mid(400).chopped(1);
    return rtf + '}';
}

// More formats than the reader keeps numbered at once.
QByteArray manyFormats()
{
    QByteArray rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int i = 1; i <= 6000; ++i)
        rtf += "\\fs" + QByteArray::number(2 + i % 3000) + (i > 3000 ? "\\b " : "\\b0 ") + "x";
    return rtf + '}';
}

// What a document window's save of `path` writes, or why it could not.
QByteArray savedByTheWindow(const QString &path, const QString &target)
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    QString error;
    if (!box.LoadFile(path, &error))
        return "(unreadable) " + error.toUtf8();
    if (!box.SaveFile(target, &error))
        return "(unsaved) " + error.toUtf8();
    return readFileBytes(target);
}

RtfConversionResult convert(const QString &path, const QString &target, QString *error)
{
    RichTextBox box; // only for the fonts of a new window
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    return convertToRtf(path, target, box.document()->defaultFont(), box.baseCharFormat(), error);
}

} // namespace

class RtfConversionTest : public QObject
{
    Q_OBJECT
private slots:
    void sameBytesAsTheWindowsSave_data();
    void sameBytesAsTheWindowsSave();
    void everyFileIsWrittenAsTheWindowSavesIt_data();
    void everyFileIsWrittenAsTheWindowSavesIt();
    void otherDocumentsGoThroughTheWindow_data();
    void otherDocumentsGoThroughTheWindow();
    void aFailedWriteKeepsTheTarget();
    void aFailedWriteFailsTheConversion();

private:
    QTemporaryDir dir_;
};

void RtfConversionTest::sameBytesAsTheWindowsSave_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("formatted paragraphs") << formattedDocument(400);
    QTest::newRow("read on two threads") << largeDocument();
    QTest::newRow("more formats than are numbered at once") << manyFormats();
    QTest::newRow("no font table") << QByteArray("{\\rtf1 \\'e1 text\\par\\b more\\par}");
    QTest::newRow("lead before the rtf") << QByteArray("\xEF\xBB\xBF \r\n\t{\\rtf1 lead\\par}");
    QTest::newRow("empty") << QByteArray("{\\rtf1}");
    QTest::newRow("one empty paragraph") << QByteArray("{\\rtf1\\par}");
    QTest::newRow("one empty paragraph with a format") << QByteArray("{\\rtf1\\pard\\qc\\b\\par}");
    QTest::newRow("empty paragraphs only") << QByteArray("{\\rtf1\\par\\par\\page\\par}");
    QTest::newRow("empty paragraphs first") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Ombrita;}}"
                                                          "\\par{\\f1\\par}\\pard\\qr\\par x}");
    QTest::newRow("page without sizes") << QByteArray("{\\rtf1\\landscape x\\par}");
    QTest::newRow("text after the last paragraph") << QByteArray("{\\rtf1 a\\par b}");
    QTest::newRow("unbalanced and trailing text") << QByteArray("{\\rtf1 a}b{c}d junk");
    QTest::newRow("CR LF within a run and across runs")
        << QByteArray("{\\rtf1 a\\'0d\\'0ab\\'0d{\\b\\'0a}c\\u13?\\u10?d\\u-560?\\u-559?\\u8233?e}");
}

// Each case goes straight from the file (the path under test), and gives
// the window's bytes.
void RtfConversionTest::sameBytesAsTheWindowsSave()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("input.TLO"));
    writeFileBytes(path, bytes);
    const QByteArray expected = savedByTheWindow(path, dir_.filePath(QStringLiteral("window.rtf")));
    const QString target = dir_.filePath(QStringLiteral("input.rtf"));
    QString error;
    QCOMPARE(convert(path, target, &error), RtfConversionResult::Written);
    const QByteArray written = readFileBytes(target);
    if (written != expected)
        QFAIL(qPrintable(byteDifference(written, expected)));
}

void RtfConversionTest::everyFileIsWrittenAsTheWindowSavesIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QStringList skipped = {QStringLiteral(".md"), QStringLiteral("LICENSE"), QStringLiteral(".txt")};
    QList<InputFile> files = inputFilesUnder(corpusDir(), QStringLiteral("corpus/"), skipped);
    files += inputFilesUnder(sourceDir() + QStringLiteral("/tests/data"), QStringLiteral("data/"), skipped);
    files += inputFilesUnder(sourceDir() + QStringLiteral("/fuzz/regressions"), QStringLiteral("regression/"), skipped);
    files += inputFilesUnder(sourceDir() + QStringLiteral("/fuzz/corpus"), QStringLiteral("fuzz seed/"), skipped);
    for (const InputFile &file : files)
        QTest::newRow(qPrintable(file.name)) << file.bytes;
}

// Whichever way each file goes, nothing differs from the window's save; a
// file that needs the document is left to it untouched.
void RtfConversionTest::everyFileIsWrittenAsTheWindowSavesIt()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("input.TLO"));
    writeFileBytes(path, bytes);
    const QString target = dir_.filePath(QStringLiteral("input.rtf"));
    QFile::remove(target);
    QString error;
    const RtfConversionResult result = convert(path, target, &error);
    QVERIFY(result != RtfConversionResult::WriteFailed);
    if (result == RtfConversionResult::NeedsDocument) {
        QVERIFY(!QFile::exists(target));
        return;
    }
    QCOMPARE(readFileBytes(target), savedByTheWindow(path, dir_.filePath(QStringLiteral("window.rtf"))));
}

void RtfConversionTest::otherDocumentsGoThroughTheWindow_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("table") << QByteArray("{\\rtf1 a\\par\\trowd\\cellx1000 b\\cell\\row c\\par}");
    QTest::newRow("picture") << rtfWithPictureAndHiddenText();
    QTest::newRow("hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\par}");
    QTest::newRow("list") << QByteArray("{\\rtf1{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23"
                                        "{\\leveltext\\'01\\u8226 ?;}}\\listid1}}{\\*\\listoverridetable"
                                        "{\\listoverride\\listid1\\ls1}}\\pard\\ls1 item\\par}");
    QTest::newRow("footnote") << QByteArray("{\\rtf1 a\\chftn{\\footnote\\pard\\chftn note}b\\par}");
    QTest::newRow("header") << QByteArray("{\\rtf1{\\header top}a\\par}");
    QTest::newRow("style sheet") << QByteArray("{\\rtf1{\\stylesheet{\\s0 Normal;}}a\\par}");
    QTest::newRow("table first, read on two threads")
        << "{\\rtf1\\trowd\\cellx1000 b\\cell\\row " + largeDocument().mid(6);
    QTest::newRow("table after text read on two threads")
        << largeDocument().chopped(1) + "\\trowd\\cellx1000 b\\cell\\row}";
    QTest::newRow("plain bytes") << QByteArray("line one\r\nline two");
    QTest::newRow("empty file") << QByteArray();
}

// Nothing is written for what the document alone holds whole; the window's
// own open and save then write it, as before.
void RtfConversionTest::otherDocumentsGoThroughTheWindow()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("other.TLO"));
    writeFileBytes(path, bytes);
    const QString target = dir_.filePath(QStringLiteral("other.rtf"));
    writeFileBytes(target, "the old file");
    QString error;
    QCOMPARE(convert(path, target, &error), RtfConversionResult::NeedsDocument);
    QCOMPARE(readFileBytes(target), QByteArray("the old file"));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("other.rtf*")}, QDir::Files | QDir::Hidden).size(), 1);
}

// A disk that fills up part-way through the text: the failure is reported
// in the window's words and the old file stays, with no scratch file beside it.
void RtfConversionTest::aFailedWriteKeepsTheTarget()
{
    const QString path = dir_.filePath(QStringLiteral("large.TLO"));
    const QString target = dir_.filePath(QStringLiteral("large.rtf"));
    writeFileBytes(path, largeDocument());
    writeFileBytes(target, "the old file");
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        QCOMPARE(convert(path, target, &error), RtfConversionResult::WriteFailed);
    }
    QVERIFY2(error.startsWith(QStringLiteral("Cannot save \"%1\": ").arg(QDir::toNativeSeparators(target))),
             qPrintable(error));
    QCOMPARE(readFileBytes(target), QByteArray("the old file"));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("large.rtf*")}, QDir::Files | QDir::Hidden).size(), 1);
}

// The same through the program: exit status 1, the target untouched, and
// the next file still converted.
void RtfConversionTest::aFailedWriteFailsTheConversion()
{
    const QString path = dir_.filePath(QStringLiteral("large.TLO"));
    const QString small = dir_.filePath(QStringLiteral("small.TLO"));
    const QString out = dir_.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QByteArray large = largeDocument();
    writeFileBytes(path, large);
    writeFileBytes(small, "{\\rtf1 small\\par}");
    writeFileBytes(QDir(out).filePath(QStringLiteral("large.rtf")), "the old file");
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    shell.setProcessEnvironment(env);
    // ulimit -f counts blocks of 1024 bytes: room for part of the large
    // file. The signal it sends is ignored, so a write just comes up short.
    shell.start(QStringLiteral("bash"),
                {QStringLiteral("-c"),
                 QStringLiteral("trap '' XFSZ && ulimit -f %1 && exec \"$0\" \"$@\"").arg(large.size() / 2048),
                 tulivoBinary(), QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--outdir"), out,
                 path, small});
    QVERIFY(shell.waitForFinished(60000));
    const QByteArray err = shell.readAllStandardError();
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shell.exitCode(), 1);
    QVERIFY2(err.contains("large.TLO") && err.contains("cannot write"), err.constData());
    QCOMPARE(readFileBytes(QDir(out).filePath(QStringLiteral("large.rtf"))), QByteArray("the old file"));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("large.rtf"), QStringLiteral("small.rtf")}));
}

QTEST_MAIN(RtfConversionTest)
#include "test_rtf_conversion.moc"
