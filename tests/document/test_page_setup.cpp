// File > Page Setup and File > Print Preview: the page chosen is the
// document's (read, written, one undo step), and print, preview and the
// converter's PDF all lay the pages out on it.
#include "Form1.h"
#include "HeadlessRun.h"
#include "PageSetup.h"
#include "PageSetupDialog.h"
#include "PdfPages.h"
#include "PrintPreview.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QComboBox>
#include <QMdiArea>
#include <QTextBlock>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// 72 points and 25.4 mm both make an inch, so a margin of 30 mm is about 85.04 points, the unit in
// which the PDF checks compare.
constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kSlack = 0.75; // points: pdftotext rounds, glyph boxes overhang a little

// A5 on its side, margins of different widths all round (mm).
const QMarginsF kMargins(30, 20, 15, 25);
// The margins belong to the page as it lies: the 30 mm on the left run along the short edge of the
// turned sheet, which is 210 mm wide and 148 mm high. Four different widths make a swapped or
// turned margin show up in the checks.
QPageLayout chosenPage()
{
    return QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, kMargins, QPageLayout::Millimeter);
}

// Each paragraph carries its number, counted from 0, so a test can tell from the first words of a
// PDF where the printing began. At 12 points (\fs24 counts half points) thirty of them run over
// several pages.
QByteArray longDocument(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Liberation Sans;}}\n";
    for (int i = 0; i < paragraphs; ++i) {
        rtf += "\\pard\\f0\\fs24 Paragraph " + QByteArray::number(i);
        for (int w = 0; w < 10; ++w)
            rtf += " lorem ipsum dolor";
        rtf += "\\par\n";
    }
    return rtf + "}";
}

// A main window with one document window, loaded with thirty paragraphs that state no page of
// their own. The tests reach the dialogs through the menu, and the scripted answers stand in for
// the user. `doc` belongs to the window it came from, so it must not be used once that window is
// closed.
struct Workbench
{
    frmMain frame;
    ScriptedInteraction scripted;
    QTemporaryDir dir;
    Form1 *doc = nullptr;

    Workbench()
    {
        frame.menuItem(QStringLiteral("new"))->trigger();
        doc = frame.activeDocument();
        const QString in = dir.filePath(QStringLiteral("long.rtf"));
        writeFileBytes(in, longDocument(30));
        doc->T1->LoadFile(in);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    // The answer is queued before the command is triggered, because the command asks for it while
    // it runs. When trigger() returns, the page is already in the document.
    void setPage(const QPageLayout &page)
    {
        scripted.pageSetupAnswers << page;
        frame.menuItem(QStringLiteral("pagesetup"))->trigger();
    }
    // Prints through the Print command, accepting its dialog, with the printer turned to a PDF
    // file before anything is drawn. The path is captured by value because the handler stays set
    // after this function has returned.
    void printTo(const QString &pdf)
    {
        scripted.printAnswers << true;
        scripted.onPrint = [pdf](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
        };
        frame.menuItem(QStringLiteral("print"))->trigger();
    }
};

// Looks for the program on the search path. Tests that read words back out of a PDF skip
// themselves without it.
bool havePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// Every page is the chosen paper, and the text keeps to the chosen margins,
// beginning at the top left one.
void checkPages(const QList<PdfPage> &pages)
{
    QVERIFY2(pages.size() >= 2, "the document fills more than one page");
    // QPageSize gives A5 upright, 420 x 595 points, so the sides are swapped to get the sheet on
    // its side.
    const QSizeF paper = QPageSize(QPageSize::A5).size(QPageSize::Point).transposed();
    // In points the left margin is about 85 and the right one 42.5, so with the slack every word
    // must lie between about 84.3 and 553.2 across.
    const QMarginsF m = kMargins * kPointsPerMm;
    for (const PdfPage &page : pages) {
        QVERIFY2(qAbs(page.size.width() - paper.width()) < 1 && qAbs(page.size.height() - paper.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(page.size.width()).arg(page.size.height())));
        for (const PdfWord &word : page.words) {
            // (Across only: Qt hands the PDF the lines next to a page's
            // own, clipped away, above and below the page's text.)
            QVERIFY2(word.box.left() >= m.left() - kSlack && word.box.right() <= paper.width() - m.right() + kSlack,
                     qPrintable(word.text));
        }
    }
    // The first page has no line before its own, so here the height can be checked as well: the
    // first word must begin about 85 points from the left and 56.7 from the top.
    const QRectF first = pages.first().words.first().box;
    QVERIFY2(qAbs(first.left() - m.left()) <= kSlack && qAbs(first.top() - m.top()) <= kSlack,
             qPrintable(QStringLiteral("%1, %2").arg(first.left()).arg(first.top())));
}

// Flattens the pages into one string of words with their places, so two PDFs can be compared at
// once. Places are rounded to whole points: a word at 85.04, 56.7 ends in "@85,57". A word that
// moved to another line or page changes the string.
QString pageText(const QList<PdfPage> &pages)
{
    QStringList words;
    for (const PdfPage &page : pages)
        for (const PdfWord &word : page.words)
            words << QStringLiteral("%1@%2,%3").arg(word.text).arg(qRound(word.box.left())).arg(qRound(word.box.top()));
    return words.join(QLatin1Char(' '));
}

// Loads the file into a new box, so the page returned can come only from what was written, not
// from the state of the box that saved it.
PageSetup readBack(const QString &path)
{
    RichTextBox box;
    box.LoadFile(path);
    return pageSetupOf(*box.document());
}

} // namespace

