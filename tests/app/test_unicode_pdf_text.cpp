// The Unicode PDF's text layer through the real binary: pdftotext of
// `--convert-to pdf --unicode` gives the words `--convert-to txt --unicode`
// gives, with conjuncts, chillus and the signs drawn before their
// consonant; over several pages, in a table's cells, and with the pages'
// paper, margins, sizes and bold kept.
#include "HeadlessRun.h"
#include "PdfPages.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "UnicodePdf.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }

QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }

// Forty words of a weather report: conjuncts (ന്ന, ത്ത, ക്ഷ, സ്ക), chillus
// (ൽ ൾ ർ ൻ), the signs െ േ ൈ set before their consonant, and ൊ ോ around it.
const char kReport[] =
    "ഇന്ന് കനത്ത മഴ അറിയിച്ചു. കേരളത്തിലെ എല്ലാ ജില്ലകളിലും വൈകുന്നേരം വരെ ശക്തമായ "
    "കാറ്റും മഴയും ഉണ്ടാകുമെന്ന് കാലാവസ്ഥ വകുപ്പ് പറഞ്ഞു. കൊച്ചിയിൽ വെള്ളം കയറിയ "
    "റോഡുകൾ അടച്ചു. കുട്ടികൾ സ്കൂളിൽ പോകേണ്ടതില്ലെന്ന് കളക്ടർ അറിയിച്ചു. തൈകൾ നട്ട "
    "കർഷകർ പൊന്നും വിലയുള്ള വിളവ് പ്രതീക്ഷിക്കുന്നു. ചെറിയ തോണികൾ കടലിൽ ഇറങ്ങരുത് "
    "എന്നും മുന്നറിയിപ്പ് ഉണ്ട്.";

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(300000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Glyph codes as RTF text: bytes past ASCII and RTF's own characters escaped.
QByteArray rtfText(const QString &glyphs)
{
    QByteArray out;
    for (const QChar c : glyphs) {
        const ushort code = c.unicode();
        if (code == '\\' || code == '{' || code == '}')
            out += '\\' + QByteArray(1, char(code));
        else if (code >= 0x80 && code <= 0xFF)
            out += "\\'" + QByteArray::number(code, 16).rightJustified(2, '0');
        else if (code == '\n')
            out += "\\par ";
        else
            out += char(code);
    }
    return out;
}

} // namespace

class TestUnicodePdfText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void textLayerReadsAsTheTextExport_data();
    void textLayerReadsAsTheTextExport();
    void pagesKeepTheirPaperMarginsAndSizes();
    void tableCellsReadBack();
    void pictureIsDrawn();
    void unmappedControlCodesLeaveTheRestWhole();
    void signInAFormatOfItsOwnStaysInItsWord();
    void unwritableTargetFailsAndLeavesNothing();

private:
    HeadlessRun tulivo(const QStringList &arguments) const;
    // The glyph codes the sample map gives for `unicode`, through the
    // converter's own --from-unicode.
    QString glyphsFor(const QString &unicode);
    QString writeDocument(const QString &name, const QByteArray &body);
    // Converts `input` to PDF and to text, both with --unicode.
    void convertBoth(const QString &input, QString *pdf, QString *text);

    QTemporaryDir dir_;
    QString reportGlyphs_;
};

void TestUnicodePdfText::initTestCase()
{
    QVERIFY(dir_.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    if (!unicodePdfKeepsText())
        QSKIP("built without pango and cairo: the Unicode PDF is Qt's, whose text loses conjuncts");
    reportGlyphs_ = glyphsFor(u8(kReport));
    QVERIFY(!reportGlyphs_.isEmpty());
}

HeadlessRun TestUnicodePdfText::tulivo(const QStringList &arguments) const
{
    return runHeadless(QStringList{QStringLiteral("--glyph-map"), sampleMap()} + arguments, dir_.path(), 300000);
}

QString TestUnicodePdfText::glyphsFor(const QString &unicode)
{
    const QString input = dir_.filePath(QStringLiteral("words.txt"));
    writeFileBytes(input, unicode.toUtf8());
    const HeadlessRun run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("rtf"), QStringLiteral("--from-unicode"), input});
    if (run.status != 0)
        return QString();
    RichTextBox box;
    if (!box.LoadFile(dir_.filePath(QStringLiteral("words.rtf"))))
        return QString();
    return box.document()->toPlainText();
}

