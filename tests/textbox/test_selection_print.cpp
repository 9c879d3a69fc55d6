// SelPrint of a selection puts every paragraph on the page where printing
// the whole document puts it: the alignment of each paragraph, the first
// included, survives. Positions are read back from the PDF.
#include "RichTextBox.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// One line of text read back from the page. The edges are pdftotext's xMin, xMax and yMin in
// points, so a larger top is further down the page.
struct PrintedLine
{
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
};

// The lines of a PDF's first page as pdftotext lays them out, top to bottom.
QList<PrintedLine> printedLines(const QString &pdf)
{
    QProcess p;
    // The last argument, a lone dash, sends the result to standard output. If the tool gives
    // nothing, no line matches below and the list comes back empty, which the callers' comparisons
    // then report.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    // Groups 1 to 4 are xMin, yMin, xMax and the words inside; yMax is matched but not captured.
    // The dot has to match newlines too, since a line element spans several lines of the XML.
    static const QRegularExpression lineRe(QStringLiteral(
        R"re(<line xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</line>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression wordRe(QStringLiteral(R"re(<word [^>]*>([^<]*)</word>)re"));
    QList<PrintedLine> lines;
    for (auto m = lineRe.globalMatch(xml); m.hasNext();) {
        const auto line = m.next();
        QStringList words;
        for (auto w = wordRe.globalMatch(line.captured(4)); w.hasNext();)
            words << w.next().captured(1);
        // The fields go left, right, top while the groups go xMin, yMin, xMax, hence the order 1,
        // 3, 2.
        lines.append({words.join(' '), line.captured(1).toDouble(), line.captured(3).toDouble(),
                      line.captured(2).toDouble()});
    }
    std::sort(lines.begin(), lines.end(),
              [](const PrintedLine &a, const PrintedLine &b) { return a.top < b.top; });
    return lines;
}

// Left, centred, right and left again.
const char *const kParagraphs[] = {"Alpha goes left", "Bravo sits centred", "Charlie keeps right",
                                   "Delta back left"};
// Parallel to kParagraphs. No two neighbours are alike, so an alignment carried over from the
// paragraph before would show as a shifted line.
const int kAlignments[] = {0, 2, 1, 0};

} // namespace

// initTestCase fills one box, prints it whole and keeps the lines in whole_. Each data row then
// prints a selection of the same box and compares its lines with that reference, so a test may
// move the selection but must not change the text or the alignments.
class SelectionPrintTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void selectionKeepsAlignment_data();
    void selectionKeepsAlignment();

private:
    QList<PrintedLine> print(int from, int to);

    QTemporaryDir dir_;
    RichTextBox box_;
    // Numbers the PDFs, so each print is read from a file of its own.
    int printed_ = 0;
    QList<PrintedLine> whole_;
};

// Selects from the anchor "from" to the caret "to", prints through SelPrint and reads the PDF
// back. Equal positions leave nothing selected, which initTestCase relies on to print the whole
// document; from greater than to makes a backwards selection.
QList<PrintedLine> SelectionPrintTest::print(int from, int to)
{
    QTextCursor c = box_.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box_.setTextCursor(c);
    QPrinter printer;
    const QString pdf = dir_.filePath(QStringLiteral("print%1.pdf").arg(++printed_));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    box_.SelPrint(&printer);
    // The printer still exists here, so SelPrint must have finished the file by the time it
    // returns.
    return printedLines(pdf);
}