// QtTest calls a slot ending in _data first and then runs its test once for each row. Every test
// builds its own window, box or dialog, so none depends on what another left behind.
class PageSetupTest : public QObject
{
    Q_OBJECT
private slots:
    void landscapeIsReadAndWritten_data();
    void landscapeIsReadAndWritten();
    void dialogShowsThePageAsItPrints();
    void chosenPageIsOneUndoStep();
    void cancelChangesNothing();
    void dialogFields_data();
    void dialogFields();
    void printAndPdfUseThePage_data();
    void printAndPdfUseThePage();
    void previewShowsThePrintedPages();
    void printFromPreview_data();
    void printFromPreview();
    void previewDialog();
    void dialogKeepsTheDocumentsOwnPaper();
};

void PageSetupTest::landscapeIsReadAndWritten_data()
{
    // Paper sizes in RTF are in twips, 20 to the point: 11906 / 20 = 595.3 and 16838 / 20 = 841.9,
    // the A4 size expected below.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSizeF>("printed"); // points
    const QSizeF a4(595.3, 841.9);
    QTest::newRow("upright A4") << QByteArray("\\paperw11906\\paperh16838") << false << a4;
    QTest::newRow("A4 as it lies, with the flag") << QByteArray("\\paperw16838\\paperh11906\\landscape") << true
                                                 << a4.transposed();
    QTest::newRow("A4 given upright, with the flag") << QByteArray("\\paperw11906\\paperh16838\\landscape") << true
                                                    << a4.transposed();
    // No paper is stated here, so the expected size is an invalid QSizeF: the test then checks
    // only that the page is wider than high.
    QTest::newRow("the flag alone") << QByteArray("\\landscape") << true << QSizeF();
}

void PageSetupTest::landscapeIsReadAndWritten()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, landscape);
    QFETCH(QSizeF, printed);
    QTemporaryDir dir;
    const QString in = dir.filePath("in.rtf");
    const QString out = dir.filePath("out.rtf");
    writeFileBytes(in, "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + header + "\\pard\\f0 Text\\par}");
    RichTextBox box;
    QVERIFY(box.LoadFile(in));
    const PageSetup page = pageSetupOf(*box.document());
    QCOMPARE(page.landscape, landscape);
    QVERIFY(box.SaveFile(out));
    // Checked both ways: the flag must be written for a page on its side and must be absent for an
    // upright one.
    QCOMPARE(readFileBytes(out).contains("\\landscape"), landscape);
    QCOMPARE(readBack(out), page);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    applyPageSetup(printer, page);
    // fullRectPoints() gives whole points, 595 for 595.3, which is why the comparison below allows
    // a difference of up to one point.
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    QCOMPARE(paper.width() > paper.height(), landscape);
    if (printed.isValid())
        QVERIFY2(qAbs(paper.width() - printed.width()) < 1 && qAbs(paper.height() - printed.height()) < 1,
                 qPrintable(QStringLiteral("%1 x %2").arg(paper.width()).arg(paper.height())));
}

