// The converter's Unicode options through the real binary: glyph-font runs
// to Unicode as text, RTF and PDF, Unicode Malayalam into the program's own
// RTF, what happens without a map or with a broken one, and LibreOffice
// reading the exported RTF.
#include "RichTextBox.h"
#include "HeadlessRun.h"
#include "TestSupport.h"
#include "UnicodePdf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QUrl>
#include <QtTest>

namespace {

using Run = HeadlessRun;

QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }

QString u8(const char *text) { return QString::fromUtf8(text); }

// A glyph-font document: "കേരളം" (EkrLM), a Latin run, a bold "ഡ്രൈ" (FXd)
// whose syllable goes on into the next run's '.', and "മലയാളം".
const QByteArray glyphDocument = "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}}"
                                 "\\f0\\fs32 EkrLM \\f1 Kerala \\f0\\b FXd\\b0 .\\par mlyfLM\\par}";
// What glyphDocument must become. The last "\par" gives the final line break; the text export does
// not write it, so those tests compare with chopped(1).
const QString glyphDocumentText = u8("\u0D15\u0D47\u0D30\u0D33\u0D02 Kerala \u0D21\u0D4D\u0D30\u0D48.\n"
                                     "\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02\n");

// A stretch of text with one character format, as Qt splits a paragraph. The family is the first
// one listed, or empty if there is none.
struct Fragment
{
    QString text;
    QString family;
    bool bold;
};

// Paragraph ends are not marked: the fragments of all paragraphs follow each other in one list. A
// file that cannot be loaded gives an empty list, so callers check the size before they use at().
QList<Fragment> fragmentsOf(const QString &path)
{
    RichTextBox box;
    QList<Fragment> out;
    if (!box.LoadFile(path))
        return out;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out.append({it.fragment().text(), it.fragment().charFormat().fontFamilies().toStringList().value(0),
                        it.fragment().charFormat().fontWeight() >= QFont::Bold});
    return out;
}

} // namespace

// The tests write an input into dir_, run the converter on it through tulivo(), and check the exit
// status, the error output and the file produced. Status 0 means converted, 1 that the map was
// missing or unusable, and 2 that the arguments made no sense. Without --outdir the result is
// looked for next to the input, under the same base name.
class TestUnicodeConvert : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textWithUnicode();
    void rtfWithUnicode();
    void rtfWithAnotherFont();
    void pdfWithUnicode();
    void textFileFromUnicode();
    void rtfFromUnicode();
    void withoutAMap();
    void withABrokenMap();
    void wrongUsage_data();
    void wrongUsage();
    void userMapIsFound();
    void libreOfficeReadsTheExport();
    void twoLegacyFonts_data();
    void unmappedCodesAreNamedOnStderr_data();
    void unmappedCodesAreNamedOnStderr();
    void twoLegacyFonts();

private:
    Run tulivo(const QStringList &arguments, bool withMap = true);
    QString write(const QString &name, const QByteArray &bytes);

    // Inputs and results. It is not emptied between tests, so a test that checks that no output
    // was made uses a folder name of its own.
    QTemporaryDir dir_;
    // The user's data folder as the converter sees it, emptied by init().
    QTemporaryDir data_;
};

// Runs before each data row too, so a test with rows has to install its maps again for each one.
void TestUnicodeConvert::init()
{
    // A user with no map of their own, unless a test puts one there.
    QDir(data_.path()).removeRecursively();
    QDir().mkpath(data_.path());
}

// With withMap the sample map is named on the command line. Without it the converter has to find a
// map in data_, or do without.
Run TestUnicodeConvert::tulivo(const QStringList &arguments, bool withMap)
{
    QStringList all = arguments;
    // Added after the caller's arguments, so the option also has to work behind the input file.
    if (withMap)
        all << QStringLiteral("--glyph-map") << sampleMap();
    // Points the converter at data_, so that a glyph map of whoever runs the tests cannot change
    // the result.
    return runHeadless(all, QString(), 120000, {{QStringLiteral("XDG_DATA_HOME"), data_.path()}});
}

