// Printed pages have margins: 25 mm on every side, or the paper and margins
// a document states (\paperw, \paperh, \margl, \margr, \margt, \margb), which
// a save writes back. Places are read back from PDFs with pdftotext -bbox.
#include "HeadlessRun.h"
#include "PageSetup.h"
#include "PdfPages.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "Rtf.h"
#include "RtfReader.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr double kPointsPerTwip = 1.0 / 20;
constexpr double kSlack = 0.75; // points: pdftotext rounds, glyph boxes overhang a little

using Word = PdfWord;
using Page = PdfPage;

QList<Page> pdfPages(const QString &pdf) { return readPdfPages(pdf); }

// Distances of text from the paper's edges, the least over all pages.
struct Distances
{
    double left = 1e9, top = 1e9, right = 1e9, bottom = 1e9;
    void take(const QRectF &box, const QSizeF &paper)
    {
        left = qMin(left, box.left());
        top = qMin(top, box.top());
        right = qMin(right, paper.width() - box.right());
        bottom = qMin(bottom, paper.height() - box.bottom());
    }
    QString toString() const
    {
        return QStringLiteral("left %1 top %2 right %3 bottom %4").arg(left).arg(top).arg(right).arg(bottom);
    }
};

// Where pdftotext finds the words.
Distances textDistances(const QList<Page> &pages)
{
    Distances d;
    for (const Page &page : pages)
        for (const Word &word : page.words)
            d.take(word.box, page.size);
    return d;
}

// Where ink lands on the paper, from the pages drawn by pdftoppm at 72 DPI
// (a pixel a point). Qt's layout also hands the PDF the line before the
// first line of a page, clipped away on the page, so that the text a
// reader extracts holds lines the paper does not show; this reads the paper.
Distances inkDistances(const QString &pdf, int pageCount, const QString &scratch)
{
    Distances d;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"), pdf, scratch});
    p.waitForFinished(60000);
    for (int i = 1; i <= pageCount; ++i) {
        const int digits = QString::number(pageCount).size();
        const QImage page(QStringLiteral("%1-%2.pgm").arg(scratch).arg(i, digits, 10, QLatin1Char('0')));
        if (page.isNull())
            return Distances{-1, -1, -1, -1};
        QRect ink;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 160)
                    ink |= QRect(x, y, 1, 1);
        if (!ink.isNull())
            d.take(QRectF(ink), page.size());
    }
    return d;
}

// An RTF document of `paragraphs` long paragraphs in a font every test
// machine has, with `pageWords` in its header.
QByteArray longDocument(const QByteArray &pageWords, int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}" + pageWords + "\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\f0\\fs24 Paragraph " + QByteArray::number(i);
        for (int w = 0; w < 12; ++w)
            rtf += " lorem ipsum dolor";
        rtf += "\\par\n";
    }
    return rtf + "}";
}

struct Run
{
    int status = -1;
    QByteArray err;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

PageSetup readPage(const QByteArray &rtf, rtf::ReadMode mode = rtf::ReadMode::Auto)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::readRtf(cursor, rtf, QTextCharFormat(), mode);
    return pageSetupOf(document);
}

PageSetup pageOf(std::initializer_list<std::pair<PageValue, int>> values)
{
    PageSetup page;
    for (const auto &[which, twips] : values)
        page.set(which, twips);
    return page;
}

} // namespace

class PageMarginsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pageIsReadAndWrittenBack_data();
    void pageIsReadAndWrittenBack();
    void pasteAndCopyLeaveThePage();
    void pdfMargins_data();
    void pdfMargins();
    void selectionPrintsInsideMargins();

private:
    QTemporaryDir dir_;
};

void PageMarginsTest::initTestCase()
{
    QVERIFY(dir_.isValid());
}

void PageMarginsTest::pageIsReadAndWrittenBack_data()
{
    using V = PageValue;
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<PageSetup>("expected");
    QTest::newRow("none stated") << QByteArray() << PageSetup();
    QTest::newRow("WordPad's letter page")
        << QByteArray("\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440")
        << pageOf({{V::PaperWidth, 12240}, {V::PaperHeight, 15840}, {V::MarginLeft, 1800},
                   {V::MarginRight, 1800}, {V::MarginTop, 1440}, {V::MarginBottom, 1440}});
    QTest::newRow("left margin only") << QByteArray("\\margl2880") << pageOf({{V::MarginLeft, 2880}});
    QTest::newRow("zero margins") << QByteArray("\\margl0\\margt0") << pageOf({{V::MarginLeft, 0}, {V::MarginTop, 0}});
    QTest::newRow("impossible values dropped")
        << QByteArray("\\margl-720\\margr99999999\\paperw10\\paperh16838") << pageOf({{V::PaperHeight, 16838}});
}

void PageMarginsTest::pageIsReadAndWrittenBack()
{
    QFETCH(QByteArray, header);
    QFETCH(PageSetup, expected);
    const QByteArray file = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + header + "\\pard\\f0 Text\\par}";
    QCOMPARE(readPage(file), expected);
    // Large files are read on a second thread; the page comes from there too.
    QCOMPARE(readPage(file, rtf::ReadMode::TwoThreads), expected);

    // Open and save as the program does: the page survives the round trip.
    const QString in = dir_.filePath(QStringLiteral("in.rtf"));
    const QString out = dir_.filePath(QStringLiteral("out.rtf"));
    QVERIFY(writeFile(in, file));
    RichTextBox box;
    QVERIFY(box.LoadFile(in));
    QCOMPARE(pageSetupOf(*box.document()), expected);
    QVERIFY(box.SaveFile(out));
    QFile saved(out);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    QCOMPARE(readPage(bytes), expected);
    QCOMPARE(bytes.contains("\\marg") || bytes.contains("\\paper"), expected.statesAny());
}

