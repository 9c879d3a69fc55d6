/*
 * Writes the tables of a text document as RTF, paragraph by paragraph. For each paragraph, depthOf
 * must run first: it stores the block and the chain of tables around it, which beforeParagraph,
 * paragraphWords and paragraphEnd then read. beforeParagraph opens rows, and paragraphEnd closes
 * paragraphs, cells and rows. levels_ carries the row last begun in each open table from one
 * paragraph to the next, so paragraphs must come in document order. Places covered by a cell from
 * a row above have no paragraph of their own and are filled in with empty cells.
 */
#include "RtfTableWriter.h"

#include "Alignment.h"

#include "RtfFormats.h"
#include "RtfTableBuilder.h"
#include "RtfTableReader.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace rtf {

namespace {

int twips(double pixels) { return qRound(pixels * kTwipsPerPixel); }

// Adds no delimiter, so whatever is written next must not begin with a digit.
QByteArray word(const char *name, int value) { return '\\' + QByteArray(name) + QByteArray::number(value); }

// Every table inside `frame`, nested ones after the table holding them.
void collectTables(QTextFrame *frame, std::vector<QTextTable *> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child))
            tables.push_back(table);
        // Frames that are not tables are searched too, since a table may lie inside one.
        collectTables(child, tables);
    }
}

// These arrays share one index, in the order of CellSide: top, left, bottom, right.
const QTextFormat::Property kBorderWidths[] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                               QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
const QTextFormat::Property kBorderStyles[] = {
    QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
    QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
const QTextFormat::Property kBorderBrushes[] = {
    QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
    QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
const char *const kBorderWords[] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
// A cell's own padding, in twips (\clpadf...3), on the same sides.
const QTextFormat::Property kPaddings[] = {QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
                                           QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};
const char *const kPaddingWords[] = {"\\clpadt", "\\clpadl", "\\clpadb", "\\clpadr"};
const char *const kPaddingUnitWords[] = {"\\clpadft3", "\\clpadfl3", "\\clpadfb3", "\\clpadfr3"};

bool hasBorder(const QTextTableCellFormat &format, int side)
{
    // A missing style reads as 0, which is BorderStyle_None, so a width without a style counts as
    // no border.
    return format.hasProperty(kBorderWidths[side])
        && format.intProperty(kBorderStyles[side]) != QTextFrameFormat::BorderStyle_None
        && format.doubleProperty(kBorderWidths[side]) > 0;
}

QColor borderColor(const QTextTableCellFormat &format, int side)
{
    // An invalid result makes colorIndex return 0, and then no colour word is written.
    const QColor color = format.brushProperty(kBorderBrushes[side]).color();
    return color.rgb() == QColor(Qt::black).rgb() ? QColor() : color; // black is RTF's automatic colour
}

void addColor(std::vector<QColor> &colors, const QColor &color)
{
    if (!color.isValid())
        return;
    for (const QColor &known : colors) {
        // rgb() leaves out transparency, so colours that differ only in alpha share one entry.
        if (known.rgb() == color.rgb())
            return;
    }
    colors.push_back(QColor::fromRgb(color.rgb()));
}

// A paragraph with none of the properties the writer writes: such a
// paragraph before a table at the start reads back without being written.
// The tests are the writer's own (an alignment it writes as none, a line
// height of no twips), or the paragraph is written and reads back as none.
bool isPlainParagraph(const QTextBlockFormat &format)
{
    bool single = true;
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight: single = qRound(format.lineHeight()) == 100; break;
    case QTextBlockFormat::MinimumHeight:
    case QTextBlockFormat::FixedHeight: single = qRound(format.lineHeight() * kTwipsPerPixel) == 0; break;
    default: break;
    }
    // Lengths are compared after rounding to twips, so a margin under half a twip counts as none.
    return alignmentCode(format.alignment()) == 0 && single
        && qRound(format.leftMargin() * kTwipsPerPixel) == 0 && qRound(format.rightMargin() * kTwipsPerPixel) == 0
        && qRound(format.textIndent() * kTwipsPerPixel) == 0 && qRound(format.topMargin() * kTwipsPerPixel) == 0
        && qRound(format.bottomMargin() * kTwipsPerPixel) == 0
        && !(format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) && format.tabPositions().isEmpty()
        && !format.hasProperty(QTextFormat::ObjectIndex) && !format.hasProperty(ParagraphStyleProperty);
}

} // namespace

