// The lazy document layout draws, measures and hits what Qt's own layout
// does: small documents of varied formats are built twice, one laid out by
// each, and compared pixel for pixel, block by block and point by point;
// edits at the start, middle and end keep them equal; the view stays on its
// text while estimated heights above it become exact; a long document comes
// to rest with estimates where nothing was shown, and what a view is sent to
// is placed, drawn and hit as Qt places it; documents with frames go back to
// Qt's layout.
#include "LazyDocumentLayout.h"
#include "RichTextBox.h"
#include "Rtf.h"
#include "RtfFormats.h"
#include "TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <functional>

namespace {

using Builder = std::function<void(QTextCursor &)>;

// Width in pixels at which documents are first laid out. Some tests lay them out again at 0.6 of
// it, 216, so text that has been placed once must wrap anew.
constexpr qreal kPageWidth = 360;

// The foreground is set even for black, so text from here carries a colour of its own rather than
// falling back on the palette of whatever draws it.
QTextCharFormat sized(qreal points, const QColor &colour = Qt::black)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    format.setForeground(colour);
    return format;
}

QTextBlockFormat aligned(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    return format;
}

// A document laid out by Qt's layout, or by the lazy one.
std::unique_ptr<QTextDocument> makeDocument(const Builder &build, bool lazy, qreal width = kPageWidth)
{
    auto document = std::make_unique<QTextDocument>();
    // Both documents must measure with one font, or differing metrics would show up as layout
    // differences.
    document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    QImage picture(30, 18, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // The builders name this resource in their image formats, so it has to be in the document
    // before they run and before anything is measured.
    document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("picture")), picture);
    // The layout goes in before the builder runs, so it is told of the insertions as they happen
    // and does not start on finished text. The document takes ownership of it.
    if (lazy)
        document->setDocumentLayout(new LazyDocumentLayout(document.get()));
    QTextCursor cursor(document.get());
    build(cursor);
    // The page comes last, so the text is complete when the final width arrives. A height of -1
    // means no page breaks: the document is one tall page.
    document->setPageSize(QSizeF(width, -1));
    return document;
}

// Brings either kind of document to exact heights, so a comparison never sets an estimate against
// a final number. The cast decides which way: the lazy layout has to be told to go on to the end,
// while for Qt's asking for the size is enough.
void finishLayout(QTextDocument *document)
{
    if (auto *lazy = qobject_cast<LazyDocumentLayout *>(document->documentLayout()))
        lazy->layOutAll();
    else
        document->documentLayout()->documentSize(); // Qt lays out to the end
}

// Draws the whole document with the layout finished. The defaults of -1 mean no caret and no
// selection; selectTo is read only when selectFrom is 0 or more.
QImage render(QTextDocument *document, int cursorPosition = -1, int selectFrom = -1, int selectTo = -1)
{
    finishLayout(document);
    const QSizeF size = document->documentLayout()->documentSize();
    // The size is rounded up and widened by 20 pixels, so anything drawn past the document's edge
    // lands in the picture and takes part in the comparison.
    QImage image(qCeil(size.width()) + 20, qCeil(size.height()) + 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    // The clip covers the whole image. A smaller one would let a layout leave out blocks, and
    // differences there would go unseen.
    context.clip = QRectF(QPointF(0, 0), image.size());
    context.cursorPosition = cursorPosition;
    if (selectFrom >= 0) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(document);
        // The first call places the anchor and the second drags the position away from it. The
        // order of the two counts for a selection across table cells, whose corners are the anchor
        // and the position.
        selection.cursor.setPosition(selectFrom);
        selection.cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        selection.format.setBackground(Qt::darkBlue);
        selection.format.setForeground(Qt::white);
        context.selections.append(selection);
    }
    document->documentLayout()->draw(&painter, context);
    return image;
}

// Everything a view asks of a layout, compared between the two documents.
// The lazy layout's heights come first from its measuring threads: the size
// and, from the bottom up, each block's place rest on them; asking for a
// block lays it out here, and the size must not move.
void compareLayouts(QTextDocument *qt, QTextDocument *lazy, int selectFrom = -1, int selectTo = -1)
{
    // Both are finished before anything is compared. A failed check below returns from this
    // function alone, so the calling test carries on with its next step.
    finishLayout(qt);
    finishLayout(lazy);
    QCOMPARE(lazy->documentLayout()->documentSize(), qt->documentLayout()->documentSize());
    QCOMPARE(lazy->blockCount(), qt->blockCount());
    // Walks both documents from the last block up. The block counts were found equal just before,
    // so b stays valid for as long as a does.
    for (QTextBlock a = qt->lastBlock(), b = lazy->lastBlock(); a.isValid(); a = a.previous(), b = b.previous())
        QCOMPARE(lazy->documentLayout()->blockBoundingRect(b), qt->documentLayout()->blockBoundingRect(a));
    for (QTextBlock a = qt->begin(), b = lazy->begin(); a.isValid(); a = a.next(), b = b.next()) {
        // The line counts must agree before the loop below, which uses the index of a line in one
        // document to fetch its twin in the other.
        QCOMPARE(b.layout()->lineCount(), a.layout()->lineCount());
        for (int i = 0; i < a.layout()->lineCount(); ++i) {
            QCOMPARE(b.layout()->lineAt(i).textStart(), a.layout()->lineAt(i).textStart());
            QCOMPARE(b.layout()->lineAt(i).naturalTextRect(), a.layout()->lineAt(i).naturalTextRect());
        }
    }
    // Fetching the blocks above has laid them out on this thread. If a height measured elsewhere
    // had differed, the total would have changed by now.
    QCOMPARE(lazy->documentLayout()->documentSize(), qt->documentLayout()->documentSize());
    const QSizeF size = qt->documentLayout()->documentSize();
    // The grid starts 5 pixels outside the document and ends up to 10 beyond it, so points in the
    // margins and past the last line are asked too. The fractional steps keep the points from
    // falling on the same part of a glyph or line again and again.
    for (qreal y = -5; y < size.height() + 10; y += 3.5) {
        for (qreal x = -5; x < size.width() + 10; x += 7.25) {
            // A fuzzy hit answers with the nearest position, while an exact one gives -1 where
            // there is no text, so the two take different paths through a layout.
            for (const Qt::HitTestAccuracy accuracy : {Qt::FuzzyHit, Qt::ExactHit}) {
                const int expected = qt->documentLayout()->hitTest(QPointF(x, y), accuracy);
                const int actual = lazy->documentLayout()->hitTest(QPointF(x, y), accuracy);
                if (actual != expected)
                    QFAIL(qPrintable(QStringLiteral("hit test at %1,%2: %3, Qt's layout says %4")
                                         .arg(x).arg(y).arg(actual).arg(expected)));
            }
        }
    }
    const int characters = qt->characterCount();
    // Without a selection from the caller, one from a quarter to a third of the text is used: 1200
    // characters give 300 to 400. An empty document counts one character, so both ends and the
    // caret come out as 0.
    if (selectFrom < 0) {
        selectFrom = characters / 4;
        selectTo = characters / 3;
    }
    // Caret and selection positions are worked out once from Qt's document and used for both,
    // which holds because the two contain the same text.
    const QImage qtImage = render(qt, characters / 2, selectFrom, selectTo);
    const QImage lazyImage = render(lazy, characters / 2, selectFrom, selectTo);
    QCOMPARE(lazyImage.size(), qtImage.size());
    // Pictures are saved only when they differ and the variable names a directory. The check below
    // fails either way; this merely leaves something to look at.
    if (lazyImage != qtImage && qEnvironmentVariableIsSet("LAZY_LAYOUT_DIFFS")) {
        const QString dir = qEnvironmentVariable("LAZY_LAYOUT_DIFFS");
        qtImage.save(dir + QStringLiteral("/qt.png"));
        lazyImage.save(dir + QStringLiteral("/lazy.png"));
    }
    QVERIFY2(lazyImage == qtImage, "the drawings differ");
}