void PageSetupTest::dialogShowsThePageAsItPrints()
{
    Workbench w;
    const QString in = w.path("margin.rtf");
    // 12240 x 15840 twips are 8.5 x 11 inches, Letter, and \margl2880 is 2 inches, or 50.8 mm. The
    // other three margins are left unstated, and the dialog must show them as 25 mm.
    writeFileBytes(in, "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl2880 Text\\par}");
    QVERIFY(w.doc->T1->LoadFile(in));
    // An empty answer cancels the dialog; only what it was shown with matters here.
    w.scripted.pageSetupAnswers << std::nullopt;
    w.frame.menuItem("pagesetup")->trigger();
    QCOMPARE(w.scripted.shown.size(), 1);
    const ShownDialog shown = w.scripted.shown.first();
    QCOMPARE(shown.kind, QString("page"));
    QCOMPARE(shown.parent, w.doc);
    // isEquivalentTo() compares the sizes and not the names, so a paper known only by its measures
    // passes too.
    QVERIFY(shown.page.pageSize().isEquivalentTo(QPageSize(QPageSize::Letter)));
    QCOMPARE(shown.page.orientation(), QPageLayout::Portrait);
    const QMarginsF mm = shown.page.margins(QPageLayout::Millimeter);
    QVERIFY2(qAbs(mm.left() - 50.8) < 0.05 && qAbs(mm.right() - 25) < 0.05 && qAbs(mm.top() - 25) < 0.05
                 && qAbs(mm.bottom() - 25) < 0.05,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(mm.left()).arg(mm.top()).arg(mm.right()).arg(mm.bottom())));
}

void PageSetupTest::chosenPageIsOneUndoStep()
{
    Workbench w;
    QTextDocument *text = w.doc->T1->document();
    const PageSetup before = pageSetupOf(*text);
    // The loaded text states no page, so whatever is found afterwards was put there by the dialog.
    QVERIFY(!before.statesAny());
    QSignalSpy changed(w.doc->T1, &RichTextBox::textChanged); // what the recovery copy follows
    w.setPage(chosenPage());

    const PageSetup after = pageSetupOf(*text);
    QVERIFY(after.landscape);
    // Millimetres become twips as mm / 25.4 * 1440, rounded: 210 mm give 11905.5, stored as 11906,
    // and 15 mm give 850.4, stored as 850.
    QCOMPARE(after.value(PageValue::PaperWidth), 11906); // 210 mm, as it lies
    QCOMPARE(after.value(PageValue::PaperHeight), 8391); // 148 mm
    QCOMPARE(after.value(PageValue::MarginLeft), 1701);  // 30 mm
    QCOMPARE(after.value(PageValue::MarginTop), 1134);   // 20 mm
    QCOMPARE(after.value(PageValue::MarginRight), 850);  // 15 mm
    QCOMPARE(after.value(PageValue::MarginBottom), 1417); // 25 mm
    QVERIFY(changed.count() >= 1);
    const QString textBefore = w.doc->T1->Text();

    QVERIFY(text->isUndoAvailable());
    // A single undo must take back the paper, the orientation and all four margins together, and
    // leave the text as it was.
    text->undo();
    QCOMPARE(pageSetupOf(*text), before);
    QCOMPARE(w.doc->T1->Text(), textBefore);
    QVERIFY(text->isRedoAvailable());
    text->redo();
    QCOMPARE(pageSetupOf(*text), after);

    // Saved and read back, the document keeps the page.
    const QString saved = w.path("page.TLO");
    QVERIFY(w.doc->T1->SaveFile(saved));
    QCOMPARE(readBack(saved), after);
}

void PageSetupTest::cancelChangesNothing()
{
    Workbench w;
    QTextDocument *text = w.doc->T1->document();
    // Counted before any dialog, so that a step of undo left by either the cancelled dialog or the
    // unchanged page would show.
    const int steps = text->availableUndoSteps();
    w.scripted.pageSetupAnswers << std::nullopt;
    w.frame.menuItem("pagesetup")->trigger();
    QVERIFY(!pageSetupOf(*text).statesAny());
    // OK on the page as it already prints changes nothing either.
    w.scripted.pageSetupAnswers << w.scripted.shown.first().page;
    w.frame.menuItem("pagesetup")->trigger();
    QVERIFY(!pageSetupOf(*text).statesAny());
    QCOMPARE(text->availableUndoSteps(), steps);
    // With no document window, no dialog.
    w.scripted.messageAnswers << MsgAnswer::No;
    w.frame.workspace()->closeAllSubWindows();
    QTRY_VERIFY(!w.frame.activeDocument());
    // Forgets the dialogs shown so far, so the count below covers just the two commands triggered
    // with no document open.
    w.scripted.shown.clear();
    w.frame.menuItem("pagesetup")->trigger();
    w.frame.menuItem("preview")->trigger();
    QCOMPARE(w.scripted.shown.size(), 0);
}

