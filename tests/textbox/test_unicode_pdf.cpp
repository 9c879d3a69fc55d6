// printUnicodePdf in the process: the pages it writes are the pages Qt's
// PDF printer gives the same document (each word on the same page at the
// same place), and a file that cannot be written, or breaks off, is a
// failure with its reason, never a PDF said to be written.
#include "PdfPages.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "UnicodePdf.h"

#include <QPrinter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Latin text, which Qt's PDF also reads back whole: three pages or more of
// paragraphs in two sizes, bold, italic, centred and justified, tabs, a table
// and a footer.
QByteArray latinDocument(const QByteArray &page)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}" + page
                     + "{\\footer\\pard\\qc\\f0\\fs18 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}"
                     "\\pard\\qc\\b\\f1\\fs40 Weather report\\par\\pard\\b0\\f0\\fs22 ";
    // Paragraphs whose index divides by 3 are justified, 30 of the 90; the \pard that opens each
    // one clears alignment and tab stops left by the paragraph before.
    for (int i = 0; i < 90; ++i) {
        rtf += (i % 3 == 0) ? "\\pard\\qj " : "\\pard ";
        rtf += "Paragraph " + QByteArray::number(i) + " tells of {\\i heavy rain} over the hills and of "
               "{\\b wind} along the coast, with the roads to the harbour closed until the evening.\\par ";
        // The heading row has tab stops of its own at 2000 and 5000 twips; the \pard before the
        // second row drops them, so that row falls on default stops.
        if (i == 10)
            rtf += "\\pard\\tx2000\\tx5000 District\\tab Rain\\tab Wind\\par\\pard Kozhikode\\tab heavy\\tab strong\\par ";
        if (i == 20)
            rtf += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl District\\cell Rain\\cell\\row"
                   "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl Kozhikode\\cell heavy\\cell\\row\\pard ";
    }
    return rtf + "}";
}

} // namespace

// QtTest runs the slots in the order declared, after initTestCase. The two failure tests share
// dir_ and box_, while the page comparison loads a box of its own for each row.
class TestUnicodePdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesAreThoseOfQtsPdf_data();
    void pagesAreThoseOfQtsPdf();
    void unopenableFileFails();
    void writeThatBreaksOffFails();

private:
    QTemporaryDir dir_;
    RichTextBox box_;
};

void TestUnicodePdf::initTestCase()
{
    QVERIFY(dir_.isValid());
    // A skip in initTestCase skips every test of the class, so the tests below may take the
    // text-keeping writer for granted.
    if (!unicodePdfKeepsText())
        QSKIP("built without pango and cairo: the Unicode PDF is Qt's own");
    const QString input = dir_.filePath(QStringLiteral("latin.TLO"));
    writeFileBytes(input, latinDocument("\\paperw11906\\paperh16838\\margl2000\\margr1000\\margt1500\\margb1200"));
    QVERIFY(box_.LoadFile(input));
}

void TestUnicodePdf::pagesAreThoseOfQtsPdf_data()
{
    QTest::addColumn<QByteArray>("page");
    // RTF measures in twips, twentieths of a point: 11906 by 16838 is about 595 by 842 points, and
    // the left margin of 2000 is 100 points against 50 on the right, so swapped margins would
    // show.
    QTest::newRow("A4 upright, margins of its own")
        << QByteArray("\\paperw11906\\paperh16838\\margl2000\\margr1000\\margt1500\\margb1200");
    QTest::newRow("A5 on its side") << QByteArray("\\paperw8391\\paperh11906\\landscape\\margl720\\margr720");
    // An empty value adds no page words to the RTF, so both PDFs must agree on the default paper
    // and margins.
    QTest::newRow("the printer's paper, 25 mm") << QByteArray();
}