// Puts one object replacement character into the text and keeps the hidden string as a property of
// its format. However long the string, it takes up a single document position.
void addHidden(QTextCursor &cursor, const QString &hidden)
{
    // Starting from the cursor's own format keeps the font of the text around it, so the object is
    // measured among characters of the same size.
    QTextCharFormat format = cursor.charFormat();
    format.setObjectType(rtf::kHiddenTextObject);
    format.setProperty(rtf::HiddenText, hidden);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

// A table as the RTF reader makes one: a thin collapsed grid, fixed widths.
QTextTable *plainTable(QTextCursor &c, int rows, const QList<qreal> &widths, qreal padding, qreal leftMargin,
                       const std::function<QString(int, int)> &text)
{
    QTextTableFormat format;
    format.setBorderCollapse(true);
    format.setBorder(1);
    format.setBorderBrush(QColor(160, 160, 160));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(padding);
    format.setLeftMargin(leftMargin);
    QList<QTextLength> constraints;
    for (const qreal width : widths)
        constraints.append(QTextLength(QTextLength::FixedLength, width));
    // One constraint for each entry of widths, which also gives the number of columns below; the
    // two cannot disagree.
    format.setColumnWidthConstraints(constraints);
    QTextTable *table = c.insertTable(rows, int(widths.size()), format);
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < int(widths.size()); ++k) {
            QTextCursor cell = table->cellAt(r, k).firstCursorPosition();
            // Sizes run from 9 to 12 points by row and column, so neighbouring cells differ in
            // height and a row has to take the tallest. Row 1, column 2 gets 9 + 3 = 12 points.
            cell.insertText(text(r, k), sized(9 + (r + k) % 4));
        }
    }
    // Inserting a table leaves the cursor in its first cell. Moving it to the end makes the
    // caller's next text go after the table and not into it.
    c.movePosition(QTextCursor::End);
    return table;
}

// A selection inside the paragraph in the middle of the document.
std::pair<int, int> selectionInMiddle(QTextDocument *document)
{
    // A block's length counts its separator. For "hello" that is 6, so the selection runs from 1
    // to 4, inside the word at both ends. An empty block has length 1 and gives its own position
    // twice.
    const QTextBlock block = document->findBlockByNumber(document->blockCount() / 2);
    return {block.position() + std::min(1, block.length() - 1), block.position() + std::max(0, block.length() - 2)};
}

} // namespace

// Each slot with the suffix _data supplies the rows for the test of the same name. The switches
// for threads and for the lazy layout itself belong to the whole program, so a test that changes
// one sets it back before later tests run.
class TestLazyLayout : public QObject
{
    Q_OBJECT

private slots:
    void drawsAndMeasuresAsQt_data();
    void drawsAndMeasuresAsQt();
    void editsKeepItEqual_data();
    void editsKeepItEqual();
    void viewStaysOnItsText();
    void restsWithEstimatesYetShowsWhatQtShows_data();
    void restsWithEstimatesYetShowsWhatQtShows();
    void boxTakesItAndFramesGoBackToQt();
    void tablesDrawAndMeasureAsQt_data();
    void tablesDrawAndMeasureAsQt();
    void caretMovesThroughTableRowsAsInQt();
    void longTableRestsWithEstimates();
    void newParagraphInACellKeepsTheView();
    void tableEditsKeepItEqual_data();
    void tableEditsKeepItEqual();
    void firstLinesAreExactBeforeTheRest();
};