QString TestUnicodePdfText::writeDocument(const QString &name, const QByteArray &body)
{
    const QString path = dir_.filePath(name);
    writeFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}}\\f0 " + body + "}");
    return path;
}

void TestUnicodePdfText::convertBoth(const QString &input, QString *pdf, QString *text)
{
    for (const char *format : {"pdf", "txt"}) {
        const HeadlessRun run = tulivo({QStringLiteral("--convert-to"), QLatin1String(format), QStringLiteral("--unicode"), input});
        QVERIFY2(run.status == 0, run.err.constData());
    }
    const QString base = input.left(input.lastIndexOf(QLatin1Char('.')));
    *pdf = base + QStringLiteral(".pdf");
    *text = QString::fromUtf8(readFileBytes(base + QStringLiteral(".txt")));
}

// However the paragraph is set (Qt stretches the blanks of a justified line,
// and each line is shaped again where Qt put it), its words read back.
void TestUnicodePdfText::textLayerReadsAsTheTextExport_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("unevenLines"); // at the end, not flush with the right margin; -1: none are
    QTest::newRow("plain") << QByteArray("\\fs28 ") << -1;
    QTest::newRow("justified") << QByteArray("\\qj\\fs28 ") << 1;
    QTest::newRow("centred, bold, large") << QByteArray("\\qc\\b\\fs44 ") << -1;
    QTest::newRow("right, italic, small") << QByteArray("\\qr\\i\\fs20 ") << 0;
    QTest::newRow("indented, red") << QByteArray("{\\colortbl;\\red200\\green0\\blue0;}\\li1440\\fi-720\\cf1\\fs28 ") << -1;
}

void TestUnicodePdfText::textLayerReadsAsTheTextExport()
{
    QFETCH(QByteArray, format);
    const QString input = writeDocument(QStringLiteral("report.TLO"), format + rtfText(reportGlyphs_) + "\\par ");
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QCOMPARE(wordsOf(text), wordsOf(u8(kReport)));
    const QString read = pdfText(pdf);
    QVERIFY2(read.contains(u8("ഇന്ന് കനത്ത മഴ അറിയിച്ചു")), qPrintable(read));
    QCOMPARE(wordsOf(read), wordsOf(text));

    // Where the lines are flush with the right margin (25 mm), the shaped
    // words are set where Qt's layout put them, up to the last one.
    QFETCH(int, unevenLines);
    if (unevenLines < 0)
        return;
    const QList<PdfPage> pages = readPdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QMap<int, double> lineEnds; // by the line's top, in whole points
    for (const PdfWord &word : pages.first().words)
        lineEnds[qRound(word.box.top())] = qMax(lineEnds.value(qRound(word.box.top())), word.box.right());
    QVERIFY(lineEnds.size() >= 4);
    const double margin = pages.first().size.width() - 25 * 72 / 25.4;
    const QList<double> ends = lineEnds.values();
    for (int i = 0; i < ends.size() - unevenLines; ++i)
        QVERIFY2(qAbs(ends.at(i) - margin) < 1.5, qPrintable(QStringLiteral("line %1 ends at %2, the margin is at %3")
                                                                 .arg(i + 1).arg(ends.at(i)).arg(margin)));
}

