// Tables and lists from RTF: read into QTextTable and QTextList, the same
// whether the file is read whole or streamed through a small window, and
// written back so that they read again as the same tables and lists.
#include "DocumentStructure.h"
#include "TestSupport.h"
#include "Rtf.h"
#include "RtfReader.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Fills the caller's document and returns its structure as text, so the caller can compare the
// text and still write or inspect the document afterwards. The RTF goes in at the cursor, so the
// document must be empty for the result to describe this RTF alone.
QString readWhole(QTextDocument &document, const QByteArray &rtf)
{
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, rtf, QTextCharFormat());
    return documentStructure(document);
}

// As Open reads a file: through a window a few bytes wide, on two threads.
QString readStreamed(QTextDocument &document, const QByteArray &rtf)
{
    // The buffer gets its bytes before it is opened, because QBuffer ignores setData() while open.
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    QTextCursor cursor(&document);
    // With so small a window, control words such as \clcbpat1 and whole table rows are bound to
    // run across several reads.
    rtf::readRtf(cursor, buffer, QTextCharFormat(), rtf::ReadMode::TwoThreads, rtf::StreamWindow{3, 7});
    return documentStructure(document);
}

// The outermost group is left open here; each test adds its body and the closing brace. The colour
// table starts with an empty entry, so red is colour 1, the one \clcbpat1 picks.
const QByteArray kHeader = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}";

} // namespace