// Replaces a file of the same name. The QFile closes when it goes out of scope, so the bytes are
// on disk before the converter starts.
QString TestUnicodeConvert::write(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

void TestUnicodeConvert::textWithUnicode()
{
    const QString input = write(QStringLiteral("doc.TLO"), glyphDocument);
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--unicode"), input});
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(readFileBytes(dir_.filePath(QStringLiteral("doc.txt")))), glyphDocumentText.chopped(1));
    // The '.' of the glyph run is no code of the map: it means itself.
    QVERIFY2(!run.err.contains("no entry"), run.err.constData());
}

void TestUnicodeConvert::rtfWithUnicode()
{
    const QString input = write(QStringLiteral("doc.TLO"), glyphDocument);
    // Nobody creates this folder beforehand: the converter has to make it.
    const QString out = dir_.filePath(QStringLiteral("out"));
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--unicode"),
                            QStringLiteral("--outdir"), out, input});
    QCOMPARE(run.status, 0);
    const QList<Fragment> fragments = fragmentsOf(out + QStringLiteral("/doc.rtf"));
    // Four runs in the first paragraph (EkrLM, Kerala, the bold FXd and the '.') and one in the
    // second.
    QCOMPARE(fragments.size(), 5);
    // The space belongs to the glyph run, so it goes along into the Unicode font.
    QCOMPARE(fragments.at(0).text, u8("\u0D15\u0D47\u0D30\u0D33\u0D02 "));
    QCOMPARE(fragments.at(0).family, u8("Manjari"));
    QCOMPARE(fragments.at(1).text, u8("Kerala "));
    QCOMPARE(fragments.at(1).family, u8("Arial"));
    // The bold syllable stays bold, though the converter only knew it had
    // ended on seeing the next run.
    QCOMPARE(fragments.at(2).text, u8("\u0D21\u0D4D\u0D30\u0D48"));
    QVERIFY(fragments.at(2).bold);
    QCOMPARE(fragments.at(3).text, u8("."));
    QVERIFY(!fragments.at(3).bold);
    QCOMPARE(fragments.at(4).text, u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02"));
}

void TestUnicodeConvert::rtfWithAnotherFont()
{
    const QString input = write(QStringLiteral("doc.TLO"), glyphDocument);
    // The option changes the font of the converted runs only, so the Latin run must still be in
    // Arial.
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--unicode"),
                            QStringLiteral("--unicode-font"), QStringLiteral("Rachana"), input});
    QCOMPARE(run.status, 0);
    const QList<Fragment> fragments = fragmentsOf(dir_.filePath(QStringLiteral("doc.rtf")));
    QVERIFY(!fragments.isEmpty());
    QCOMPARE(fragments.at(0).family, u8("Rachana"));
    QCOMPARE(fragments.at(1).family, u8("Arial"));
}