void TestLazyLayout::drawsAndMeasuresAsQt_data()
{
    // The column holds functions, not documents, because each row must be built at least twice,
    // once for each layout, and afresh when a test repeats it.
    QTest::addColumn<Builder>("build");
    // Two sizes meet in a paragraph: the first run grows from 8 to 35.5 points while the second
    // stays at 14. Up to the third paragraph the second run is the taller, after that the first,
    // so line heights must come from the tallest run on the line.
    QTest::newRow("sizes and colours") << Builder([](QTextCursor &c) {
        for (int i = 0; i < 12; ++i) {
            c.insertText(words(6 + i * 3, i), sized(8 + i * 2.5, i % 2 ? Qt::red : Qt::blue));
            c.insertText(words(4, i + 1), sized(14));
            c.insertBlock();
        }
    });
    // The four alignments come round twice with growing text, from 20 to 55 words. The block added
    // after the last paragraph takes over its format, so an empty justified paragraph ends the
    // document.
    QTest::newRow("alignments") << Builder([](QTextCursor &c) {
        const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        for (int i = 0; i < 8; ++i) {
            c.setBlockFormat(aligned(alignments[i % 4]));
            c.insertText(words(20 + i * 5, i), sized(12));
            c.insertBlock();
        }
    });
    // The first paragraph has no left margin and an indent of -12, so its first line starts left
    // of the text area. The gap between paragraphs is tried both ways: a bottom margin of 7 meets
    // a top margin of 2.5 at the first pair, and 1 meets 17.5 at the last.
    QTest::newRow("indents and margins") << Builder([](QTextCursor &c) {
        for (int i = 0; i < 8; ++i) {
            QTextBlockFormat format;
            format.setLeftMargin(i * 9);
            format.setRightMargin(30 - i * 3);
            format.setTextIndent(i % 2 ? 25 : -12);
            format.setIndent(i % 3);
            format.setTopMargin(i * 2.5);
            format.setBottomMargin(7 - i);
            c.setBlockFormat(format);
            c.insertText(words(25, i), sized(11));
            c.insertBlock();
        }
    });
    QTest::newRow("line spacing") << Builder([](QTextCursor &c) {
        const int types[] = {QTextBlockFormat::ProportionalHeight, QTextBlockFormat::FixedHeight,
                             QTextBlockFormat::MinimumHeight, QTextBlockFormat::LineDistanceHeight,
                             QTextBlockFormat::SingleHeight};
        const qreal heights[] = {150, 14, 30, 6, 0};
        for (int i = 0; i < 10; ++i) {
            QTextBlockFormat format;
            // The first five paragraphs use the heights as listed, the next five 0.7 of them, such
            // as 105 percent for proportional spacing. The second fixed height is 9.8 for 16-point
            // text, less than the text needs, so lines overlap and must still be drawn and hit
            // alike.
            format.setLineHeight(heights[i % 5] * (i < 5 ? 1 : 0.7), types[i % 5]);
            c.setBlockFormat(format);
            c.insertText(words(30, i), sized(10 + i));
            c.insertBlock();
        }
    });
    QTest::newRow("tabs") << Builder([](QTextCursor &c) {
        QTextBlockFormat format;
        format.setTabPositions({QTextOption::Tab(60, QTextOption::LeftTab), QTextOption::Tab(180, QTextOption::RightTab),
                                QTextOption::Tab(260, QTextOption::CenterTab),
                                QTextOption::Tab(320, QTextOption::DelimiterTab, QLatin1Char('.'))});
        c.setBlockFormat(format);
        for (int i = 0; i < 5; ++i) {
            // In order, "be" starts at 60, "cee" ends at 180, "12.5" is centred on 260, and "end
            // 0" meets the delimiter tab at 320 without having a dot in it.
            c.insertText(QStringLiteral("a\tbe\tcee\t12.5\tend %1").arg(i), sized(11));
            c.insertBlock();
        }
        // The new block has inherited the tab stops, so the format is replaced outright. The last
        // paragraph then depends on the default tab distance.
        c.setBlockFormat(QTextBlockFormat());
        c.insertText(QStringLiteral("\tdefault\ttabs\there"), sized(11));
    });
    // Paragraph backgrounds fall on odd numbers and text backgrounds on multiples of three, so
    // paragraph 3 has both, one drawn over the other, and paragraphs 2 and 4 have neither.
    QTest::newRow("backgrounds") << Builder([](QTextCursor &c) {
        for (int i = 0; i < 6; ++i) {
            QTextBlockFormat format;
            if (i % 2)
                format.setBackground(QColor(255, 240, 200));
            c.setBlockFormat(format);
            QTextCharFormat text = sized(12);
            if (i % 3 == 0)
                text.setBackground(Qt::yellow);
            text.setFontUnderline(i == 2);
            text.setFontWeight(i == 4 ? QFont::Bold : QFont::Normal);
            c.insertText(words(15, i), text);
            c.insertBlock();
        }
    });
    QTest::newRow("pictures and hidden text") << Builder([](QTextCursor &c) {
        for (int i = 0; i < 5; ++i) {
            c.insertText(words(5, i), sized(12));
            QTextImageFormat image;
            image.setName(QStringLiteral("picture"));
            // The resource is 30 by 18 pixels, but the format asks for 20 by 10 up to 80 by 42.
            // The later pictures are taller than the text beside them and set the height of their
            // line.
            image.setWidth(20 + i * 15);
            image.setHeight(10 + i * 8);
            if (i == 3)
                image.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            c.insertImage(image);
            c.insertText(words(4, i + 2), sized(12));
            addHidden(c, QStringLiteral("hidden words"));
            c.insertText(words(6, i + 3), sized(12));
            c.insertBlock();
        }
    });
    QTest::newRow("long unbreakable word") << Builder([](QTextCursor &c) {
        c.insertText(words(8, 1), sized(12));
        c.insertBlock();
        // Ninety letters at 13 points cannot fit into 360 pixels, so the layouts must agree on
        // what happens to a word wider than the line. The words on either side show how the lines
        // before and after it come out.
        c.insertText(QStringLiteral("short ") + QString(90, QLatin1Char('m')) + QStringLiteral(" after"), sized(13));
        // Right alignment makes a line's start depend on its width, which is the doubtful quantity
        // for a word that does not fit. The block inserted after this one inherits the alignment.
        c.insertBlock(aligned(Qt::AlignRight));
        c.insertText(QString(60, QLatin1Char('w')), sized(12));
        c.insertBlock();
        c.insertText(words(10, 2), sized(12));
    });
    // Odd paragraphs are set right to left, even ones take the direction from their Hebrew
    // beginning. The Latin words at the end make the last lines mixed, where visual and logical
    // order part and hits are easy to get wrong.
    QTest::newRow("right to left") << Builder([](QTextCursor &c) {
        const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D6\u05D4 \u05D8\u05E7\u05E1\u05D8 ");
        for (int i = 0; i < 6; ++i) {
            QTextBlockFormat format;
            format.setLayoutDirection(i % 2 ? Qt::RightToLeft : Qt::LayoutDirectionAuto);
            format.setTextIndent(20);
            format.setLeftMargin(i * 5);
            // In right-to-left text plain left alignment means the leading side, which is the
            // right. AlignAbsolute, on paragraphs 2 and 5, keeps left meaning left.
            format.setAlignment(i % 3 == 2 ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignLeft);
            c.setBlockFormat(format);
            for (int k = 0; k < 4 + i; ++k)
                c.insertText(hebrew, sized(12));
            c.insertText(words(3, i), sized(12));
            c.insertBlock();
        }
    });
    QTest::newRow("glyph codes and breaks") << Builder([](QTextCursor &c) {
        QString text;
        // Codes 32 to 255 include the controls from 127 to 159, the no-break space at 160 and the
        // soft hyphen at 173, which take part in line breaking differently from letters.
        for (int code = 32; code < 256; ++code)
            text += QChar(code);
        c.insertText(text, sized(12));
        // The line separator starts a new line inside the same paragraph, so one block holds a
        // forced break as well as wrapped ones.
        c.insertText(QString(QChar::LineSeparator) + words(12, 3), sized(12));
        c.insertBlock();
        c.insertBlock(); // an empty paragraph
        c.insertText(QStringLiteral("   spaces   at   both   ends   "), sized(15));
    });
    // Still one block with one character, its separator, so sizes, hits and the caret are compared
    // for a document without text.
    QTest::newRow("empty document") << Builder([](QTextCursor &) {});
}

void TestLazyLayout::drawsAndMeasuresAsQt()
{
    QFETCH(Builder, build);
    // Heights measured here, and on threads of their own.
    for (const bool threads : {false, true}) {
        // On while the documents are built and given their page, and off again before the first
        // check. A failure returns at once, and would otherwise leave the threads on for the tests
        // that follow.
        setLazyLayoutThreads(threads);
        const auto qt = makeDocument(build, false);
        const auto lazy = makeDocument(build, true);
        setLazyLayoutThreads(false);
        QVERIFY(qobject_cast<LazyDocumentLayout *>(lazy->documentLayout()));
        compareLayouts(qt.get(), lazy.get());
        // And again at another width, as when the window is resized.
        qt->setPageSize(QSizeF(kPageWidth * 0.6, -1));
        lazy->setPageSize(QSizeF(kPageWidth * 0.6, -1));
        compareLayouts(qt.get(), lazy.get());
    }
}