void PageSetupTest::dialogFields_data()
{
    QTest::addColumn<QString>("paper");
    QTest::addColumn<bool>("landscape");
    // The rectangle only carries four numbers: its width and height stand for the right and bottom
    // margins.
    QTest::addColumn<QRectF>("given"); // margins: left, top, right, bottom in mm
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("A4 upright") << "A4" << false << QRectF(25, 25, 25, 25) << true;
    QTest::newRow("Letter on its side") << "Letter" << true << QRectF(10, 12.5, 20, 30) << true;
    QTest::newRow("no margins") << "A5" << false << QRectF(0, 0, 0, 0) << true;
    // A5 is 148 mm across: 60 + 62 leave 26 mm, 60 + 63 only 25.
    QTest::newRow("an inch left across") << "A5" << false << QRectF(60, 10, 62, 10) << true;
    QTest::newRow("less than an inch across") << "A5" << false << QRectF(60, 10, 63, 10) << false;
    // On its side A5 is 148 mm high, so 60 + 63 leave 25 mm down the page, just under the 25.4 mm
    // of an inch.
    QTest::newRow("less than an inch down, on its side") << "A5" << true << QRectF(10, 60, 10, 63) << false;
}

void PageSetupTest::dialogFields()
{
    QFETCH(QString, paper);
    QFETCH(bool, landscape);
    QFETCH(QRectF, given);
    // width() and height() are used because right() would add the left margin: for 60 and 62 it
    // would give 122.
    const QMarginsF margins(given.left(), given.top(), given.width(), given.height());
    QFETCH(bool, acceptable);
    PageSetupDialog dialog(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(25, 25, 25, 25),
                                       QPageLayout::Millimeter));
    QCOMPARE(dialog.windowTitle(), QString("Page Setup"));
    QCOMPARE(dialog.paperSize->currentText(), QPageSize(QPageSize::A4).name());
    // Matching the beginning finds an entry whose full name goes on after the word given; -1 means
    // that the list has no such paper.
    const int index = dialog.paperSize->findText(paper, Qt::MatchStartsWith);
    QVERIFY(index >= 0);
    dialog.paperSize->setCurrentIndex(index);
    (landscape ? dialog.landscape : dialog.portrait)->setChecked(true);
    dialog.marginLeft->setValue(margins.left());
    dialog.marginTop->setValue(margins.top());
    dialog.marginRight->setValue(margins.right());
    dialog.marginBottom->setValue(margins.bottom());
    QCOMPARE(dialog.isAcceptable(), acceptable);
    // The OK button must follow isAcceptable(), so a page with too little room for text cannot be
    // confirmed.
    QCOMPARE(dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), acceptable);
    const QPageLayout page = dialog.pageLayout();
    QVERIFY(page.pageSize().name().startsWith(paper));
    QCOMPARE(page.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (acceptable)
        QCOMPARE(page.margins(QPageLayout::Millimeter), margins);
}

void PageSetupTest::printAndPdfUseThePage_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("print") << "print";
    QTest::newRow("--convert-to pdf") << "convert";
}