TableWriter::TableWriter(const QTextDocument &document, int from, int end)
    : document_(document), from_(from), end_(end)
{
    // Looking at the root's direct children is enough, as any nested table has an ancestor among
    // them.
    enabled_ = !document.rootFrame()->childFrames().isEmpty();
}

// Goes through the whole document, not just the range being written, so the list may hold colours
// that no written cell uses.
void TableWriter::addColors(std::vector<QColor> &colors) const
{
    if (!enabled_)
        return;
    std::vector<QTextTable *> tables;
    collectTables(document_.rootFrame(), tables);
    for (QTextTable *table : tables) {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt returns a merged cell for every place it covers; it is handled just at
                // its top left one. A cell of two rows by two columns is met four times and
                // counted once.
                if (cell.row() != r || cell.column() != c)
                    continue;
                const QTextTableCellFormat format = cell.format().toTableCellFormat();
                if (format.hasProperty(QTextFormat::BackgroundBrush))
                    addColor(colors, format.background().color());
                // The same border tests as in rowDefinition, so the colours gathered here are the
                // ones looked up there.
                for (int side = 0; side < 4; ++side) {
                    if (hasBorder(format, side))
                        addColor(colors, borderColor(format, side));
                }
            }
        }
    }
}

// Indexes count from 1, because 0 stands for the automatic colour in RTF: the third entry gives 3.
// Callers write no colour word for 0.
int TableWriter::colorIndex(const QColor &color) const
{
    if (!colors_ || !color.isValid())
        return 0;
    for (size_t i = 0; i < colors_->size(); ++i) {
        if ((*colors_)[i].rgb() == color.rgb())
            return int(i) + 1;
    }
    return 0;
}

int TableWriter::depthOf(const QTextBlock &block)
{
    block_ = block;
    chain_.clear();
    if (!enabled_)
        return 0;
    // Walks from the innermost frame outwards and inserts in front, so chain_ ends up with the
    // outermost table first.
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame && frame != document_.rootFrame();
         frame = frame->parentFrame()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        // A table counts only if it lies wholly in the range, its boundary positions included.
        // Clearing also drops the inner tables found so far, so a complete table inside a partly
        // written one becomes plain paragraphs too.
        if (table->firstPosition() - 1 < from_ || table->lastPosition() + 1 > end_) {
            chain_.clear(); // only partly written: its paragraphs are plain ones
            continue;
        }
        chain_.insert(chain_.begin(), table);
    }
    // Tables nested deeper than a reader keeps (and this one reads) are
    // written flat, as paragraphs of the cell at the deepest level kept.
    if (chain_.size() > size_t(kMaxTableDepth))
        chain_.resize(size_t(kMaxTableDepth));
    return int(chain_.size());
}

QByteArray TableWriter::paragraphWords() const
{
    if (chain_.empty())
        return QByteArray();
    QByteArray words = "\\intbl";
    // Level 1 is what \intbl means by itself; a paragraph two tables deep gets \intbl\itap2. The
    // closing space keeps the text from running into the control word.
    if (chain_.size() > 1)
        words += word("itap", int(chain_.size()));
    return words + ' ';
}