// Each test builds RTF from control words, reads it into a fresh document and checks either the
// text form of the structure or the QTextTable itself. Small cases compare the whole structure;
// the long tables are checked cell by cell, so that a failure points to a row.
class TestRtfTables : public QObject
{
    Q_OBJECT

private slots:
    // In the expected text, T1[1,0 1x2] is the cell of table T1 at row 1, column 0, one row high
    // and two columns wide. A cell has a line for each of its paragraphs, and cells merged into
    // another have no line. Tables and lists are numbered through the document in the order they
    // begin.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // \cellx gives a cell's right edge in twips, and a width is the distance between edges
        // divided by 15: 1500 gives 100, and 4500 - 1500 = 3000 gives 200. The last \par ends
        // "after" without adding an empty paragraph.
        QTest::newRow("two rows, text around")
            << QByteArray("before\\par\\trowd\\trgaph108\\cellx1500\\cellx4500\\intbl A\\cell B\\cell\\row"
                          "\\trowd\\trgaph108\\cellx1500\\cellx4500\\intbl C\\cell D\\cell\\row\\pard after\\par")
            << QStringLiteral("\"before\"\ntable T1 2x2 widths 100,200\nT1[0,0 1x1] \"A\"\nT1[0,1 1x1] \"B\"\n"
                              "T1[1,0 1x1] \"C\"\nT1[1,1 1x1] \"D\"\n\"after\"\n");
        // The table's columns come from the edges of its rows. The second row has no edge at 1500,
        // so its first cell runs from 0 to 3000 over columns 0 and 1, and "d" lands in column 2.
        // The empty paragraph ahead of the table is there because the table begins the document.
        QTest::newRow("a wider cell spans the columns it covers")
            << QByteArray("\\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl a\\cell b\\cell c\\cell\\row"
                          "\\trowd\\cellx3000\\cellx4500\\intbl wide\\cell d\\cell\\row\\pard end\\par")
            << QStringLiteral("\"\"\ntable T1 2x3 widths 100,100,100\nT1[0,0 1x1] \"a\"\nT1[0,1 1x1] \"b\"\n"
                              "T1[0,2 1x1] \"c\"\nT1[1,0 1x2] \"wide\"\nT1[1,2 1x1] \"d\"\n\"end\"\n");
        // The edge at 1500 is first seen in the second row, when "one" is already placed. The
        // column must be split in two, and "one" must grow to span both halves.
        QTest::newRow("a later row splits a column")
            << QByteArray("\\trowd\\cellx3000\\intbl one\\cell\\row"
                          "\\trowd\\cellx1500\\cellx3000\\intbl x\\cell y\\cell\\row\\pard\\par")
            << QStringLiteral("\"\"\ntable T1 2x2 widths 100,100\nT1[0,0 1x2] \"one\"\nT1[1,0 1x1] \"x\"\n"
                              "T1[1,1 1x1] \"y\"\n\"\"\n");
        // \clmgf and \clmrg join cells along a row, \clvmgf and \clvmrg down a column. A merged
        // cell still has its own \cell in the text, which must be counted, or the texts after it
        // would move one column to the left: without it "v" would land in column 1.
        QTest::newRow("merged cells")
            << QByteArray("\\trowd\\clmgf\\cellx1500\\clmrg\\cellx3000\\clvmgf\\cellx4500\\intbl h\\cell\\cell v\\cell\\row"
                          "\\trowd\\cellx1500\\cellx3000\\clvmrg\\cellx4500\\intbl p\\cell q\\cell\\cell\\row\\pard\\par")
            << QStringLiteral("\"\"\ntable T1 2x3 widths 100,100,100\nT1[0,0 1x2] \"h\"\nT1[0,2 2x1] \"v\"\n"
                              "T1[1,0 1x1] \"p\"\nT1[1,1 1x1] \"q\"\n\"\"\n");
        // Here \par ends the last paragraph before \cell ends the cell, so each cell closes with
        // an empty paragraph. The groups close between the text and its \cell, and the cell must
        // survive that.
        QTest::newRow("paragraphs in a cell, pandoc's groups")
            << QByteArray("{\\trowd\\trgaph120\\cellx2000\\cellx4000\\trkeep\\intbl{{\\pard\\intbl\\qr 12\\par}\\cell}"
                          "{{\\pard\\intbl one\\par two\\par}\\cell}}\\intbl\\row}{\\pard after\\par}")
            << QStringLiteral("\"\"\ntable T1 1x2 widths 133,133\nT1[0,0 1x1] \"12\"\nT1[0,0 1x1] \"\"\n"
                              "T1[0,1 1x1] \"one\"\nT1[0,1 1x1] \"two\"\nT1[0,1 1x1] \"\"\n\"after\"\n");
        // The inner row's definition comes after its cells, inside \nesttableprops, so the edges
        // are known only once "in1" and "in2" are read. The \par in \nonesttables is meant for
        // readers without nested tables and must add nothing: the one empty paragraph after T2 is
        // the one that the outer \cell ends.
        QTest::newRow("nested table")
            << QByteArray("\\trowd\\cellx3000\\cellx6000\\pard\\intbl out\\par"
                          "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
                          "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}"
                          "\\pard\\intbl\\cell last\\cell\\row\\pard\\par")
            << QStringLiteral("\"\"\ntable T1 1x2 widths 200,200\nT1[0,0 1x1] \"out\"\n"
                              "table T2 1x2 widths 67,67\nT1[0,0 1x1] T2[0,0 1x1] \"in1\"\nT1[0,0 1x1] T2[0,1 1x1] \"in2\"\n"
                              "T1[0,0 1x1] \"\"\nT1[0,1 1x1] \"last\"\n\"\"\n");
        // The paragraph "mid" ends the first table, so an equal row definition after it starts T2
        // instead of adding a row to T1.
        QTest::newRow("two tables with a paragraph between")
            << QByteArray("\\trowd\\cellx1500\\intbl a\\cell\\row\\pard mid\\par\\trowd\\cellx1500\\intbl b\\cell\\row\\pard\\par")
            << QStringLiteral("\"\"\ntable T1 1x1 widths 100\nT1[0,0 1x1] \"a\"\n\"mid\"\ntable T2 1x1 widths 100\n"
                              "T2[0,0 1x1] \"b\"\n\"\"\n");
        // The input ends inside the second cell, with neither \cell nor \row. The text read so far
        // still makes a full row.
        QTest::newRow("a row without its end")
            << QByteArray("\\trowd\\cellx1500\\cellx3000\\intbl a\\cell b")
            << QStringLiteral("\"\"\ntable T1 1x2 widths 100,100\nT1[0,0 1x1] \"a\"\nT1[0,1 1x1] \"b\"\n\"\"\n");
        // The first \row has no cells before it and must not make an empty row. The edges that
        // follow it still define the row of AAA and BBB, though no \intbl marks them as table
        // text. The space before each \cell is text and is kept.
        QTest::newRow("a row ended before its cells come")
            << QByteArray("\\trowd \\row\\cellx1000\\cellx2000 AAA \\cell BBB \\cell\\row\\pard x\\par")
            << QStringLiteral("\"\"\ntable T1 1x2 widths 67,67\nT1[0,0 1x1] \"AAA \"\nT1[0,1 1x1] \"BBB \"\n\"x\"\n");
        // Long tables get rows ahead of the reader: none is left over, a
        // column split late splits only the rows read, a table cut off at
        // the end keeps the rows it has.
        {
            // Forty rows of one cell come before the row that brings the edge at 1500, so all
            // forty cells must end up spanning two columns.
            QByteArray body;
            QString expected = QStringLiteral("\"\"\ntable T1 41x2 widths 100,100\n");
            for (int r = 0; r < 40; ++r) {
                body += "\\trowd\\cellx3000\\intbl r" + QByteArray::number(r) + "\\cell\\row";
                // arg() fills both places marked %1, so row 7 gives T1[7,0 1x2] "r7".
                expected += QStringLiteral("T1[%1,0 1x2] \"r%1\"\n").arg(r);
            }
            body += "\\trowd\\cellx1500\\cellx3000\\intbl x\\cell y\\cell\\row\\pard\\par";
            expected += QStringLiteral("T1[40,0 1x1] \"x\"\nT1[40,1 1x1] \"y\"\n\"\"\n");
            QTest::newRow("a long table, a column split late") << body << expected;
        }
        {
            // The 24th row stops after its text, without \cell or \row. The table must have
            // exactly 24 rows: one fewer loses "last", one more leaves an empty row.
            QByteArray body;
            QString expected = QStringLiteral("\"\"\ntable T1 24x1 widths 100\n");
            for (int r = 0; r < 23; ++r) {
                body += "\\trowd\\cellx1500\\intbl r" + QByteArray::number(r) + "\\cell\\row";
                expected += QStringLiteral("T1[%1,0 1x1] \"r%1\"\n").arg(r);
            }
            body += "\\trowd\\cellx1500\\intbl last";
            expected += QStringLiteral("T1[23,0 1x1] \"last\"\n\"\"\n");
            QTest::newRow("a long table cut off at the end") << body << expected;
        }
        // A paragraph the writer writes as a plain one, before a table that begins the document.
        QTest::newRow("left to right, single spaced, before a table at the start")
            << QByteArray("\\pard\\ltrpar\\ql\\sl240\\slmult1\\par\\trowd\\cellx1500\\intbl a\\cell\\row\\pard\\par")
            << QStringLiteral("\"\"\ntable T1 1x1 widths 100\nT1[0,0 1x1] \"a\"\n\"\"\n");
        // With no \cellx the columns are counted from the \cell marks, and both get the same width
        // of 96.
        QTest::newRow("cells with no definition")
            << QByteArray("\\intbl a\\cell b\\cell\\row\\pard x\\par")
            << QStringLiteral("\"\"\ntable T1 1x2 widths 96,96\nT1[0,0 1x1] \"a\"\nT1[0,1 1x1] \"b\"\n\"x\"\n");
        // \ls1 leads through the override table to the list with id 7, and \ls2 to id 8. \ilvl
        // counts from 0, the expected level from 1. The sublevel is a list of its own, L2. The
        // numbers in \listtext are for readers without lists and must not show up in the item's
        // text.
        QTest::newRow("list table")
            << QByteArray("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}}"
                          "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}\\listid7}"
                          "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid8}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}"
                          "{\\listoverride\\listid8\\listoverridecount0\\ls2}}"
                          "\\pard\\ls1\\ilvl0 {\\listtext 1.\\tab}one\\par{\\listtext 2.\\tab}two\\par"
                          "\\pard\\ls1\\ilvl1 {\\listtext a)\\tab}sub\\par"
                          "\\pard plain\\par\\pard\\ls2 {\\listtext\\'b7\\tab}dot\\par}")
            << QStringLiteral("L1 decimal level 1 item 1 \"one\"\nL1 decimal level 1 item 2 \"two\"\n"
                              "L2 lower-letter level 2 item 1 \"sub\"\n\"plain\"\nL3 bullet level 1 item 1 \"dot\"\n");
        // Here every paragraph carries its own numbering in \pn, with no list table to tie items
        // together. Neighbours with the same kind of numbering join one list, and a change from
        // decimal to roman or to a bullet starts a new one.
        QTest::newRow("older paragraph numbering")
            << QByteArray("\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}one\\par"
                          "{\\pntext 2.\\tab}{\\*\\pn\\pnlvlbody\\pndec\\pnstart1{\\pntxta .}}two\\par"
                          "\\pard{\\pntext I.\\tab}{\\*\\pn\\pnlvlbody\\pnucrm\\pnstart1}roman\\par"
                          "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}dot\\par\\pard plain\\par}")
            << QStringLiteral("L1 decimal level 1 item 1 \"one\"\nL1 decimal level 1 item 2 \"two\"\n"
                              "L2 upper-roman level 1 item 1 \"roman\"\nL3 bullet level 1 item 1 \"dot\"\n\"plain\"\n");
    }
    void reads()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const QByteArray rtf = kHeader + body + "}";
        QTextDocument whole, streamed;
        QCOMPARE(readWhole(whole, rtf), expected);
        // Open streams the file: the very same document.
        QCOMPARE(readStreamed(streamed, rtf), expected);
        // Compares the written RTF too, which also covers what the structure text leaves out.
        QCOMPARE(rtf::writeRtf(streamed), rtf::writeRtf(whole));

        // Written and read again: the same tables and lists, and the same file.
        const QByteArray written = rtf::writeRtf(whole);
        QTextDocument reread;
        QCOMPARE(readWhole(reread, written), expected);
        // Writing must settle after one round, so that saving a file again and again does not
        // change it.
        QCOMPARE(rtf::writeRtf(reread), written);
    }

    // The cells' formats are set once the table ends: a long table keeps
    // each cell's shading, also where a shaded cell is merged into the one
    // above it, read whole and streamed.
    void longTableKeepsItsCellsShading()
    {
        QByteArray body;
        // Even rows are shaded in column 1. In every block of 50, row 0 starts a vertical merge
        // and row 1 joins it. Row 1 is odd, so it gets its shading only from the merged branch.
        for (int r = 0; r < 700; ++r) {
            const bool merged = r % 50 == 1; // joins the cell above, which is shaded
            body += "\\trowd\\cellx1500";
            // Properties apply to the cell whose \cellx comes next, so these go between the two
            // edges and touch only the second cell.
            body += r % 2 == 0 ? "\\clcbpat1" : "";
            body += r % 50 == 0 ? "\\clvmgf" : merged ? "\\clvmrg\\clcbpat1" : "";
            body += "\\cellx3000\\intbl a" + QByteArray::number(r) + "\\cell b\\cell\\row";
        }
        body += "\\pard end\\par";
        const QByteArray rtf = kHeader + body + "}";
        auto check = [](QTextDocument &document) {
            // value(0) gives null when there is no frame, which the check below turns into a
            // failure instead of a crash.
            QTextTable *table = qobject_cast<QTextTable *>(document.rootFrame()->childFrames().value(0));
            QVERIFY(table);
            QCOMPARE(table->rows(), 700);
            for (int r = 0; r < 700; ++r) {
                const QTextTableCell cell = table->cellAt(r, 1);
                if (r % 50 == 1) {
                    // cellAt() on a merged position returns the joined cell, which reports the row
                    // it starts in: row 51 gives 50.
                    QCOMPARE(cell.row(), r - 1); // part of the cell above
                    continue;
                }
                const bool shaded = cell.format().background().style() != Qt::NoBrush;
                QVERIFY2(shaded == (r % 2 == 0), qPrintable(QStringLiteral("row %1").arg(r)));
                if (shaded)
                    QCOMPARE(cell.format().background().color(), QColor(255, 0, 0));
            }
        };
        QTextDocument whole, streamed, reread;
        readWhole(whole, rtf);
        check(whole);
        readStreamed(streamed, rtf);
        check(streamed);
        // Written and read again: the same shading.
        readWhole(reread, rtf::writeRtf(whole));
        check(reread);
    }

    // A table longer than the reader hands over at once reaches the
    // document over several hand-overs: rows are made for each hand-over
    // together, and none is lost, doubled or left empty at the end, with a
    // column split near the end, or cells joined across rows (after which
    // rows keep to the columns there are).
    void tableOverSeveralHandOvers_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("textLength");
        QTest::addColumn<bool>("joins");
        // One case reaches its size through the number of cells, 24000 x 10 = 240000, the others
        // through text, 3000 x 2 cells of 500 characters. The split and the joins are never in the
        // same table.
        QTest::newRow("many small cells, joined") << 24000 << 10 << 1 << true;
        QTest::newRow("long cells, a split") << 3000 << 2 << 500 << false;
        QTest::newRow("long cells, joined") << 3000 << 2 << 500 << true;
    }
    void tableOverSeveralHandOvers()
    {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, textLength);
        QFETCH(bool, joins);
        // -1 matches no row, so a joined table has no split.
        const int split = joins ? -1 : rows - 3; // its last cell is split in two
        // Row and column are part of the text, so a lost, doubled or shifted cell shows up as a
        // mismatch. Padding only lengthens: with textLength 1, "r0c0" stays as it is.
        auto text = [&](int r, int c) {
            QByteArray t = "r" + QByteArray::number(r) + "c" + QByteArray::number(c);
            return t + QByteArray(qMax(0, textLength - int(t.size())), 'x');
        };
        // The merge starts in rows 0, 1500 and so on, and the row after each joins it in column 0.
        // The joined cell is written without text but keeps its \cell.
        auto joinsAbove = [&](int r) { return joins && r % 1500 == 1; };
        QByteArray body;
        for (int r = 0; r < rows; ++r) {
            body += "\\trowd";
            const int cells = r == split ? columns + 1 : columns;
            for (int c = 0; c < cells; ++c) {
                if (c == 0)
                    body += joins && r % 1500 == 0 ? "\\clvmgf" : joinsAbove(r) ? "\\clvmrg" : "";
                // With two columns the usual edges are 900 and 1800. The split row has 900, 1400
                // and 1800: its second cell ends 400 early, and the extra cell takes the rest up
                // to the same right edge.
                const int edge = r == split && c == columns - 1 ? 900 * columns - 400 : 900 * qMin(c + 1, columns);
                body += "\\cellx" + QByteArray::number(edge);
            }
            body += "\\pard\\intbl ";
            for (int c = 0; c < cells; ++c)
                body += (c == 0 && joinsAbove(r) ? QByteArray() : text(r, c)) + "\\cell ";
            body += "\\row\n";
        }
        body += "\\pard end\\par";
        QTextDocument document;
        QTextCursor at(&document);
        rtf::insertRtf(at, kHeader + body + "}", QTextCharFormat());
        const QList<QTextFrame *> frames = document.rootFrame()->childFrames();
        // A single frame shows that no hand-over started a second table.
        QCOMPARE(frames.size(), 1);
        auto *table = qobject_cast<QTextTable *>(frames.front());
        QVERIFY(table);
        QCOMPARE(table->rows(), rows);
        // The split adds one column to the whole table, although only one row uses it.
        QCOMPARE(table->columns(), joins ? columns : columns + 1);
        auto cellText = [&](const QTextTableCell &cell) { // a paragraph each
            return cell.firstCursorPosition().block().text().toLatin1();
        };
        for (int r = 0; r < rows; ++r) {
            const QTextTableCell first = table->cellAt(r, 0);
            if (joinsAbove(r))
                QCOMPARE(first.row(), r - 1);
            else
                QCOMPARE(cellText(first), text(r, 0));
            for (int c = 1; c < columns; ++c)
                QCOMPARE(cellText(table->cellAt(r, c)), text(r, c));
            if (joins)
                continue;
            // Column index `columns` is the one the split added. Only the split row has a cell
            // starting there; elsewhere the cell to its left spans it.
            const QTextTableCell last = table->cellAt(r, columns);
            if (r == split) {
                QCOMPARE(last.columnSpan(), 1);
                QCOMPARE(cellText(last), text(r, columns));
            } else {
                QCOMPARE(last.column(), columns - 1); // the split column's left part covers it
            }
        }
        // Nothing may follow the closing text, such as an empty paragraph left by rows made ahead.
        QCOMPARE(document.lastBlock().text(), QStringLiteral("end"));
    }

    // Qt lays a nested table out again for each table around it, so a file
    // nesting tables dozens deep would freeze the window that shows it: the
    // levels past the eighth are read into the eighth, and no text is lost.
    void deepNestingIsReadAsEightLevels()
    {
        const int levels = 12;
        // Each level gets its text on the way in, before any cell is closed, so all twelve levels
        // are open at the same time.
        QByteArray body = "\\trowd\\cellx9000\\pard\\intbl L1\\par";
        for (int level = 2; level <= levels; ++level)
            body += "\\pard\\intbl\\itap" + QByteArray::number(level) + " L" + QByteArray::number(level) + "\\par";
        // Nested rows are closed from the innermost outwards, each with its definition after its
        // cell. The edges shrink with depth, from 8000 at level 2 to 3000 at level 12.
        for (int level = levels; level >= 2; --level)
            body += "\\pard\\intbl\\itap" + QByteArray::number(level)
                    + "\\nestcell{\\*\\nesttableprops\\trowd\\cellx" + QByteArray::number(9000 - level * 500) + "\\nestrow}";
        body += "\\pard\\intbl\\cell\\row\\pard\\par";

        QTextDocument document;
        readWhole(document, kHeader + body + "}");
        int deepest = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            int depth = 0;
            // Walks from the block's frame outwards and stops at the root frame, which has no
            // parent. Only tables are counted, so other kinds of frame would not add to the depth.
            for (QTextFrame *frame = document.frameAt(block.position()); frame && frame->parentFrame();
                 frame = frame->parentFrame())
                depth += qobject_cast<QTextTable *>(frame) ? 1 : 0;
            deepest = qMax(deepest, depth);
        }
        // Exactly eight: fewer would mean that levels within the limit were flattened as well.
        QCOMPARE(deepest, 8);
        const QString text = document.toPlainText();
        for (int level = 1; level <= levels; ++level)
            QVERIFY2(text.contains(QStringLiteral("L%1").arg(level)), qPrintable(QStringLiteral("L%1").arg(level)));
    }
};

QTEST_MAIN(TestRtfTables)
#include "test_rtf_tables.moc"