void SelectionPrintTest::initTestCase()
{
    // A skip in initTestCase skips the test functions as well, as they have no reference without
    // it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    box_.setFontName(QStringLiteral("Liberation Serif")); // Latin letters to read back
    box_.setFontSize(14);
    QStringList text;
    for (const char *paragraph : kParagraphs)
        text << QString::fromLatin1(paragraph);
    box_.setText(text.join('\n'));
    QTextBlock block = box_.document()->begin();
    for (int alignment : kAlignments) {
        // A cursor with no selection at the start of the block: the alignment is set for the
        // paragraph that holds the caret. Blocks and alignments advance together, four of each.
        QTextCursor c(block);
        box_.setTextCursor(c);
        box_.setSelAlignment(alignment);
        block = block.next();
    }
    // Has to come after the alignments are set, since every later check measures against these
    // lines.
    whole_ = print(0, 0);
    // Stops here on any other count, so the at() calls below, and those in the test, stay in
    // range.
    QCOMPARE(whole_.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(whole_.at(i).text, QString::fromLatin1(kParagraphs[i]));
    // The page's own left and right edges and its centre, as the whole print has them.
    QVERIFY(whole_.at(2).right > whole_.at(1).right && whole_.at(1).left > whole_.at(0).left);
}

void SelectionPrintTest::selectionKeepsAlignment_data()
{
    QTest::addColumn<int>("from"); // document positions
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<int>>("alignments"); // 0 left, 1 right, 2 centred
    // Each start is the one before plus the paragraph's length and one for its separator: 15 + 1 =
    // 16, 16 + 18 + 1 = 35, 35 + 19 + 1 = 55. So delta - 1 is the end of Charlie, before its
    // separator.
    const int bravo = 16, charlie = 35, delta = 55;
    QTest::newRow("centred and right paragraphs") << bravo << delta - 1
        << QStringList{"Bravo sits centred", "Charlie keeps right"} << QList<int>{2, 1};
    QTest::newRow("right paragraph alone") << charlie << delta - 1
        << QStringList{"Charlie keeps right"} << QList<int>{1};
    QTest::newRow("right, then left") << charlie << delta + 15
        << QStringList{"Charlie keeps right", "Delta back left"} << QList<int>{1, 0};
    // Cuts both paragraphs: 16 + 6 skips "Bravo " and 35 + 7 ends after "Charlie". The pieces are
    // still expected at the page's centre and right edge, not where they stood in the full lines.
    QTest::newRow("from inside the centred one") << bravo + 6 << charlie + 7
        << QStringList{"sits centred", "Charlie"} << QList<int>{2, 1};
    QTest::newRow("backwards selection") << delta - 1 << bravo
        << QStringList{"Bravo sits centred", "Charlie keeps right"} << QList<int>{2, 1};
}

void SelectionPrintTest::selectionKeepsAlignment()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, lines);
    QFETCH(QList<int>, alignments);
    const QList<PrintedLine> printed = print(from, to);
    QStringList texts;
    for (const PrintedLine &line : printed)
        texts << line.text;
    // Also guards the loop below, which uses the index of a printed line on lines and alignments.
    QCOMPARE(texts, lines);

    // The margins are taken from the whole print rather than computed from the page: Alpha gives
    // the left edge, Charlie the right one and the middle of Bravo the centre.
    const double leftEdge = whole_.at(0).left;
    const double rightEdge = whole_.at(2).right;
    const double centre = (whole_.at(1).left + whole_.at(1).right) / 2;
    const double tolerance = 1.0; // points
    for (int i = 0; i < printed.size(); ++i) {
        const PrintedLine &line = printed.at(i);
        // Kept in a variable so that the message outlives the checks that point to it.
        const QByteArray where = lines.at(i).toUtf8();
        switch (alignments.at(i)) {
        case 0:
            QVERIFY2(qAbs(line.left - leftEdge) < tolerance, where);
            break;
        case 1:
            QVERIFY2(qAbs(line.right - rightEdge) < tolerance, where);
            break;
        default:
            QVERIFY2(qAbs((line.left + line.right) / 2 - centre) < tolerance, where);
            break;
        }
        // A whole paragraph prints exactly where the whole document has it.
        for (const PrintedLine &reference : whole_) {
            // Part of a paragraph, such as "sits centred", equals no reference text and is checked
            // by its alignment alone.
            if (reference.text == line.text)
                QVERIFY2(qAbs(reference.left - line.left) < tolerance, where);
        }
    }
}

QTEST_MAIN(SelectionPrintTest)
#include "test_selection_print.moc"
