// Printed pages, through the converter and through Print: every page keeps
// its four margins, a document printed in pieces comes out as one layout of
// the whole would put it, and a document too tall for one layout still gives
// every page. Pages are read back with pdftotext -bbox and pdfinfo.
#include "DocumentPrinter.h"
#include "Form1.h"
#include "HeadlessRun.h"
#include "PdfPages.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr double kMargin = 25.0 * 72 / 25.4; // points
constexpr double kSlack = 0.75;              // pdftotext rounds, glyph boxes overhang a little

using Word = PdfWord;
using Page = PdfPage;

QList<Page> pdfPages(const QString &pdf) { return readPdfPages(pdf); }

int pdfPageCount(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    static const QRegularExpression pagesRe(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto m = pagesRe.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

// Paragraphs of different lengths and sizes in a font every test machine
// has; with `extras`, paragraph spacing, a forced page break and a table.
QByteArray sampleDocument(int paragraphs, bool extras)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\f0\\fs" + QByteArray::number(20 + (i % 4) * 6);
        if (extras && i % 7 == 3)
            rtf += "\\sb240\\sa120";
        rtf += " Para" + QByteArray::number(i);
        for (int w = 0; w < (i * 5) % 31; ++w)
            rtf += " word" + QByteArray::number(w);
        rtf += "\\par\n";
        if (extras && i == paragraphs / 3)
            rtf += "\\page\n";
        if (extras && i == paragraphs / 2) {
            for (int r = 0; r < 30; ++r)
                rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl Row" + QByteArray::number(r) + "\\cell Cell"
                       + QByteArray::number(r) + "\\cell\\row\n";
        }
    }
    return rtf + "}";
}

QString printToPdf(const QTextDocument &document, const QString &pdf, int pieceCharacters)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const PrintOutcome outcome = printTextDocument(document, &printer, pieceCharacters);
    return outcome.printed ? QString() : outcome.error;
}

// Every word of every page lies inside the page's margins, each page's
// first line starts at the top margin and a full page's last line ends
// within a line of the bottom one. The one-line pages of a forced break
// and the last page are not full.
void checkEveryPageMargins(const QList<Page> &pages, double lineRoom)
{
    QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        QVERIFY2(!page.words.isEmpty(), qPrintable(QStringLiteral("page %1 is empty").arg(i + 1)));
        double top = 1e9, bottom = -1, left = 1e9, right = -1;
        for (const Word &word : page.words) {
            top = qMin(top, word.box.top());
            bottom = qMax(bottom, word.box.bottom());
            left = qMin(left, word.box.left());
            right = qMax(right, word.box.right());
        }
        const QString where = QStringLiteral("page %1: left %2 top %3 right %4 bottom %5")
                                  .arg(i + 1)
                                  .arg(left)
                                  .arg(top)
                                  .arg(page.size.width() - right)
                                  .arg(page.size.height() - bottom);
        QVERIFY2(left >= kMargin - kSlack && qAbs(left - kMargin) <= kSlack, qPrintable(where));
        QVERIFY2(page.size.width() - right >= kMargin - kSlack, qPrintable(where));
        QVERIFY2(top >= kMargin - kSlack && top <= kMargin + 6, qPrintable(where));
        QVERIFY2(page.size.height() - bottom >= kMargin - kSlack, qPrintable(where));
        const bool full = bottom - top > page.size.height() / 2;
        if (full && i + 1 < pages.size())
            QVERIFY2(page.size.height() - bottom <= kMargin + lineRoom, qPrintable(where));
    }
}

} // namespace

class PrintedPagesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }
    void piecesPrintAsOneLayout_data();
    void piecesPrintAsOneLayout();
    void noLineCrossesTheBottomMargin_data();
    void noLineCrossesTheBottomMargin();
    void converterKeepsEveryPagesMargins();
    void printKeepsEveryPagesMargins();
    void tallDocumentGivesEveryPage();
    void printOutOfMemorySaysSoAndLeavesNoFile();

private:
    QString load(RichTextBox &box, const QByteArray &rtf, const QString &name)
    {
        const QString path = dir_.filePath(name);
        writeFileBytes(path, rtf);
        box.setFontName(QStringLiteral("Liberation Sans"));
        return box.LoadFile(path) ? path : QString();
    }

    QTemporaryDir dir_;
};