// Reads the PDF back with pdftotext. The last comparison goes word by word, because the tool may
// choose its own spaces and line breaks. It is made only where unicodePdfKeepsText() says that the
// text survives; the looser checks before it hold in any case.
void TestUnicodeConvert::pdfWithUnicode()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString input = write(QStringLiteral("doc.TLO"), glyphDocument);
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--unicode"), input});
    QCOMPARE(run.status, 0);
    QProcess process;
    // The "-" makes pdftotext write to standard output.
    process.start(pdftotext, {dir_.filePath(QStringLiteral("doc.pdf")), QStringLiteral("-")});
    QVERIFY(process.waitForFinished(60000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    // A word without signs set before its consonant reads back exactly; the
    // glyph codes are gone.
    QVERIFY2(text.contains(u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02")), qPrintable(text));
    QVERIFY2(text.contains(u8("Kerala")), qPrintable(text));
    // Glyph codes still in the text would mean that the runs were drawn without being converted.
    QVERIFY2(!text.contains(u8("mlyfLM")) && !text.contains(u8("EkrLM")), qPrintable(text));
    // Shaped and written by cluster, the words with a sign before their
    // consonant and a conjunct read back too.
    if (unicodePdfKeepsText())
        QCOMPARE(text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
                 glyphDocumentText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
}

void TestUnicodeConvert::textFileFromUnicode()
{
    // Starts with a byte-order mark, which must not turn up in the result, and has Latin, mappable
    // Malayalam and U+0D60, which the map lacks, side by side.
    const QString input = write(QStringLiteral("letter.txt"),
                                u8("\uFEFFTulivo \u0D15\u0D47\u0D30\u0D33\u0D02 \u0D60\n\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02\n").toUtf8());
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--from-unicode"), input});
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(": 1 Malayalam character(s) the glyph map cannot express are kept as Unicode"),
             run.err.constData());
    const QList<Fragment> fragments = fragmentsOf(dir_.filePath(QStringLiteral("letter.rtf")));
    // The runs are sorted by font, each closed with a '|', so the two strings show both the text
    // and where it was split.
    QString glyphs, kept;
    for (const Fragment &fragment : fragments)
        (fragment.family == u8("Ombrita") ? glyphs : kept) += fragment.text + QLatin1Char('|');
    QCOMPARE(glyphs, u8("EkrLM |mlyfLM|"));
    // Latin text stays out of the glyph font, where its letters would show as Malayalam signs.
    // U+0D60 is kept as it is, in a run of its own.
    QCOMPARE(kept, u8("Tulivo |\u0D60|"));
}

void TestUnicodeConvert::rtfFromUnicode()
{
    // As another word processor writes Unicode Malayalam: \uN with a fallback.
    const QString input = write(QStringLiteral("other.rtf"),
                                "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Manjari;}{\\f1 Arial;}}\\f0\\fs28 "
                                "\\u3349?\\u3402?\\u3375? \\f1\\i Latin\\i0\\f0\\b  \\u3361?\\u3405?\\u3376?\\u3400?\\b0\\par}");
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--from-unicode"),
                            QStringLiteral("--outdir"), dir_.filePath(QStringLiteral("o")), input});
    QCOMPARE(run.status, 0);
    const QList<Fragment> fragments = fragmentsOf(dir_.filePath(QStringLiteral("o/other.rtf")));
    QCOMPARE(fragments.size(), 3);
    QCOMPARE(fragments.at(0).text, u8("ekfy ")); // കൊയ: the o sign around its consonant
    QCOMPARE(fragments.at(0).family, u8("Ombrita"));
    QCOMPARE(fragments.at(1).text, u8("Latin"));
    QCOMPARE(fragments.at(1).family, u8("Arial"));
    // Of the two spaces after "\b" the first only ends the control word. The second is text and
    // belongs to the glyph run.
    QCOMPARE(fragments.at(2).text, u8(" FXd"));
    QCOMPARE(fragments.at(2).family, u8("Ombrita"));
    QVERIFY(fragments.at(2).bold);
}

void TestUnicodeConvert::withoutAMap()
{
    const QString input = write(QStringLiteral("nomap.TLO"), glyphDocument);
    // Each output format has to refuse in the same way.
    for (const char *format : {"txt", "rtf", "pdf"}) {
        const Run run = tulivo({QStringLiteral("--convert-to"), QLatin1String(format), QStringLiteral("--unicode"),
                                QStringLiteral("--outdir"), dir_.filePath(QStringLiteral("nomap")), input},
                               false);
        QCOMPARE(run.status, 1);
        // The message has to offer both ways out: the option, and the exact place where a user's
        // map is looked for.
        QVERIFY2(run.err.contains("No glyph map is installed") && run.err.contains("--glyph-map FILE")
                     && run.err.contains(QFile::encodeName(data_.path() + QStringLiteral("/Tulivo/glyphs.map"))),
                 run.err.constData());
    }
    // The other direction needs the map just as much.
    const Run from = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--from-unicode"),
                             QStringLiteral("--outdir"), dir_.filePath(QStringLiteral("nomap")), input},
                            false);
    QCOMPARE(from.status, 1);
    // No run got as far as making its output folder, so a failure leaves nothing behind.
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("nomap"))));
    // Without the Unicode options nothing changed.
    const Run plain = tulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), input}, false);
    QCOMPARE(plain.status, 0);
    // A plain text conversion writes the glyph codes as they are, and no line break at the end.
    QCOMPARE(readFileBytes(dir_.filePath(QStringLiteral("nomap.txt"))), QByteArray("EkrLM Kerala FXd.\nmlyfLM"));
}