void TestLazyLayout::tablesDrawAndMeasureAsQt_data()
{
    QTest::addColumn<Builder>("build");
    QTest::newRow("short table between paragraphs") << Builder([](QTextCursor &c) {
        c.insertText(words(12, 1), sized(11));
        // The middle cell has nine words in a column of 60 less 4 of padding on each side, so it
        // wraps and sets the height of its row, while the other cells hold one word.
        plainTable(c, 3, {50, 60, 70}, 4, 0, [](int r, int k) { return r == 1 && k == 1 ? words(9, 2) : words(1, r + k); });
        c.insertText(words(15, 3), sized(11));
    });
    QTest::newRow("fractional padding, margin and widths") << Builder([](QTextCursor &c) {
        c.insertText(words(5, 4), sized(12));
        // None of the measures is a whole pixel, so cell edges agree only if both layouts round at
        // the same places. Columns and margin add up to 221.85, wider than the 216 of the narrower
        // page used later.
        plainTable(c, 4, {50.3, 60.3, 70.3, 33.7}, 2.3, 7.25, [](int r, int k) { return words(1 + (r * 3 + k) % 7, r + k); });
        c.insertText(words(5, 5), sized(12));
    });
    QTest::newRow("cell backgrounds, paddings, paragraphs") << Builder([](QTextCursor &c) {
        c.insertText(words(3, 6), sized(12));
        QTextTable *table = plainTable(c, 3, {80, 90}, 2.45, 3.5, [](int r, int k) { return words(2 + r * 4 + k, r); });
        // The format is read from the cell, changed and put back, so what the cell already had is
        // kept.
        QTextTableCellFormat shaded = table->cellAt(1, 0).format().toTableCellFormat();
        shaded.setBackground(QColor(200, 230, 255));
        table->cellAt(1, 0).setFormat(shaded);
        QTextTableCellFormat padded = table->cellAt(0, 1).format().toTableCellFormat();
        // This cell has its own left and top padding; its right and bottom keep the table's 2.45.
        // A row must therefore take its height from cells with unlike padding.
        padded.setLeftPadding(9);
        padded.setTopPadding(6.5);
        table->cellAt(0, 1).setFormat(padded);
        QTextCursor inCell = table->cellAt(2, 1).lastCursorPosition();
        // Gives the cell a second paragraph, so a cell can no longer be taken for a single block.
        inCell.insertBlock();
        inCell.insertText(words(6, 9), sized(14));
        c.movePosition(QTextCursor::End);
        c.insertText(words(4, 7), sized(12));
    });
    QTest::newRow("table first and last") << Builder([](QTextCursor &c) {
        // Inserted into an empty document, the table still has an empty paragraph before it. The
        // second one likewise leaves an empty paragraph after it, so the document begins and ends
        // with blocks that lie outside the tables.
        plainTable(c, 2, {70, 70}, 3, 0, [](int r, int k) { return words(2, r * 2 + k); });
        c.insertText(words(8, 2), sized(11));
        c.insertBlock();
        plainTable(c, 2, {40, 90, 40}, 1, 12, [](int r, int k) { return words(3, r + k * 3); });
    });
    QTest::newRow("centred and right-aligned tables") << Builder([](QTextCursor &c) {
        c.insertText(words(4, 1), sized(11));
        QTextTable *centred = plainTable(c, 2, {60, 50}, 2, 0, [](int r, int k) { return words(2, r + k); });
        QTextTableFormat format = centred->format();
        format.setAlignment(Qt::AlignHCenter);
        // The alignment is added after the table is filled, so a change of format on a finished
        // table is exercised too, not just the format it was created with.
        centred->setFormat(format);
        c.insertText(words(4, 2), sized(11));
        QTextTable *right = plainTable(c, 2, {40, 70.5}, 3, 5.5, [](int r, int k) { return words(3, r * 2 + k); });
        // Read from the right-hand table, not carried over from the centred one, whose padding and
        // margin are different.
        format = right->format();
        format.setAlignment(Qt::AlignRight);
        right->setFormat(format);
        c.insertText(words(4, 3), sized(11));
    });
    QTest::newRow("cells with borders of their own") << Builder([](QTextCursor &c) {
        c.insertText(words(4, 1), sized(11));
        QTextTable *table = plainTable(c, 3, {60, 50, 45}, 2.5, 1.5, [](int r, int k) { return words(2, r + k); });
        // All nine cells get the same border. One bordered cell among plain ones would send the
        // document back to Qt's layout, as boxTakesItAndFramesGoBackToQt shows.
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                QTextTableCellFormat cell = table->cellAt(r, k).format().toTableCellFormat();
                cell.setBorder(1);
                cell.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
                cell.setBorderBrush(QColor(20, 40, 200));
                table->cellAt(r, k).setFormat(cell);
            }
        }
        c.insertText(words(4, 3), sized(11));
    });
    QTest::newRow("Word's bordered cells from the RTF reader") << Builder([](QTextCursor &c) {
        const QByteArray side = "\\brdrs\\brdrw10";
        // Four sides of the same style and width, put before each \cellx so that they belong to
        // the cell which that word closes.
        const QByteArray cell = "\\clbrdrt" + side + "\\clbrdrl" + side + "\\clbrdrb" + side + "\\clbrdrr" + side;
        QByteArray rtfText = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil DejaVu Sans;}}\\f0\\fs20 before\\par ";
        for (int r = 0; r < 5; ++r) {
            // Row measures are in twentieths of a point: the first cell runs from -108 to 1500,
            // 80.4 points, the second to 3100, another 80. The negative start places the table's
            // edge left of the text margin. The definition is repeated because each row carries
            // its own.
            rtfText += "\\trowd\\trgaph108\\trleft-108" + cell + "\\cellx1500" + cell + "\\cellx3100\\pard\\intbl ";
            for (int k = 0; k < 2; ++k)
                rtfText += words(1 + (r + k) % 4, r).toLatin1() + "\\cell ";
            rtfText += "\\row\r\n";
        }
        rtfText += "\\pard after\\par}";
        // The buffer reads straight from rtfText and keeps no copy, so the text has to be complete
        // and stay in scope until the reader is done.
        QBuffer buffer(&rtfText);
        buffer.open(QIODevice::ReadOnly);
        rtf::insertRtf(c, buffer, QTextCharFormat());
    });
    QTest::newRow("long table") << Builder([](QTextCursor &c) {
        c.insertText(words(6, 1), sized(11));
        // Ninety rows of four cells with one to nine words each, so row heights vary and a small
        // error in one would add up down the table.
        plainTable(c, 90, {60, 60, 110, 60}, 4, 0, [](int r, int k) { return words(1 + (r * 5 + k * 3) % 9, r * 4 + k); });
        c.insertText(words(6, 2), sized(11));
    });
    QTest::newRow("from the RTF reader") << Builder([](QTextCursor &c) {
        QByteArray rtfText = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil DejaVu Sans;}}\\f0\\fs20 before\\par ";
        for (int r = 0; r < 6; ++r) {
            // The same kind of row without borders: cells of 65.4, 85 and 60 points.
            rtfText += "\\trowd\\trgaph108\\trleft-108\\cellx1200\\cellx2900\\cellx4100\\pard\\intbl ";
            for (int k = 0; k < 3; ++k)
                rtfText += words(1 + (r + k) % 5, r).toLatin1() + "\\cell ";
            rtfText += "\\row\r\n";
        }
        rtfText += "\\pard after\\par}";
        QBuffer buffer(&rtfText);
        buffer.open(QIODevice::ReadOnly);
        rtf::insertRtf(c, buffer, QTextCharFormat());
    });
}

// Plain tables are laid out by the lazy layout itself, a row at a time, and
// drawn, placed and hit as Qt's layout does it.
void TestLazyLayout::tablesDrawAndMeasureAsQt()
{
    QFETCH(Builder, build);
    const auto qt = makeDocument(build, false);
    const auto lazy = makeDocument(build, true);
    QVERIFY(qobject_cast<LazyDocumentLayout *>(lazy->documentLayout()));
    // A selection within one paragraph. The default of compareLayouts, a quarter to a third of the
    // text, could cross cells and turn into a cell selection, which is tried on its own at the
    // end.
    const auto [from, to] = selectionInMiddle(qt.get());
    compareLayouts(qt.get(), lazy.get(), from, to);
    // The tables' frames, which a view repaints for a selection of cells.
    const QList<QTextFrame *> qtFrames = qt->rootFrame()->childFrames();
    // Child frames are listed in the same order in both documents, so equal indexes mean the same
    // table.
    const QList<QTextFrame *> lazyFrames = lazy->rootFrame()->childFrames();
    QCOMPARE(lazyFrames.size(), qtFrames.size());
    for (qsizetype i = 0; i < qtFrames.size(); ++i)
        QCOMPARE(lazy->documentLayout()->frameBoundingRect(lazyFrames[i]),
                 qt->documentLayout()->frameBoundingRect(qtFrames[i]));
    qt->setPageSize(QSizeF(kPageWidth * 0.6, -1));
    lazy->setPageSize(QSizeF(kPageWidth * 0.6, -1));
    compareLayouts(qt.get(), lazy.get(), from, to);
    // A selection from one cell to another selects a rectangle of cells.
    auto *table = qobject_cast<QTextTable *>(qt->rootFrame()->childFrames().value(0));
    // Up to three rows are taken, and fewer where the table is shorter, as with the tables of two
    // rows.
    const int lastRow = std::min(2, table->rows() - 1);
    // The anchor is in the top right cell and the position in the bottom left, so the rectangle
    // spans all columns. In a table of three by three that is nine cells, whereas plain text order
    // would run through just five.
    compareLayouts(qt.get(), lazy.get(), table->cellAt(0, table->columns() - 1).firstPosition() + 1,
                   table->cellAt(lastRow, 0).lastPosition());
}