void TestUnicodePdf::pagesAreThoseOfQtsPdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QByteArray, page);
    const QString input = dir_.filePath(QStringLiteral("paged.TLO"));
    writeFileBytes(input, latinDocument(page));
    RichTextBox box;
    QVERIFY(box.LoadFile(input));
    const QString ours = dir_.filePath(QStringLiteral("ours.pdf"));
    const PrintOutcome printed = printUnicodePdf(*box.document(), ours);
    QVERIFY2(printed.printed, qPrintable(printed.error));
    const QString qts = dir_.filePath(QStringLiteral("qt.pdf"));
    {
        // The block destroys the printer before qt.pdf is read, so the file is complete by then.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qts);
        QVERIFY(printTextDocument(*box.document(), &printer).printed);
    }
    const QList<PdfPage> mine = readPdfPages(ours);
    const QList<PdfPage> theirs = readPdfPages(qts);
    // Three pages make sure that page breaks are compared. The check also stops two empty readings
    // from passing as equal.
    QVERIFY(theirs.size() >= 3);
    QCOMPARE(mine.size(), theirs.size());
    for (int p = 0; p < theirs.size(); ++p) {
        QCOMPARE(mine.at(p).size, theirs.at(p).size);
        QStringList mineWords, theirWords;
        for (const PdfWord &word : mine.at(p).words)
            mineWords << word.text;
        for (const PdfWord &word : theirs.at(p).words)
            theirWords << word.text;
        // The word lists must be equal before the boxes are compared: the loop below indexes both
        // pages with the same w, and a failed QCOMPARE returns from the test first.
        QCOMPARE(mineWords, theirWords);
        // The same place to a point: the same layout, shaped again.
        for (int w = 0; w < theirs.at(p).words.size(); ++w) {
            const QRectF a = mine.at(p).words.at(w).box;
            const QRectF b = theirs.at(p).words.at(w).box;
            // Left, bottom and right edges may each differ by less than one unit: 100.5 against
            // 100 passes, 101.5 does not. The top edge is not compared.
            QVERIFY2(qAbs(a.left() - b.left()) < 1 && qAbs(a.bottom() - b.bottom()) < 1 && qAbs(a.right() - b.right()) < 1,
                     qPrintable(QStringLiteral("page %1, \"%2\": %3,%4-%5 against %6,%7-%8")
                                    .arg(p + 1).arg(theirs.at(p).words.at(w).text)
                                    .arg(a.left()).arg(a.bottom()).arg(a.right())
                                    .arg(b.left()).arg(b.bottom()).arg(b.right())));
        }
    }
}

void TestUnicodePdf::unopenableFileFails()
{
    const PrintOutcome printed = printUnicodePdf(*box_.document(), dir_.filePath(QStringLiteral("no/such/folder/x.pdf")));
    QVERIFY(!printed.printed);
    QVERIFY2(!printed.error.isEmpty(), "no reason given");
    // The failed call must not have created the missing folders on the way either.
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("no"))));
}

void TestUnicodePdf::writeThatBreaksOffFails()
{
    const QString path = dir_.filePath(QStringLiteral("cut.pdf"));
    PrintOutcome printed;
    {
        // The document's PDF must be larger than 8192 bytes for the write to break off; a shorter
        // one would print and fail the first check. The outcome is declared outside the block so
        // that it outlives the limit.
        FileSizeLimit limit(8192);
        printed = printUnicodePdf(*box_.document(), path);
    }
    QVERIFY(!printed.printed);
    // "Unknown error" is what a Qt device answers when no cause was recorded, so it does not count
    // as a reason.
    QVERIFY2(!printed.error.isEmpty() && !printed.error.contains(QLatin1String("Unknown error")), qPrintable(printed.error));
    // QFileInfo gives size 0 for a file that does not exist, so this holds whether the cut file
    // was removed or left behind.
    QVERIFY(QFileInfo(path).size() <= 8192);
}

QTEST_MAIN(TestUnicodePdf)
#include "test_unicode_pdf.moc"