void TestUnicodeConvert::withABrokenMap()
{
    const QString map = write(QStringLiteral("broken.map"), "k=\xE0\xB4\x95\n# fine\nK=x\n");
    const QString input = write(QStringLiteral("broken.TLO"), glyphDocument);
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--unicode"),
                            QStringLiteral("--glyph-map"), map, QStringLiteral("--outdir"),
                            dir_.filePath(QStringLiteral("broken")), input},
                           false);
    QCOMPARE(run.status, 1);
    QVERIFY2(run.err.contains(QFile::encodeName(map) + ":3: "), run.err.constData());
    // The map is refused before any output is started.
    QVERIFY(!QFileInfo::exists(dir_.filePath(QStringLiteral("broken"))));
    // A missing map given on purpose is no reason to use another.
    const Run missing = tulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--unicode"),
                                QStringLiteral("--glyph-map"), dir_.filePath(QStringLiteral("none.map")), input},
                               false);
    QCOMPARE(missing.status, 1);
    // A file that is not there has no line to name, so the reason follows the path directly.
    QVERIFY2(missing.err.contains("none.map: "), missing.err.constData());
}

// Combinations that must be turned down for the arguments alone. No test writes a file called "x".
void TestUnicodeConvert::wrongUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("both directions") << QStringList{u8("--convert-to"), u8("rtf"), u8("--unicode"), u8("--from-unicode"), u8("x")};
    QTest::newRow("from Unicode to text") << QStringList{u8("--convert-to"), u8("txt"), u8("--from-unicode"), u8("x")};
    // The option stands last, so there is nothing left that could be its value.
    QTest::newRow("font without a name") << QStringList{u8("--convert-to"), u8("rtf"), u8("--unicode"), u8("x"), u8("--unicode-font")};
}

void TestUnicodeConvert::wrongUsage()
{
    QFETCH(QStringList, arguments);
    // Run without the sample map: an added --glyph-map would follow --unicode-font, which would
    // then no longer be the last argument.
    QCOMPARE(tulivo(arguments, false).status, 2);
}

void TestUnicodeConvert::userMapIsFound()
{
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    // Works because init() has just emptied the folder; QFile::copy() would not overwrite.
    QVERIFY(QFile::copy(sampleMap(), data_.path() + QStringLiteral("/Tulivo/glyphs.map")));
    const QString input = write(QStringLiteral("user.TLO"), glyphDocument);
    // No map is named on the command line, so a converted text proves that the user's one was
    // used.
    const Run run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("txt"), QStringLiteral("--unicode"), input}, false);
    QCOMPARE(run.status, 0);
    QCOMPARE(QString::fromUtf8(readFileBytes(dir_.filePath(QStringLiteral("user.txt")))), glyphDocumentText.chopped(1));
}

// A second reader for the exported RTF: the document goes to RTF through the converter, then to
// text through LibreOffice, and must come out as the expected Unicode.
void TestUnicodeConvert::libreOfficeReadsTheExport()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    const QString input = write(QStringLiteral("lo.TLO"), glyphDocument);
    // The RTF and LibreOffice's text get a folder each, apart from the input.
    const QString exported = dir_.filePath(QStringLiteral("export"));
    QCOMPARE(tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--unicode"),
                     QStringLiteral("--outdir"), exported, input})
                 .status,
             0);
    // A profile of its own keeps the run apart from the user's settings and from a LibreOffice
    // that is already open. The option takes a URL, not a path.
    const QString profile = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("lo-profile"))).toString();
    const QString loOut = dir_.filePath(QStringLiteral("lo"));
    QProcess process;
    // Both outputs in one, so that the failure text further down can show whatever soffice said.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                            QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                            QStringLiteral("--outdir"), loOut, exported + QStringLiteral("/lo.rtf")});
    if (!process.waitForFinished(120000)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        QFAIL("soffice did not finish in 120 s");
    }
    QString text = QString::fromUtf8(readFileBytes(loOut + QStringLiteral("/lo.txt")));
    QVERIFY2(!text.isEmpty(), process.readAll().constData());
    // A byte-order mark, CRLF line ends and blank space at the ends are LibreOffice's way of
    // writing text and say nothing about the RTF, so they are evened out first.
    text.remove(QChar(0xFEFF));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QCOMPARE(text.trimmed(), glyphDocumentText.trimmed());
}