namespace {

// Block 0 is the opening paragraph, the cells follow three to a row from block 1, and one
// paragraph closes the document. With 300 rows the cells are blocks 1 to 900.
void fillWithTable(QTextDocument *document, int rows)
{
    QTextCursor c(document);
    c.insertText(words(20, 1), sized(11));
    plainTable(c, rows, {70, 110, 60}, 3, 0, [](int r, int k) { return words(1 + (r * 7 + k * 5) % 11, r + k); });
    c.insertText(words(20, 2), sized(11));
}

} // namespace

// The caret goes up and down through the rows, cell by cell and line by
// line, as it does with Qt's layout, and stays in view.
void TestLazyLayout::caretMovesThroughTableRowsAsInQt()
{
    // Indexed by the lazy flag: 0 holds the caret positions under Qt's layout, 1 those under the
    // lazy one.
    std::vector<int> positions[2];
    for (const bool lazy : {false, true}) {
        setLazyLayoutEnabled(lazy);
        RichTextBox box;
        // The switch matters while the box is being constructed. It is set back at once, so a
        // check that returns early cannot leave it off.
        setLazyLayoutEnabled(true);
        box.resize(420, 300);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const QSizeF page = box.document()->pageSize();
        box.document()->setPageSize(QSizeF(0, 0)); // filled as a load fills it
        fillWithTable(box.document(), 300);
        box.document()->setPageSize(page);
        // Makes sure each pass runs on the layout it is meant for; otherwise the final comparison
        // could set a layout against itself.
        QCOMPARE(bool(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout())), lazy);
        box.moveCursor(QTextCursor::Start);
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(&box, Qt::Key_Down);
            positions[lazy].push_back(box.textCursor().position());
            // One pixel is allowed above and below, because the view scrolls by whole pixels while
            // lines sit on fractions.
            QVERIFY(box.viewport()->rect().adjusted(0, -1, 0, 1).contains(box.cursorRect()));
        }
        // The second half starts from the far end, so the rows on the way up are reached from
        // below, with the heights above them not yet exact.
        QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(&box, Qt::Key_Up);
            positions[lazy].push_back(box.textCursor().position());
            QVERIFY(box.viewport()->rect().adjusted(0, -1, 0, 1).contains(box.cursorRect()));
        }
        if (lazy) {
            auto *layout = qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout());
            QVERIFY2(!layout->isComplete(), "laid out to the end: the rows between were never shown");
        }
    }
    // Two lists of a caret that never moved would also be equal; this rules that out.
    QVERIFY(positions[0].back() != positions[0].front());
    QCOMPARE(positions[1], positions[0]);
}

// A paragraph added in a cell of a long table makes the layout find the
// cells again: the view stays where it was, the caret in it, and what is
// shown is placed as Qt's layout places it.
void TestLazyLayout::newParagraphInACellKeepsTheView()
{
    RichTextBox box;
    box.resize(420, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QSizeF page = box.document()->pageSize();
    box.document()->setPageSize(QSizeF(0, 0));
    fillWithTable(box.document(), 600);
    box.document()->setPageSize(page);
    auto *layout = qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout());
    QVERIFY(layout);
    QScrollBar *bar = box.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Paints at once instead of waiting for an event, so the rows in the middle are laid out
    // before the click lands on them.
    box.viewport()->repaint();
    // The first column is 70 wide, so x = 30 falls inside it. The check below makes sure the click
    // reached the table.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(30, box.viewport()->height() / 2));
    QVERIFY(box.textCursor().currentTable());
    const int topBefore = box.cursorForPosition(QPoint(5, 2)).block().blockNumber();
    // A break, a letter in the new paragraph, and another break: two of the keys change the number
    // of blocks in the cell, the one between changes only text.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_W), int(Qt::Key_Return)}) {
        QTest::keyClick(&box, Qt::Key(key));
        box.viewport()->repaint();
        QCoreApplication::processEvents();
        QVERIFY2(box.viewport()->rect().adjusted(0, -1, 0, 1).contains(box.cursorRect()),
                 qPrintable(QStringLiteral("caret at %1").arg(box.cursorRect().top())));
    }
    // The heights above become estimates again; the text at the top stays.
    QCOMPARE(box.cursorForPosition(QPoint(5, 2)).block().blockNumber(), topBefore);
    QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    QVERIFY(!layout->isComplete());
    // The caret's row and the one below it, measured from the caret's block.
    std::unique_ptr<QTextDocument> qt(box.document()->clone());
    qt->setPageSize(box.document()->pageSize());
    // Margin, font and paint device are carried over by hand. If the copy measured for another
    // device, its fonts could come out in other sizes and no position would agree.
    qt->setDocumentMargin(box.document()->documentMargin());
    qt->setDefaultFont(box.document()->defaultFont());
    qt->documentLayout()->setPaintDevice(layout->paintDevice());
    const QTextBlock caret = box.textCursor().block();
    // The heights above the caret are estimates, so absolute places differ between the layouts.
    // The offset of the caret's block is taken once, and the blocks around it must show exactly
    // the same one.
    const QPointF shift = qt->documentLayout()->blockBoundingRect(qt->findBlockByNumber(caret.blockNumber())).topLeft()
                          - layout->blockBoundingRect(caret).topLeft();
    // Nine blocks, from three before the caret's to five after it, which takes in the cells beside
    // and below the edited one.
    for (int i = caret.blockNumber() - 3; i < caret.blockNumber() + 6; ++i)
        QCOMPARE(layout->blockBoundingRect(box.document()->findBlockByNumber(i)).translated(shift),
                 qt->documentLayout()->blockBoundingRect(qt->findBlockByNumber(i)));
}