void PageMarginsTest::pasteAndCopyLeaveThePage()
{
    RichTextBox box;
    const QString in = dir_.filePath(QStringLiteral("page.rtf"));
    QVERIFY(writeFile(in, "{\\rtf1\\ansi\\margl2880 Kept text\\par}"));
    QVERIFY(box.LoadFile(in));
    const PageSetup page = pageOf({{PageValue::MarginLeft, 2880}});
    QCOMPARE(pageSetupOf(*box.document()), page);

    // The page is the document's own, not the clipboard's.
    box.setSelStart(4);
    box.setSelRTF(QStringLiteral("{\\rtf1\\ansi\\margl100\\margr100 pasted}"));
    QCOMPARE(pageSetupOf(*box.document()), page);
    QVERIFY(box.Text().contains(QLatin1String("pasted")));

    // A copied selection, even all of the text, carries no page.
    box.selectAll();
    QVERIFY(!box.SelRTF().contains(QLatin1String("\\marg")));
}

void PageMarginsTest::pdfMargins_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QSizeF>("paper");     // points; empty: the printer's own
    QTest::addColumn<QRectF>("margins");   // left, top, right, bottom in points
    const double mm25 = 25.0 * 72 / 25.4;
    QTest::newRow("default 25 mm") << QByteArray() << QSizeF() << QRectF(mm25, mm25, mm25, mm25);
    QTest::newRow("2 inches left") << QByteArray("\\margl2880") << QSizeF() << QRectF(144, mm25, mm25, mm25);
    QTest::newRow("letter, WordPad's margins")
        << QByteArray("\\paperw12240\\paperh15840\\margl1800\\margr1800\\margt1440\\margb1440") << QSizeF(612, 792)
        << QRectF(90, 72, 90, 72);
    QTest::newRow("landscape A4") << QByteArray("\\paperw16838\\paperh11906") << QSizeF(841.9, 595.3)
                                  << QRectF(mm25, mm25, mm25, mm25);
    QTest::newRow("margins leaving no room fall back")
        << QByteArray("\\paperw12240\\paperh15840\\margl7000\\margr7000") << QSizeF(612, 792)
        << QRectF(mm25, mm25, mm25, mm25);
}

void PageMarginsTest::pdfMargins()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");
    QFETCH(QByteArray, header);
    QFETCH(QSizeF, paper);
    QFETCH(QRectF, margins);
    const QString name = QStringLiteral("doc%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' '))
                             .remove(QLatin1Char(','));
    const QString input = dir_.filePath(name + QStringLiteral(".TLO"));
    QVERIFY(writeFile(input, longDocument(header, 40)));
    const HeadlessRun run =
        runHeadless({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), dir_.path(), input});
    QVERIFY2(run.status == 0, run.err.constData());

    const QString pdf = dir_.filePath(name + QStringLiteral(".pdf"));
    const QList<Page> pages = pdfPages(pdf);
    QVERIFY2(pages.size() >= 2, "the document fills more than one page");
    if (paper.isValid()) {
        QVERIFY2(qAbs(pages.first().size.width() - paper.width()) < 1
                     && qAbs(pages.first().size.height() - paper.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(pages.first().size.width()).arg(pages.first().size.height())));
    }
    // Text begins at the left and top margin and fills the width up to
    // near the right one; no ink lands in any margin.
    const Distances text = textDistances(pages);
    QVERIFY2(qAbs(text.left - margins.left()) <= kSlack, qPrintable(text.toString()));
    QVERIFY2(text.right >= margins.width() - kSlack && text.right <= margins.width() + 60, qPrintable(text.toString()));
    const QRectF first = pages.first().words.first().box;
    QVERIFY2(qAbs(first.left() - margins.left()) <= kSlack && qAbs(first.top() - margins.top()) <= kSlack,
             qPrintable(QStringLiteral("%1, %2").arg(first.left()).arg(first.top())));
    const Distances ink = inkDistances(pdf, int(pages.size()), dir_.filePath(name));
    QVERIFY2(ink.left >= margins.left() - 1 && ink.top >= margins.top() - 1 && ink.right >= margins.width() - 1
                 && ink.bottom >= margins.height() - 1,
             qPrintable(ink.toString()));
    QVERIFY2(ink.bottom <= margins.height() + 40, qPrintable(ink.toString())); // the pages are full
}

void PageMarginsTest::selectionPrintsInsideMargins()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    RichTextBox box;
    const QString in = dir_.filePath(QStringLiteral("selection.rtf"));
    QVERIFY(writeFile(in, longDocument("\\margl2880\\margt2160", 3)));
    QVERIFY(box.LoadFile(in));
    QTextCursor c = box.textCursor();
    c.setPosition(box.document()->findBlockByNumber(1).position());
    c.setPosition(box.document()->findBlockByNumber(2).position() + 5, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.filePath(QStringLiteral("selection.pdf"));
    printer.setOutputFileName(pdf);
    box.SelPrint(&printer);
    const QList<Page> pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages.first().words.first().text, QStringLiteral("Paragraph"));
    const Distances d = textDistances(pages);
    QVERIFY2(qAbs(d.left - 2880 * kPointsPerTwip) <= kSlack, qPrintable(QString::number(d.left)));
    QVERIFY2(qAbs(d.top - 2160 * kPointsPerTwip) <= 3, qPrintable(QString::number(d.top)));
}

QTEST_MAIN(PageMarginsTest)
#include "test_page_margins.moc"