// Many pages on A5 with margins of their own, under a bold heading and with
// a numbered footer: every page in its paper, every word inside the margins,
// the heading larger and in a bold face, every page's number, and not a line
// lost or read twice across the page breaks.
void TestUnicodePdfText::pagesKeepTheirPaperMarginsAndSizes()
{
    const QString heading = glyphsFor(u8("കാലാവസ്ഥ റിപ്പോർട്ട്"));
    QByteArray body = "\\paperw8391\\paperh11906\\margl1440\\margr720\\margt1080\\margb1080"
                      "{\\footer\\pard\\qc\\f1\\fs20 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
                      "\\pard\\b\\fs48 " + rtfText(heading) + "\\par\\pard\\b0\\fs24 ";
    for (int i = 0; i < 12; ++i)
        body += rtfText(reportGlyphs_) + "\\par ";
    const QString input = writeDocument(QStringLiteral("pages.TLO"), body);
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QStringList want = wordsOf(text);
    QStringList read = wordsOf(pdfText(pdf));
    const QList<PdfPage> pages = readPdfPages(pdf);
    QVERIFY2(pages.size() >= 3, qPrintable(QString::number(pages.size())));
    // The footers' words stand apart from the text's.
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY(read.removeOne(QStringLiteral("Page")));
        QVERIFY2(read.removeOne(QString::number(i + 1)), qPrintable(QString::number(i + 1)));
    }
    QCOMPARE(read, want);

    const double left = 72, right = 36, top = 54, bottom = 54, slack = 2;
    double headingHeight = 0, bodyHeight = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const PdfPage &page = pages.at(p);
        QCOMPARE(qRound(page.size.width()), qRound(8391 / 20.0));
        QCOMPARE(qRound(page.size.height()), qRound(11906 / 20.0));
        bool footer = false;
        for (const PdfWord &word : page.words) {
            const QString where = QStringLiteral("page %1, %2 at %3,%4-%5,%6")
                                      .arg(p + 1).arg(word.text).arg(word.box.left()).arg(word.box.top())
                                      .arg(word.box.right()).arg(word.box.bottom());
            QVERIFY2(word.box.left() >= left - slack && word.box.right() <= page.size.width() - right + slack,
                     qPrintable(where));
            QVERIFY2(word.box.top() >= top - slack && word.box.bottom() <= page.size.height() - bottom + slack,
                     qPrintable(where));
            if (word.text == QString::number(p + 1))
                footer = word.box.top() > page.size.height() / 2;
            if (p == 0 && word.text == wordsOf(text).at(1)) // a word of the heading only
                headingHeight = word.box.height();
            if (p == 0 && word.text == wordsOf(u8(kReport)).at(2))
                bodyHeight = word.box.height();
        }
        QVERIFY2(footer, qPrintable(QStringLiteral("page %1 has no number at its foot").arg(p + 1)));
    }
    // 24 pt against 12 pt, whatever the font's own line height.
    QVERIFY2(headingHeight > 1.7 * bodyHeight && bodyHeight > 0,
             qPrintable(QStringLiteral("%1 against %2").arg(headingHeight).arg(bodyHeight)));
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    QVERIFY(fonts.waitForFinished(60000));
    QVERIFY2(fonts.readAllStandardOutput().contains("Bold"), "the heading's bold face is not in the PDF");
}

// The text of every cell of a table reads back, each word whole.
void TestUnicodePdfText::tableCellsReadBack()
{
    const QStringList cells = wordsOf(u8("ജില്ല മഴ കോഴിക്കോട് ശക്തമായ തൃശ്ശൂർ നേരിയ"));
    QByteArray body = "\\fs24 ";
    for (int row = 0; row < 3; ++row) {
        body += "\\trowd\\trgaph108\\cellx3000\\cellx6000 ";
        for (int column = 0; column < 2; ++column)
            body += "\\pard\\intbl " + rtfText(glyphsFor(cells.at(row * 2 + column))) + "\\cell ";
        body += "\\row ";
    }
    const QString input = writeDocument(QStringLiteral("table.TLO"), body + "\\pard\\par ");
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QStringList read = wordsOf(pdfText(pdf));
    read.sort();
    QStringList want = cells;
    want.sort();
    QCOMPARE(read, want);
}