// A long table is not laid out beyond what is shown; typing in a cell lays
// out its row again, and the whole still measures as Qt measures it.
void TestLazyLayout::longTableRestsWithEstimates()
{
    const Builder build = [](QTextCursor &c) { fillWithTable(c.document(), 300); };
    const auto qt = makeDocument(build, false);
    const auto lazy = makeDocument(build, true);
    auto *layout = qobject_cast<LazyDocumentLayout *>(lazy->documentLayout());
    QVERIFY(layout);
    // Asking for the last block must give a usable place without laying out the 300 rows before
    // it; the next check confirms that they were left alone.
    QVERIFY(layout->blockBoundingRect(lazy->lastBlock()).isValid());
    QVERIFY(!layout->isComplete());
    for (QTextDocument *document : {qt.get(), lazy.get()}) {
        // Cells start at block 1 with three to a row, so block 601 is the first cell of row 200,
        // counted from 0, deep in the part that still has estimates.
        QTextCursor cursor(document->findBlockByNumber(601));
        QVERIFY(cursor.currentTable());
        cursor.insertText(words(30, 4), sized(16)); // a cell grows over several lines
        document->documentLayout()->blockBoundingRect(cursor.block());
    }
    QVERIFY(!layout->isComplete());
    const QRectF edited = layout->blockBoundingRect(lazy->findBlockByNumber(601));
    // Only the size is compared, since the block's top rests on estimated rows above it.
    QCOMPARE(edited.size(), qt->documentLayout()->blockBoundingRect(qt->findBlockByNumber(601)).size());
    layout->layOutAll();
    // Positions 1 to 5 lie in the opening paragraph, so the drawing is compared with an ordinary
    // text selection and not one of cells.
    compareLayouts(qt.get(), lazy.get(), 1, 5);
}

void TestLazyLayout::tableEditsKeepItEqual_data()
{
    QTest::addColumn<int>("block"); // where the edit goes
    QTest::addColumn<int>("kind");  // 0 a word, 1 a paragraph break, 2 the block's text removed
    // Block 0 is the empty paragraph before the first table, 1-4 its cells,
    // 5 the paragraph after it, 6 the empty one before the second table,
    // 7-12 its cells, 13 the empty paragraph after it.
    const int blocks[] = {0, 3, 5, 6, 9, 13};
    const char *names[] = {"before the table", "in a cell", "between tables", "before the second table",
                           "in the second table", "after it"};
    const char *kinds[] = {"word", "break", "removal"};
    for (int b = 0; b < 6; ++b) {
        // Six places and three kinds of edit make eighteen rows. The indexes of kinds must match
        // the numbers the test branches on.
        for (int kind = 0; kind < 3; ++kind)
            QTest::addRow("%s, %s", kinds[kind], names[b]) << blocks[b] << kind;
    }
}