void PageSetupTest::printAndPdfUseThePage()
{
    if (!havePoppler())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QString, how);
    Workbench w;
    w.setPage(chosenPage());
    QString pdf;
    if (how == "print") {
        pdf = w.path("printed.pdf");
        w.printTo(pdf);
    } else {
        // The converter sees only the saved file, so this way the page must survive writing and
        // reading before it reaches the PDF.
        const QString saved = w.path("saved.TLO");
        QVERIFY(w.doc->T1->SaveFile(saved));
        QCOMPARE(runHeadless({QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"), w.dir.path(), saved}).status,
                 0);
        pdf = w.path("saved.pdf");
    }
    checkPages(readPdfPages(pdf));
}

void PageSetupTest::previewShowsThePrintedPages()
{
    if (!havePoppler())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Workbench w;
    w.setPage(chosenPage());
    // With a selection too: the preview shows what Print would print.
    for (bool selection : {false, true}) {
        if (selection) {
            QTextCursor c = w.doc->T1->textCursor();
            // From the start of paragraph 3 to the start of paragraph 12, so paragraphs 3 to 11
            // are printed: still more than one page, as checkPages() requires.
            c.setPosition(w.doc->T1->document()->findBlockByNumber(3).position());
            c.setPosition(w.doc->T1->document()->findBlockByNumber(12).position(), QTextCursor::KeepAnchor);
            w.doc->T1->setTextCursor(c);
        }
        const QString printed = w.path(QStringLiteral("printed%1.pdf").arg(selection));
        const QString previewed = w.path(QStringLiteral("previewed%1.pdf").arg(selection));
        w.printTo(printed);
        // The preview is closed without printing; its pages go to a file of their own through the
        // handler below.
        w.scripted.previewAnswers << false;
        w.scripted.onPreview = [previewed](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(previewed);
        };
        w.frame.menuItem("preview")->trigger();
        QCOMPARE(w.scripted.shown.last().kind, QString("preview"));
        QCOMPARE(w.scripted.shown.last().parent, w.doc);
        const QList<PdfPage> pages = readPdfPages(previewed);
        checkPages(pages);
        QCOMPARE(pageText(pages), pageText(readPdfPages(printed)));
        QCOMPARE(pages.first().words.first().text, QString("Paragraph"));
        // Equal PDFs alone would not show that the selection counted. The number after the first
        // "Paragraph" does: 3 with the selection, 0 without.
        QCOMPARE(pages.first().words.at(1).text, selection ? QString("3") : QString("0"));
    }
}

void PageSetupTest::printFromPreview_data()
{
    QTest::addColumn<bool>("print");
    QTest::newRow("Print in the preview") << true;
    QTest::newRow("Close") << false;
}

void PageSetupTest::printFromPreview()
{
    QFETCH(bool, print);
    Workbench w;
    const QString pdf = w.path("fromPreview.pdf");
    w.scripted.previewAnswers << print;
    // Queued in both rows. When the preview is closed nothing may ask for it, which the list of
    // dialogs and the absent file confirm.
    w.scripted.printAnswers << true;
    w.scripted.onPrint = [pdf](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    };
    w.frame.menuItem("preview")->trigger();
    QStringList kinds;
    for (const ShownDialog &d : w.scripted.shown)
        kinds << d.kind;
    // Print goes through the print dialog as the Print command does.
    QCOMPARE(kinds, print ? QStringList({"preview", "print"}) : QStringList({"preview"}));
    if (print)
        QCOMPARE(w.scripted.shown.last().title, QString("Print"));
    QCOMPARE(QFile::exists(pdf), print);
}

void PageSetupTest::previewDialog()
{
    // The real preview, not shown: it draws the pages with the code it is
    // given, pages through them, and Print closes it accepted.
    QTemporaryDir dir;
    RichTextBox box;
    writeFileBytes(dir.filePath("long.rtf"), longDocument(30));
    QVERIFY(box.LoadFile(dir.filePath("long.rtf")));
    // Set to PDF output, the printer needs no real device behind it.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    int drawn = 0;
    // The drawing code refers to `drawn` and `box`, so both are declared before the preview and
    // outlive it.
    PrintPreview preview(printer, [&](QPrinter *p) {
        ++drawn;
        box.SelPrint(p);
    });
    QCOMPARE(preview.windowTitle(), QString("Print Preview"));
    // The dialog is never shown, so the drawing is asked for directly. How often the pages are
    // drawn is left open; once is enough.
    preview.view()->updatePreview();
    QVERIFY(drawn >= 1);
    QVERIFY2(preview.view()->pageCount() >= 2, qPrintable(QString::number(preview.view()->pageCount())));
    QCOMPARE(preview.findChild<QLabel *>("pageNumber")->text(),
             QStringLiteral("Page 1 of %1").arg(preview.view()->pageCount()));
    QPushButton *print = preview.findChild<QPushButton *>("previewPrint");
    QVERIFY(print);
    QCOMPARE(print->text(), QString("&Print..."));
    print->click();
    QCOMPARE(preview.result(), int(QDialog::Accepted));
}

void PageSetupTest::dialogKeepsTheDocumentsOwnPaper()
{
    // 200 x 300 mm is no paper of the list: it stays chosen, by its size.
    const QPageSize own(QSizeF(200, 300), QPageSize::Millimeter);
    PageSetupDialog dialog(QPageLayout(own, QPageLayout::Portrait, QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    QCOMPARE(dialog.paperSize->currentText(), QString("Custom (200 x 300 mm)"));
    const QSizeF mm = dialog.pageLayout().pageSize().size(QPageSize::Millimeter);
    QVERIFY2(qAbs(mm.width() - 200) < 0.5 && qAbs(mm.height() - 300) < 0.5,
             qPrintable(QStringLiteral("%1 x %2").arg(mm.width()).arg(mm.height())));
    // 200 mm less two margins of 20 leave 160 mm across, and 260 mm remain down the page, well
    // over an inch each way.
    QVERIFY(dialog.isAcceptable());
}

// Supplies main() with the application object that widgets need. The .moc file comes after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(PageSetupTest)
#include "test_page_setup.moc"