// A document in the glyph font and in the made-up legacy font "Kalari",
// whose map is in the user's maps folder: each font's runs through its own
// map. Without the glyph font's map, its runs are kept and it is named.
void TestUnicodeConvert::twoLegacyFonts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("glyphFontMap");
    // The text is the same for both formats, since the RTF is read back as plain text before
    // comparing.
    QTest::addColumn<QString>("text");
    const QString both = u8("\u0D15\u0D4A Latin \u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02\n\u0D15\u0D46");
    // Differs from the other only in the first word: "ekf" stays, where the sample map would give
    // U+0D15 U+0D4A.
    const QString kalariOnly = u8("ekf Latin \u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02\n\u0D15\u0D46");
    QTest::newRow("txt") << u8("txt") << true << both;
    QTest::newRow("rtf") << u8("rtf") << true << both;
    QTest::newRow("txt without the glyph font's map") << u8("txt") << false << kalariOnly;
    QTest::newRow("rtf without the glyph font's map") << u8("rtf") << false << kalariOnly;
}

void TestUnicodeConvert::twoLegacyFonts()
{
    QFETCH(QString, format);
    QFETCH(bool, glyphFontMap);
    QFETCH(QString, text);
    // Needed for each row, since init() has removed the folder with everything in it.
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo/maps"));
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/Kalari.map"),
                        data_.path() + QStringLiteral("/Tulivo/maps/Kalari.map")));
    // Kalari uses other codes than the glyph font, some of them above 0x7F: the six codes d, 0x80,
    // y, c, 0x8A and '#' make up the same word that is "mlyfLM" in the glyph font. Running them
    // through the wrong map would show at once.
    const QString input = write(QStringLiteral("two.TLO"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}{\\f2 Kalari;}}"
                                                           "\\f0 ekf \\f1 Latin \\f2 d\\'80yc\\'8a#\\par ab\\par}");
    QStringList arguments = {QStringLiteral("--convert-to"), format, QStringLiteral("--unicode"), input};
    // The glyph font's map comes from the command line, or not at all. Kalari's is always found in
    // the user's folder.
    const Run run = tulivo(arguments, glyphFontMap);
    // A font without a map is no failure as long as another one has its map. With no map at all
    // the status would be 1.
    QCOMPARE(run.status, 0);
    const QString target = dir_.filePath(QStringLiteral("two.") + format);
    QString got;
    if (format == QLatin1String("txt")) {
        got = QString::fromUtf8(readFileBytes(target));
    } else {
        RichTextBox read;
        QVERIFY(read.LoadFile(target));
        got = read.Text();
    }
    QCOMPARE(got.trimmed(), text);
    const bool named = run.err.contains("there is no glyph map for the font \"Ombrita\": its text is kept as it is");
    // The message must be there exactly when the glyph font's map is not.
    QVERIFY2(named == !glyphFontMap, run.err.constData());
    // Nothing else may be written: no line with both maps, just the one about the font without.
    QCOMPARE(run.errLines().size(), glyphFontMap ? 0 : 1);
}

void TestUnicodeConvert::unmappedCodesAreNamedOnStderr_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("txt") << u8("txt");
    QTest::newRow("rtf") << u8("rtf");
}

void TestUnicodeConvert::unmappedCodesAreNamedOnStderr()
{
    QFETCH(QString, format);
    // 0xE9 comes twice in the second paragraph and once in the third, 0x80 once in the second.
    // That is 4 in all, and both are first met in paragraph 2.
    const QString input = write(QStringLiteral("codes.TLO"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0 k.\\par "
                                                             "k\\'e9\\'e9 \\'80\\par\\'e9\\par}");
    const Run run = tulivo({QStringLiteral("--convert-to"), format, QStringLiteral("--unicode"), input});
    // Unmapped codes are only reported; the conversion still counts as done.
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.contains(": 4 glyph code(s) have no entry in the glyph map"), run.err.constData());
    // The code is named by its byte in the RTF, not by the character that byte stands for in the
    // ANSI code page.
    QVERIFY2(run.err.contains(": glyph code 0x80 (1 time, first in paragraph 2)\n"), run.err.constData());
    QVERIFY2(run.err.contains(": glyph code 0xE9 (3 times, first in paragraph 2)\n"), run.err.constData());
    // The summary and one line for each of the two codes. The '.' has no entry either, but it
    // means itself and is not named.
    QCOMPARE(run.errLines().size(), 3);
}

// The test process needs an application object of its own, as it reads the results back with
// RichTextBox.
QTEST_MAIN(TestUnicodeConvert)
#include "test_unicode_convert.moc"