void TestLazyLayout::tableEditsKeepItEqual()
{
    QFETCH(int, block);
    QFETCH(int, kind);
    const Builder build = [](QTextCursor &c) {
        plainTable(c, 2, {70, 70}, 3, 0, [](int r, int k) { return words(2, r * 2 + k); });
        c.insertText(words(8, 2), sized(11));
        c.insertBlock();
        plainTable(c, 2, {40, 90, 40}, 1, 12, [](int r, int k) { return words(3, r + k * 3); });
    };
    const auto qt = makeDocument(build, false);
    const auto lazy = makeDocument(build, true);
    // The block numbers in the data hold only for this shape: 1 + 4 + 1 + 1 + 6 + 1 = 14. A change
    // to the builder that shifts them is caught here.
    QCOMPARE(qt->blockCount(), 14);
    // The edits are to meet a layout that has finished, so what is tested is how it corrects exact
    // heights, not how it builds them the first time.
    finishLayout(qt.get());
    finishLayout(lazy.get());
    for (QTextDocument *document : {qt.get(), lazy.get()}) {
        QTextCursor cursor(document->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::EndOfBlock);
        if (kind == 0) {
            cursor.insertText(words(9, 5), sized(15));
        } else if (kind == 1) {
            cursor.insertBlock();
        } else {
            // The selection reaches from the block's end to its start and leaves the separator
            // out, so the number of blocks stays the same. In the empty blocks 0, 6 and 13 nothing
            // is selected and the removal changes nothing.
            cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        document->documentLayout()->blockBoundingRect(cursor.block());
    }
    QVERIFY(qobject_cast<LazyDocumentLayout *>(lazy->documentLayout()));
    // An empty selection at position 1. Being 0 or more, it keeps compareLayouts from choosing its
    // default, which would run across cells.
    compareLayouts(qt.get(), lazy.get(), 1, 1);
}

void TestLazyLayout::editsKeepItEqual_data()
{
    QTest::addColumn<int>("where"); // 0 start, 1 middle, 2 end
    QTest::addColumn<int>("kind");  // 0 a letter, 1 a paragraph break, 2 a deletion across paragraphs, 3 a format
    for (int where = 0; where < 3; ++where) {
        for (int kind = 0; kind < 4; ++kind) {
            const char *places[] = {"start", "middle", "end"};
            const char *kinds[] = {"letter", "break", "deletion", "format"};
            QTest::addRow("%s %s", kinds[kind], places[where]) << where << kind;
        }
    }
}

void TestLazyLayout::editsKeepItEqual()
{
    QFETCH(int, where);
    QFETCH(int, kind);
    const Builder build = [](QTextCursor &c) {
        for (int i = 0; i < 40; ++i) {
            QTextBlockFormat format;
            // Bottom margins repeat every four paragraphs and top margins every three, so each
            // pairing within a paragraph comes up once in twelve.
            format.setBottomMargin(i % 4);
            format.setTopMargin(i % 3);
            c.setBlockFormat(format);
            c.insertText(words(5 + (i * 13) % 40, i), sized(9 + i % 9));
            // No break after the last paragraph, so an edit at the end meets text and not an empty
            // block.
            if (i < 39)
                c.insertBlock();
        }
    };
    // The tag begins with the kind of edit, so the three rows called "letter" run with threads.
    // Renaming a kind can change which rows do.
    setLazyLayoutThreads(QTest::currentDataTag()[0] == 'l'); // some rows measure on threads
    const auto qt = makeDocument(build, false);
    const auto lazy = makeDocument(build, true);
    setLazyLayoutThreads(false);
    finishLayout(qt.get());
    finishLayout(lazy.get());
    for (QTextDocument *document : {qt.get(), lazy.get()}) {
        // The count includes the final separator, which the cursor cannot pass, so one less is the
        // last position it can take.
        const int length = document->characterCount() - 1;
        const int at = where == 0 ? 0 : where == 1 ? length / 2 : length;
        QTextCursor cursor(document);
        cursor.setPosition(at);
        switch (kind) {
        case 0:
            // At 30 points the letter is larger than any other text here, which goes up to 17, so
            // its line must grow and push down everything after it.
            cursor.insertText(QStringLiteral("W"), sized(30));
            break;
        case 1:
            cursor.insertBlock();
            break;
        case 2:
            cursor.setPosition(std::max(0, at - 300));
            // At the start this covers 0 to 300, in the middle the 300 characters before it, at
            // the end the last 300. The clamping keeps both ends inside the document.
            cursor.setPosition(std::min(length, std::max(0, at - 300) + 300), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        default: {
            cursor.setPosition(std::max(0, at - 200));
            cursor.setPosition(std::min(length, std::max(0, at - 200) + 200), QTextCursor::KeepAnchor);
            QTextBlockFormat block;
            block.setTopMargin(12);
            block.setAlignment(Qt::AlignRight);
            // Merging changes the top margin and alignment and keeps the bottom margins, which
            // differ from paragraph to paragraph.
            cursor.mergeBlockFormat(block);
            cursor.mergeCharFormat(sized(20));
            break;
        }
        }
        // What a view asks right after the edit: the caret's block.
        document->documentLayout()->blockBoundingRect(cursor.block());
    }
    compareLayouts(qt.get(), lazy.get());
}

void TestLazyLayout::viewStaysOnItsText()
{
    RichTextBox box;
    box.resize(500, 400);
    box.show();
    QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    // Paragraphs whose heights the estimates miss: short ones in large type,
    // long ones in small type.
    // Filled with a null page, as a load fills a document: nothing is laid
    // out until the page comes back.
    const QSizeF page = box.document()->pageSize();
    box.document()->setPageSize(QSizeF(0, 0));
    QTextCursor cursor(box.document());
    for (int i = 0; i < 3000; ++i) {
        // Two words at 26 points alternate with ninety at 7, so neither the number of characters
        // nor one common line height predicts how tall a paragraph is.
        cursor.insertText(words(i % 2 ? 90 : 2, i), sized(i % 2 ? 7 : 26));
        cursor.insertBlock();
    }
    box.document()->setPageSize(page);
    auto *layout = qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout());
    QVERIFY(layout);
    QVERIFY(!layout->isComplete());
    const QTextBlock anchor = box.document()->findBlockByNumber(2200);
    // Taken before anything near the block has been shown, so this top rests on estimates; the
    // test is about how far it moves later.
    const qreal estimatedTop = layout->blockBoundingRect(anchor).top();
    QScrollBar *bar = box.verticalScrollBar();
    // Three pixels below the top of block 2200, which makes that paragraph the one at the top of
    // the view and the text to hold on to.
    bar->setValue(qRound(estimatedTop) + 3);
    QCOMPARE(bar->value(), qRound(estimatedTop) + 3);
    // Left alone, it rests with the estimates; laid out to the end, the
    // heights above the view change under it.
    QTRY_VERIFY(layout->isIdle());
    QCOMPARE(bar->value(), qRound(estimatedTop) + 3);
    QVERIFY(!layout->isComplete());
    // Replaces the estimates above the view with exact heights. The scroll bar's value has to move
    // with them for the same text to stay at the top.
    layout->layOutAll();
    QCoreApplication::processEvents();
    QVERIFY(layout->isComplete());
    const qreal exactTop = layout->blockBoundingRect(anchor).top();
    // Had the estimate been nearly right, the view would seem to hold its text without doing
    // anything, so a difference of more than 50 pixels is required.
    QVERIFY2(qAbs(exactTop - estimatedTop) > 50, "the estimate was right: the test shows nothing");
    // The offset of 3 pixels into the paragraph must survive too. The bar holds whole numbers,
    // hence the tolerance of 1.
    QVERIFY2(qAbs(bar->value() - (exactTop + 3)) <= 1,
             qPrintable(QStringLiteral("view at %1, its text at %2").arg(bar->value()).arg(exactTop + 3)));
    // Hit testing at the view's top finds the anchored paragraph.
    const int hit = layout->hitTest(QPointF(20, bar->value() + 1), Qt::FuzzyHit);
    QCOMPARE(box.document()->findBlock(hit).blockNumber(), 2200);
}

namespace {

// Events handled and the view painted until the layout has nothing left to
// do: what a user would see once the program is idle.
void rest(RichTextBox &box, LazyDocumentLayout *layout)
{
    // The limit of 50 rounds lets a layout that never comes to rest end in a failed check and not
    // in a hang. The callers test isIdle themselves afterwards.
    for (int round = 0; round < 50; ++round) {
        box.viewport()->repaint();
        QCoreApplication::processEvents();
        if (layout->isIdle())
            return;
    }
}

} // namespace

void TestLazyLayout::restsWithEstimatesYetShowsWhatQtShows_data()
{
    QTest::addColumn<QString>("move");
    // The strings pick the branch in the test; "scroll" is the one that falls through to its last
    // else.
    QTest::newRow("Ctrl+End") << QStringLiteral("end");
    QTest::newRow("caret sent to the middle") << QStringLiteral("middle");
    QTest::newRow("scroll bar to the bottom") << QStringLiteral("bottom");
    QTest::newRow("scroll bar to the middle") << QStringLiteral("scroll");
}

// After a load of a long document the layout rests without having laid out
// every block. Wherever the view goes, what it shows is placed as Qt's own
// layout places it, measured from a block in view (the heights above it are
// estimates); the caret it was sent to is in view; hits land where Qt's do.
void TestLazyLayout::restsWithEstimatesYetShowsWhatQtShows()
{
    QFETCH(QString, move);
    RichTextBox box;
    box.resize(500, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTextDocument *document = box.document();
    const QSizeF page = document->pageSize();
    document->setPageSize(QSizeF(0, 0)); // as a load fills a document
    QTextCursor cursor(document);
    // Small type, but large type around the middle and at the end: there
    // the estimates fall short, and laying out what is shown pushes down
    // what lies below it.
    for (int i = 0; i < 4000; ++i) {
        // Both caret targets lie in large type: block 2500 within 2300 to 2599, and the last block
        // within 3700 to 3999.
        const bool large = (i >= 2300 && i < 2600) || i >= 3700;
        cursor.insertText(words(large ? 12 : (i % 3 ? 60 : 3), i), sized(large ? 24 : 8));
        if (i < 3999)
            cursor.insertBlock();
    }
    document->setPageSize(page);
    auto *layout = qobject_cast<LazyDocumentLayout *>(document->documentLayout());
    QVERIFY(layout);
    // Settles the layout at the top first, so what the move finds is a document at rest and not
    // one still busy after the load.
    rest(box, layout);
    QVERIFY(layout->isIdle());

    QScrollBar *bar = box.verticalScrollBar();
    if (move == QLatin1String("end")) {
        box.moveCursor(QTextCursor::End);
    } else if (move == QLatin1String("middle")) {
        QTextCursor middle(document->findBlockByNumber(2500));
        middle.movePosition(QTextCursor::EndOfBlock);
        box.setTextCursor(middle);
        box.ensureCursorVisible();
    } else if (move == QLatin1String("bottom")) {
        bar->setValue(bar->maximum());
    } else {
        bar->setValue(bar->maximum() / 2);
    }
    // Laying out the newly shown blocks changes their heights and can shift the view again, so
    // places are read only once this has settled.
    rest(box, layout);
    QVERIFY(layout->isIdle());
    QVERIFY2(!layout->isComplete(), "laid out to the end: the test shows nothing");

    std::unique_ptr<QTextDocument> qt(document->clone());
    qt->setPageSize(document->pageSize());
    qt->setDocumentMargin(document->documentMargin());
    qt->setDefaultFont(document->defaultFont());
    qt->setDefaultTextOption(document->defaultTextOption());
    qt->documentLayout()->setPaintDevice(layout->paintDevice());
    QAbstractTextDocumentLayout *qtLayout = qt->documentLayout();
    // A copy that had a lazy layout as well would agree with anything; the reference has to be
    // Qt's own.
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(qtLayout));
    qtLayout->documentSize(); // Qt lays out to the end

    const int viewTop = bar->value();
    const int viewHeight = box.viewport()->height();
    if (move == QLatin1String("end") || move == QLatin1String("middle")) {
        // A pixel's leeway: the view scrolls by whole pixels, lines sit on fractions.
        QVERIFY2(box.viewport()->rect().adjusted(0, -1, 0, 1).contains(box.cursorRect()),
                 qPrintable(QStringLiteral("caret at %1, view 0-%2").arg(box.cursorRect().top()).arg(viewHeight)));
    }
    // The bottom moves as estimates there give way to exact heights. A view sent to it must have
    // followed and still be at the bar's present maximum.
    if (move == QLatin1String("bottom"))
        QCOMPARE(bar->value(), bar->maximum());
    if (move == QLatin1String("bottom") || move == QLatin1String("end"))
        QVERIFY(layout->blockBoundingRect(document->lastBlock()).bottom() <= viewTop + viewHeight + 1);
    // Every block in view, and the points in it, measured from the first.
    const QTextBlock first = document->findBlock(layout->hitTest(QPointF(10, viewTop), Qt::FuzzyHit));
    QVERIFY(first.isValid());
    // Offset between the two layouts, taken from the first block in view. Estimated heights above
    // affect everything in view by the same amount, so one shift must fit all blocks and points
    // below.
    const QPointF shift = qtLayout->blockBoundingRect(qt->findBlockByNumber(first.blockNumber())).topLeft()
                          - layout->blockBoundingRect(first).topLeft();
    int shown = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next(), ++shown) {
        const QRectF rect = layout->blockBoundingRect(block);
        // Stops at the first block that starts below the view, since later ones may still be
        // estimates and need not match.
        if (rect.top() > viewTop + viewHeight)
            break;
        const QTextBlock twin = qt->findBlockByNumber(block.blockNumber());
        QCOMPARE(rect.translated(shift), qtLayout->blockBoundingRect(twin));
        QCOMPARE(block.layout()->lineCount(), twin.layout()->lineCount());
    }
    // The first block matches by its position whatever happens, as the shift comes from it. At
    // least two more must have been compared for the loop to mean something.
    QVERIFY(shown >= 3);
    for (qreal y = viewTop; y < viewTop + viewHeight; y += 3.5) {
        for (qreal x = 0; x < document->pageSize().width(); x += 11.5) {
            const int expected = qtLayout->hitTest(QPointF(x, y) + shift, Qt::FuzzyHit);
            const int actual = layout->hitTest(QPointF(x, y), Qt::FuzzyHit);
            if (actual != expected)
                QFAIL(qPrintable(QStringLiteral("hit at %1,%2: %3, Qt's layout says %4").arg(x).arg(y).arg(actual).arg(expected)));
        }
    }
    // Asked once more, because the comparisons themselves query the layout and must not have
    // driven it to the end.
    QVERIFY(!layout->isComplete());
}