// A picture between the words is in the PDF as an image.
void TestUnicodePdfText::pictureIsDrawn()
{
    const QString input = dir_.filePath(QStringLiteral("picture.TLO"));
    writeFileBytes(input, rtfWithPictureAndHiddenText());
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QProcess images;
    images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    QVERIFY(images.waitForFinished(60000));
    const QList<QByteArray> lines = images.readAllStandardOutput().trimmed().split('\n');
    // A heading of two lines, then one line for each image.
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(2).simplified().split(' ').value(3) == "6" && lines.at(2).simplified().split(' ').value(4) == "4",
             lines.at(2).constData());
    QCOMPARE(wordsOf(pdfText(pdf)), wordsOf(text));
}

// Glyph codes the map has no entry for are kept as they are, some of them
// control characters (0x80-0x9F) and a soft hyphen (0xAD), which has no
// width in Qt's layout: in a run of their own or inside a word, they
// neither end the drawing (every word after them reads back, on every page)
// nor read back as boxes of hex digits or as hyphens.
void TestUnicodePdfText::unmappedControlCodesLeaveTheRestWhole()
{
    const QByteArray report = rtfText(reportGlyphs_);
    const int blank = report.indexOf(' ');
    QByteArray paragraph = report.left(blank) + " {\\b \\'84\\'85} {\\b \\'ad} \\'86" + report.mid(blank + 1) + "\\par ";
    QByteArray body = "\\fs28 ";
    for (int i = 0; i < 8; ++i)
        body += paragraph;
    const QString input = writeDocument(QStringLiteral("codes.TLO"), body);
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QVERIFY2(text.contains(QChar(0x84)) && text.contains(QChar(0xAD)), "the codes are no longer kept");
    static const QRegularExpression controls(QStringLiteral("[\\x{80}-\\x{9F}\\x{AD}]"));
    QCOMPARE(wordsOf(pdfText(pdf)), wordsOf(text.remove(controls)));
    QVERIFY(readPdfPages(pdf).size() >= 2);
}

// A sign in another format than its consonant is a text item of its own,
// which Qt draws on a dotted circle, as on screen: its text still reads
// back in its word (ക്ക, കില), not split off or with the circle in it.
void TestUnicodePdfText::signInAFormatOfItsOwnStaysInItsWord()
{
    const QString input = writeDocument(QStringLiteral("signs.TLO"), "\\fs32 k{\\b V}k k{\\b i}l " + rtfText(reportGlyphs_) + "\\par ");
    QString pdf, text;
    convertBoth(input, &pdf, &text);
    QCOMPARE(wordsOf(text).mid(0, 2), wordsOf(u8("ക്ക കില")));
    QCOMPARE(wordsOf(pdfText(pdf)), wordsOf(text));
}

// A target that cannot be written (a folder of that name) fails as every
// conversion does: one line naming the file, exit status 1, the folder left
// as it was and no scratch file beside it.
void TestUnicodePdfText::unwritableTargetFailsAndLeavesNothing()
{
    QTemporaryDir out;
    QVERIFY(QDir().mkpath(out.filePath(QStringLiteral("report.pdf"))));
    writeFileBytes(out.filePath(QStringLiteral("report.pdf/kept")), "kept");
    const QString input = writeDocument(QStringLiteral("report.TLO"), "\\fs28 " + rtfText(reportGlyphs_) + "\\par ");
    const HeadlessRun run = tulivo({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--unicode"),
                                    QStringLiteral("--outdir"), out.path(), input});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.errLines().size(), 1);
    QVERIFY2(run.err.contains("report.TLO") && run.err.contains("cannot write"), run.err.constData());
    QCOMPARE(readFileBytes(out.filePath(QStringLiteral("report.pdf/kept"))), QByteArray("kept"));
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("report.pdf")});
}

QTEST_MAIN(TestUnicodePdfText)
#include "test_unicode_pdf_text.moc"