QByteArray TableWriter::beforeParagraph()
{
    // Keeps the tables shared with the previous paragraph and forgets the rest. Going from tables
    // A, B to A, C leaves A with its row, drops B and adds C below.
    size_t same = 0;
    while (same < levels_.size() && same < chain_.size() && levels_[same].table == chain_[same])
        ++same;
    levels_.resize(same);
    QByteArray out;
    for (size_t i = 0; i < chain_.size(); ++i) {
        QTextTable &table = *chain_[i];
        // Row -1 matches no real row, so the first paragraph of a newly entered table begins a
        // row.
        if (i >= levels_.size())
            levels_.push_back(Level{&table, -1});
        const QTextTableCell cell = table.cellAt(block_.position());
        if (levels_[i].row == cell.row())
            continue;
        levels_[i].row = cell.row();
        // An outermost row is defined ahead of its cells; a nested one gets its definition from
        // rowEnd, after them.
        if (i == 0)
            out += rowDefinition(table, cell.row());
        // Covered places left of the row's first own cell come before any of its text. The flag is
        // not needed here: the paragraph's own cell begins in this row, so the row cannot end yet.
        bool rowEnds = false;
        out += coveredCells(table, cell.row(), 0, int(i) + 1, &rowEnds);
    }
    return out;
}

QByteArray TableWriter::paragraphEnd()
{
    if (chain_.empty()) {
        // The paragraph Qt keeps before a table that begins the document is
        // no paragraph of the file.
        if (enabled_ && block_.position() == 0 && block_.length() == 1 && from_ == 0
            && isPlainParagraph(block_.blockFormat())) {
            // The paragraph is left out only when the table right after it is written whole;
            // otherwise it ends with \par like others.
            const QTextBlock next = block_.next();
            QTextTable *table = next.isValid() ? QTextCursor(next).currentTable() : nullptr;
            if (table && table->firstPosition() == 1 && table->lastPosition() + 1 <= end_)
                return QByteArray();
        }
        return QByteArrayLiteral("\\par\r\n");
    }
    // The innermost table kept. Paragraphs of tables below the depth limit therefore count as
    // paragraphs of its cell.
    QTextTable &table = *chain_.back();
    const int depth = int(chain_.size());
    const QTextTableCell cell = table.cellAt(block_.position());
    // A cell ends where its last paragraph does (no cursor: one would lay the text out).
    if (cell.lastPosition() != block_.position() + block_.length() - 1)
        return QByteArrayLiteral("\\par\r\n");
    QByteArray out = depth == 1 ? "\\cell " : "\\nestcell ";
    bool rowEnds = false;
    // Covered places to the right are closed at once, as no later paragraph would do it. If no
    // further cell begins in this row, the row ends here as well.
    out += coveredCells(table, cell.row(), cell.column() + cell.columnSpan(), depth, &rowEnds);
    if (rowEnds)
        out += rowEnd(table, cell.row(), depth);
    return out;
}

// Empty cells for the places in `row` from `fromColumn` on that cells of
// rows above cover, up to the next cell of the row itself.
QByteArray TableWriter::coveredCells(QTextTable &table, int row, int fromColumn, int depth, bool *rowEnds) const
{
    QByteArray out;
    int column = fromColumn;
    while (column < table.columns()) {
        const QTextTableCell cell = table.cellAt(row, column);
        if (cell.row() == row)
            break;
        out += depth == 1 ? "\\cell " : "\\nestcell ";
        // A covered cell stands for its full width, matching the single \cellx that rowDefinition
        // writes for it. With a cell from above over columns 1 and 2, starting at 1 gives one
        // empty cell and goes on at 3. The minimum of 1 keeps the loop moving.
        column += qMax(1, cell.columnSpan());
    }
    *rowEnds = column >= table.columns();
    return out;
}

QByteArray TableWriter::rowEnd(QTextTable &table, int row, int depth) const
{
    QByteArray out;
    // A nested row carries its definition in a group just before \nestrow; the \nonesttables group
    // gives readers without nested tables a paragraph break instead.
    const auto end = [&](int r) {
        if (depth == 1)
            out += "\\row\r\n";
        else
            out += "{\\*\\nesttableprops" + rowDefinition(table, r) + "\\nestrow}{\\nonesttables\\par}\r\n";
    };
    // In a table where both cells of row 0 span two rows, row 1 has no paragraph, so ending row 0
    // also writes row 1 with two empty cells.
    end(row);
    // Rows whose places all are covered from above have no paragraph to
    // write them at; they follow the row before.
    for (int r = row + 1; r < table.rows() && !rowHasCells(table, r); ++r) {
        // At level 1 the definition must precede the cells; for nested rows, end() adds it after
        // them.
        if (depth == 1)
            out += rowDefinition(table, r);
        bool rowEnds = false;
        out += coveredCells(table, r, 0, depth, &rowEnds);
        end(r);
    }
    return out;
}