void TestLazyLayout::boxTakesItAndFramesGoBackToQt()
{
    RichTextBox box;
    box.resize(400, 300);
    box.show();
    box.setText(QStringLiteral("one two three"));
    QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    // A table with the default format is not of the plain kind the lazy layout takes on, so the
    // box must return to Qt's layout.
    cursor.insertTable(2, 2);
    // Pending events are handled before the check, so a change of layout that was put off until
    // after the edit has happened by then.
    QCoreApplication::processEvents();
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    QVERIFY(box.document()->documentLayout()->documentSize().height() > 0);

    // A file loaded into the box gets it too, with the box's view to anchor.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("loaded.TLO"));
    writeFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 one\\par two\\par three}");
    QVERIFY(box.LoadFile(path));
    QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    QCOMPARE(box.Text(), QStringLiteral("one\ntwo\nthree"));
    QVERIFY(box.document()->documentLayout()->blockBoundingRect(box.document()->lastBlock()).top() > 0);

    // A document with a table from the start is never taken, unless the
    // table is a plain one; merged cells make it another.
    QTextDocument withTable;
    QTextCursor(&withTable).insertTable(1, 1);
    // Called without a view, as for a document that no box shows.
    useLazyLayout(&withTable, nullptr);
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(withTable.documentLayout()));
    QTextDocument plainOne, merged;
    for (QTextDocument *document : {&plainOne, &merged}) {
        QTextCursor c(document);
        plainTable(c, 3, {50, 50}, 2, 0, [](int r, int k) { return words(1, r + k); });
    }
    // Joins the cells of rows 1 and 2 in the first column. Both documents got the same table, so
    // the merge is the one thing that can make their outcomes differ.
    qobject_cast<QTextTable *>(merged.rootFrame()->childFrames().value(0))->mergeCells(1, 0, 2, 1);
    useLazyLayout(&plainOne, nullptr);
    useLazyLayout(&merged, nullptr);
    QVERIFY(qobject_cast<LazyDocumentLayout *>(plainOne.documentLayout()));
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(merged.documentLayout()));
    // Nor are cells with borders unlike their neighbours'.
    QTextDocument oneBordered;
    QTextCursor bordered(&oneBordered);
    QTextTable *table = plainTable(bordered, 2, {50, 50}, 2, 0, [](int r, int k) { return words(1, r + k); });
    QTextTableCellFormat cell = table->cellAt(1, 1).format().toTableCellFormat();
    cell.setBorder(1);
    cell.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    cell.setBorderBrush(Qt::black);
    // One cell of four now has a border and its neighbours none, unlike the evenly bordered table
    // among the drawing tests, which is taken.
    table->cellAt(1, 1).setFormat(cell);
    useLazyLayout(&oneBordered, nullptr);
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(oneBordered.documentLayout()));
    // Nor is any while the switch is off.
    setLazyLayoutEnabled(false);
    QTextDocument plain;
    useLazyLayout(&plain, nullptr);
    QVERIFY(!qobject_cast<LazyDocumentLayout *>(plain.documentLayout()));
    // The switch outlives this test, and the ones after it expect it to be on.
    setLazyLayoutEnabled(true);
}

void TestLazyLayout::firstLinesAreExactBeforeTheRest()
{
    // The caret at the end of a long document is placed without laying out
    // what lies between; the top of the document is drawn as Qt draws it.
    const Builder build = [](QTextCursor &c) {
        for (int i = 0; i < 5000; ++i) {
            c.insertText(words(10 + i % 30, i), sized(10 + i % 5));
            c.insertBlock();
        }
    };
    const auto qt = makeDocument(build, false);
    const auto lazy = makeDocument(build, true);
    auto *layout = qobject_cast<LazyDocumentLayout *>(lazy->documentLayout());
    const QTextBlock last = lazy->lastBlock();
    // Asked before anything is drawn, as when the caret is sent to the end straight after a load.
    QVERIFY(layout->blockBoundingRect(last).isValid());
    QVERIFY(!layout->isComplete());
    const QRectF top(0, 0, kPageWidth, 200);
    // The second image starts as a copy sharing the first one's pixels and gets its own when it is
    // filled, so the drawings stay apart.
    QImage qtImage(int(kPageWidth), 200, QImage::Format_ARGB32), lazyImage = qtImage;
    for (auto [document, image] : {std::pair{qt.get(), &qtImage}, std::pair{lazy.get(), &lazyImage}}) {
        image->fill(Qt::white);
        QPainter painter(image);
        QAbstractTextDocumentLayout::PaintContext context;
        // The clip is limited to the top 200 pixels, so drawing needs the first paragraphs and no
        // others. With the whole document as the clip, the check for completeness below would have
        // no meaning.
        context.clip = top;
        document->documentLayout()->draw(&painter, context);
    }
    QVERIFY(!layout->isComplete());
    QVERIFY(lazyImage == qtImage);
}

// Supplies main with the application object that widgets need. The include after it brings in the
// generated meta-object code, necessary because the class with Q_OBJECT is declared in a source
// file.
QTEST_MAIN(TestLazyLayout)
#include "test_lazy_layout.moc"