void PrintedPagesTest::piecesPrintAsOneLayout_data()
{
    QTest::addColumn<bool>("extras");
    QTest::addColumn<int>("pieceCharacters");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("defaultPoints"); // the document's default font, 0 as loaded
    QTest::newRow("paragraphs, tiny pieces") << false << 1 << 220 << 0;
    QTest::newRow("paragraphs, pieces of a few pages") << false << 6000 << 220 << 0;
    QTest::newRow("spacing, a page break and a table, tiny pieces") << true << 1 << 220 << 0;
    QTest::newRow("spacing, a page break and a table, pieces of a page") << true << 1500 << 220 << 0;
    QTest::newRow("a long document, pieces of a few pages") << false << 7000 << 6000 << 0;
    QTest::newRow("a long document, pieces of a page") << false << 2000 << 6000 << 0;
    // A piece begins with an empty paragraph in the default font, whose
    // line, large, reaches into the first line of a page.
    QTest::newRow("a large default font, tiny pieces") << false << 1 << 220 << 40;
}

// Printed in pieces of any size, every word lands on the page and at the
// place where one piece of the whole document puts it.
void PrintedPagesTest::piecesPrintAsOneLayout()
{
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    QFETCH(bool, extras);
    QFETCH(int, pieceCharacters);
    QFETCH(int, paragraphs);
    QFETCH(int, defaultPoints);
    RichTextBox box;
    QVERIFY(!load(box, sampleDocument(paragraphs, extras), QStringLiteral("pieces.rtf")).isEmpty());
    if (defaultPoints > 0) {
        QFont font = box.document()->defaultFont();
        font.setPointSize(defaultPoints);
        box.document()->setDefaultFont(font);
    }
    const QString whole = dir_.filePath(QStringLiteral("whole.pdf"));
    const QString pieces = dir_.filePath(QStringLiteral("pieces.pdf"));
    QCOMPARE(printToPdf(*box.document(), whole, 1 << 30), QString());
    QCOMPARE(printToPdf(*box.document(), pieces, pieceCharacters), QString());
    const QList<Page> expected = pdfPages(whole);
    const QList<Page> actual = pdfPages(pieces);
    QVERIFY(expected.size() >= 8);
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype p = 0; p < expected.size(); ++p) {
        QCOMPARE(actual[p].words.size(), expected[p].words.size());
        for (qsizetype w = 0; w < expected[p].words.size(); ++w) {
            const Word &a = actual[p].words[w];
            const Word &e = expected[p].words[w];
            QVERIFY2(a.text == e.text && qAbs(a.box.top() - e.box.top()) < 0.1 && qAbs(a.box.left() - e.box.left()) < 0.1,
                     qPrintable(QStringLiteral("page %1 word %2: %3 at %4,%5, expected %6 at %7,%8")
                                    .arg(p + 1)
                                    .arg(w)
                                    .arg(a.text)
                                    .arg(a.box.left())
                                    .arg(a.box.top())
                                    .arg(e.text)
                                    .arg(e.box.left())
                                    .arg(e.box.top())));
        }
    }
}

void PrintedPagesTest::noLineCrossesTheBottomMargin_data()
{
    QTest::addColumn<int>("pieceCharacters");
    QTest::newRow("one piece") << (1 << 30);
    QTest::newRow("the program's pieces") << kPrintPieceCharacters;
    QTest::newRow("pieces of a few pages") << 7000;
}

// A long document of mixed sizes: Qt lays a long text out in steps, and a
// step that resumed near a page's end left a paragraph's first line across
// the page's end, below the margin, now and then over a few hundred pages.
void PrintedPagesTest::noLineCrossesTheBottomMargin()
{
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    QFETCH(int, pieceCharacters);
    RichTextBox box;
    QVERIFY(!load(box, sampleDocument(6000, false), QStringLiteral("long.rtf")).isEmpty());
    const QString pdf = dir_.filePath(QStringLiteral("long.pdf"));
    QCOMPARE(printToPdf(*box.document(), pdf, pieceCharacters), QString());
    const QList<Page> pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 100, qPrintable(QString::number(pages.size())));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        for (const Word &word : pages[p].words) {
            QVERIFY2(pages[p].size.height() - word.box.bottom() >= kMargin - kSlack,
                     qPrintable(QStringLiteral("page %1: %2 ends %3 pt above the page's end")
                                    .arg(p + 1)
                                    .arg(word.text)
                                    .arg(pages[p].size.height() - word.box.bottom())));
        }
    }
}