bool TableWriter::rowHasCells(QTextTable &table, int row) const
{
    for (int column = 0; column < table.columns(); ++column) {
        // cellAt gives the row where the cell begins, so a place covered from above does not
        // match.
        if (table.cellAt(row, column).row() == row)
            return true;
    }
    return false;
}

QByteArray TableWriter::rowDefinition(QTextTable &table, int row) const
{
    const QTextTableFormat format = table.format();
    // A table that carries no row properties gets left edge 0 and a gap of 108 twips.
    const int left = format.hasProperty(TableRowLeft) ? format.intProperty(TableRowLeft) : 0;
    const int gap = format.hasProperty(TableRowGap) ? format.intProperty(TableRowGap) : 108;
    QByteArray out = "\\trowd" + word("trgaph", gap) + word("trleft", left);
    if (format.alignment() & Qt::AlignRight)
        out += "\\trqr";
    else if (format.alignment() & Qt::AlignHCenter)
        out += "\\trqc";
    const QList<QTextLength> widths = format.columnWidthConstraints();
    const QList<int> edges = format.property(TableColumnEdges).value<QList<int>>();
    std::vector<int> rights;
    int x = left;
    for (int c = 0; c < table.columns(); ++c) {
        // The edges as read where the table still has them, else from the widths.
        const bool fixed = c < widths.size() && widths[c].type() == QTextLength::FixedLength;
        // The stored edges apply only while their number matches the columns; after a column is
        // added or removed, the widths are used. Either way each edge is at least one twip right
        // of the last: stored edges 1000, 1000 become 1000, 1001. Without fixed widths and with
        // left at -108, the edges are 1332 and 2772.
        if (edges.size() == table.columns())
            x = qMax(x + 1, edges[c]);
        else
            x += fixed ? qMax(1, twips(widths[c].rawValue())) : kDefaultCellWidth;
        rights.push_back(x);
    }
    // One definition per cell, not per column. All of a cell's properties must come before its
    // \cellx, which ends it.
    for (int c = 0; c < table.columns();) {
        const QTextTableCell cell = table.cellAt(row, c);
        const int span = qMax(1, cell.columnSpan());
        // A cell over three rows is written as \clvmgf in its first row and \clvmrg in the other
        // two, with the same format each time.
        if (cell.row() < row)
            out += "\\clvmrg";
        else if (cell.rowSpan() > 1)
            out += "\\clvmgf";
        const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (cellFormat.verticalAlignment() == QTextCharFormat::AlignMiddle)
            out += "\\clvertalc";
        else if (cellFormat.verticalAlignment() == QTextCharFormat::AlignBottom)
            out += "\\clvertalb";
        for (int side = 0; side < 4; ++side) {
            if (!hasBorder(cellFormat, side))
                continue;
            out += kBorderWords[side];
            out += "\\brdrs" + word("brdrw", twips(cellFormat.doubleProperty(kBorderWidths[side])));
            if (const int color = colorIndex(borderColor(cellFormat, side)))
                out += word("brdrcf", color);
        }
        if (cellFormat.hasProperty(QTextFormat::BackgroundBrush)) {
            if (const int color = colorIndex(cellFormat.background().color()))
                out += word("clcbpat", color);
        }
        for (int side = 0; side < 4; ++side) {
            // Only padding set on the cell itself is written, each amount followed by its unit
            // word.
            if (cellFormat.hasProperty(kPaddings[side]))
                out += kPaddingWords[side] + QByteArray::number(twips(cellFormat.doubleProperty(kPaddings[side])))
                    + kPaddingUnitWords[side];
        }
        // The right edge is that of the last column covered: a cell at column 1 spanning 2 uses
        // rights[2].
        out += word("cellx", rights[size_t(qMin(c + span, table.columns()) - 1)]);
        c += span;
    }
    // The line break also ends the last number, so cell text may follow directly.
    return out + "\r\n";
}

} // namespace rtf