void PrintedPagesTest::converterKeepsEveryPagesMargins()
{
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    const QString input = dir_.filePath(QStringLiteral("margins.TLO"));
    writeFileBytes(input, sampleDocument(160, false));
    const HeadlessRun run = runHeadless({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                         dir_.path(), input});
    QVERIFY2(run.status == 0, run.err.constData());
    checkEveryPageMargins(pdfPages(dir_.filePath(QStringLiteral("margins.pdf"))), 24);
}

void PrintedPagesTest::printKeepsEveryPagesMargins()
{
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    Form1 *document = frame.activeDocument();
    QVERIFY(document);
    QVERIFY(!load(*document->T1, sampleDocument(160, false), QStringLiteral("print.TLO")).isEmpty());
    const QString pdf = dir_.filePath(QStringLiteral("printed.pdf"));
    scripted.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    scripted.printAnswers << true;
    frame.menuItem(QStringLiteral("print"))->trigger();
    QCOMPARE(scripted.messages().size(), 0);
    checkEveryPageMargins(pdfPages(pdf), 24);
}

// Qt's text layout measures in 26.6 fixed point, which wraps past about
// 2,800 A4 pages at the PDF's 1,200 dpi: such a document came out as one
// empty page. A file of over 9,000,000 bytes made of the same part again
// and again, each part ending in a page break, gives exactly as many pages
// per part as a file of two parts.
void PrintedPagesTest::tallDocumentGivesEveryPage()
{
    if (!havePoppler())
        QSKIP("pdftotext and pdfinfo (poppler-utils) are not installed");
    // Large type and short paragraphs: many pages for few characters, so
    // the test stays quick while the pages go far past the old limit.
    QByteArray part;
    for (int i = 0; i < 40; ++i)
        part += "\\pard\\f0\\fs96 {\\b p" + QByteArray::number(i) + "}{\\i x}{\\ul y}{\\b\\i z}{\\b\\ul w}\\par\n";
    part += "\\page\n";
    const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\n";
    const int parts = int(9'100'000 / part.size()) + 1;
    QByteArray large = head;
    large.reserve(qsizetype(parts) * part.size() + 100);
    for (int i = 0; i < parts; ++i)
        large += part;
    large += "}";
    QVERIFY(large.size() > 9'000'000);
    writeFileBytes(dir_.filePath(QStringLiteral("tall.TLO")), large);
    writeFileBytes(dir_.filePath(QStringLiteral("short.TLO")), head + part + part + "}");

    const HeadlessRun run = runHeadless({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                         dir_.path(), dir_.filePath(QStringLiteral("short.TLO")),
                                         dir_.filePath(QStringLiteral("tall.TLO"))},
                                        QString(), 580000);
    QVERIFY2(run.status == 0, run.err.constData());
    const int two = pdfPageCount(dir_.filePath(QStringLiteral("short.pdf")));
    QVERIFY2(two >= 4 && two % 2 == 0, qPrintable(QString::number(two)));
    const int all = pdfPageCount(dir_.filePath(QStringLiteral("tall.pdf")));
    QVERIFY2(two / 2 * parts > 3000, "the pages go past what one layout measures");
    QCOMPARE(all, two / 2 * parts);
}

// Print from the window running out of memory part-way (injected at the
// second page): the user is told why, and no half-written PDF is left.
void PrintedPagesTest::printOutOfMemorySaysSoAndLeavesNoFile()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    Form1 *document = frame.activeDocument();
    QVERIFY(document);
    QVERIFY(!load(*document->T1, sampleDocument(160, false), QStringLiteral("memory.TLO")).isEmpty());
    const QString pdf = dir_.filePath(QStringLiteral("out-of-memory.pdf"));
    scripted.onPrint = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    scripted.printAnswers << true;
    qputenv("TULIVO_TEST_PRINT_OUT_OF_MEMORY_AT_PAGE", "2");
    frame.menuItem(QStringLiteral("print"))->trigger();
    qunsetenv("TULIVO_TEST_PRINT_OUT_OF_MEMORY_AT_PAGE");
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().text.contains(QLatin1String("not enough memory")), qPrintable(messages.first().text));
    QCOMPARE(messages.first().icon, MsgIcon::Critical);
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(PrintedPagesTest)
#include "test_printed_pages.moc"
