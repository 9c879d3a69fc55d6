// Plain tables in the lazy layout: which tables it takes, where their cells'
// paragraphs are, and the margins around them. Qt's layout lays out a whole
// table at once, in time that grows faster than the table; here a row costs
// what its cells' paragraphs cost (LazyLayoutTableRows.cpp), and rows never
// shown keep estimated heights.
#include "LazyDocumentLayout.h"

#include "CellBorderSides.h"
#include "LazyLayoutUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

using lazylayout::fixed;
using lazylayout::kHalfLine;
using lazylayout::kOuterGap;
using lazylayout::real;

namespace {


bool hasOwnBorder(const QTextFormat &format)
{
    static const QTextFormat::Property kSides[] = {
        QTextFormat::TableCellTopBorder,      QTextFormat::TableCellLeftBorder,
        QTextFormat::TableCellBottomBorder,   QTextFormat::TableCellRightBorder,
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    return std::any_of(std::begin(kSides), std::end(kSides), [&](QTextFormat::Property p) { return format.hasProperty(p); });
}


// A cell's own borders: none, or (as the RTF reader makes Word's) all four
// sides a pixel wide, solid, in one brush, drawn as the grid is drawn.
enum class CellGrid { None, Own, Other };

CellGrid cellGrid(const QTextTableCellFormat &cell, QBrush *brush)
{
    if (!hasOwnBorder(cell))
        return CellGrid::None;
    using namespace cellborder;
    const QBrush first = cell.brushProperty(kBrushes[0]);
    for (int side = 0; side < 4; ++side) {
        if (cell.doubleProperty(kWidths[side]) != 1 || cell.intProperty(kStyles[side]) != QTextFrameFormat::BorderStyle_Solid
            || cell.brushProperty(kBrushes[side]) != first || first.style() != Qt::SolidPattern)
            return CellGrid::Other;
    }
    *brush = first;
    return CellGrid::Own;
}

bool isPlainCell(const QTextFormat &format, CellGrid *grid, QBrush *brush)
{
    const QTextTableCellFormat cell = format.toTableCellFormat();
    *grid = cellGrid(cell, brush);
    return *grid != CellGrid::Other && cell.tableCellRowSpan() <= 1 && cell.tableCellColumnSpan() <= 1
           && (cell.verticalAlignment() == QTextCharFormat::AlignNormal
               || cell.verticalAlignment() == QTextCharFormat::AlignTop);
}

// Whether every cell format the document has ever held is a plain one with
// no border of its own: then no cell needs looking at one by one (a long
// table has many cells and few formats).
bool onlyPlainCellFormats(const QTextDocument *document)
{
    const QList<QTextFormat> formats = document->allFormats();
    return std::all_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        CellGrid grid = CellGrid::None;
        QBrush brush;
        return !format.isTableCellFormat() || (isPlainCell(format, &grid, &brush) && grid == CellGrid::None);
    });
}

} // namespace

bool LazyDocumentLayout::isPlainTable(const QTextTable *table, QBrush *gridBrush)
{
    if (!table || !table->childFrames().isEmpty())
        return false;
    const QTextTableFormat format = table->format();
    if (!format.borderCollapse() || format.border() != 1 || format.cellSpacing() != 0 || format.padding() != 0
        || format.headerRowCount() > 0
        || format.width().type() != QTextLength::VariableLength || format.height().type() != QTextLength::VariableLength
        || format.topMargin() != 0 || format.bottomMargin() != 0 || format.rightMargin() != 0
        || format.borderStyle() != QTextFrameFormat::BorderStyle_Solid
        || format.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
        return false;
    const QList<QTextLength> widths = format.columnWidthConstraints();
    if (widths.size() != table->columns()
        || std::any_of(widths.begin(), widths.end(), [](const QTextLength &w) { return w.type() != QTextLength::FixedLength; }))
        return false;
    if (gridBrush)
        *gridBrush = format.borderBrush();
    if (onlyPlainCellFormats(table->document()))
        return true;
    // Every cell alike: all with no border of their own, or all with the
    // same one, which is then the grid's.
    CellGrid first = CellGrid::Other;
    QBrush firstBrush;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            CellGrid grid = CellGrid::None;
            QBrush brush;
            if (!cell.isValid() || cell.rowSpan() != 1 || cell.columnSpan() != 1
                || !isPlainCell(cell.format(), &grid, &brush))
                return false;
            if (r == 0 && c == 0) {
                first = grid;
                firstBrush = brush;
            } else if (grid != first || (grid == CellGrid::Own && brush != firstBrush)) {
                return false;
            }
        }
    }
    if (first == CellGrid::Own && gridBrush)
        *gridBrush = firstBrush;
    return true;
}

// Finds the tables in the root frame and the blocks of their cells; a
// table this layout cannot lay out hands the document back to Qt's.
void LazyDocumentLayout::scanTables() const
{
    QTextDocument *doc = document();
    const int n = doc->blockCount();
    tables_.clear();
    tableOf_.assign(size_t(n), -1);
    cellX_.assign(size_t(n), 0);
    cellY_.assign(size_t(n), 0);
    for (QTextFrame *child : doc->rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(child);
        QBrush grid;
        if (!table || !isPlainTable(table, &grid)) {
            handBackUnlessPlain();
            continue;
        }
        TableUnit unit;
        unit.table = table;
        unit.format = table->format();
        unit.grid = grid;
        unit.rows = table->rows();
        unit.columns = table->columns();
        unit.padding = fixed(unit.format.cellPadding());
        const size_t cells = size_t(unit.rows) * size_t(unit.columns);
        unit.firstBlock = doc->findBlock(table->firstPosition()).blockNumber();
        unit.endBlock = doc->findBlock(table->lastPosition()).blockNumber() + 1;
        unit.cellStart.reserve(cells + 1);
        if (size_t(unit.endBlock - unit.firstBlock) == cells) {
            // A paragraph a cell, as most tables have: no cell to look up.
            for (size_t cell = 0; cell < cells; ++cell)
                unit.cellStart.push_back(unit.firstBlock + int(cell));
        } else {
            for (int r = 0; r < unit.rows; ++r) {
                for (int c = 0; c < unit.columns; ++c)
                    unit.cellStart.push_back(doc->findBlock(table->cellAt(r, c).firstPosition()).blockNumber());
            }
        }
        unit.cellStart.push_back(unit.endBlock);
        unit.edges = columnEdges(unit.format, unit.columns);
        const int index = int(tables_.size());
        for (int b = unit.firstBlock; b < unit.endBlock && b < n; ++b)
            tableOf_[size_t(b)] = index;
        tables_.push_back(std::move(unit));
    }
}

// The columns' edges as Qt's layout places them (on whole pixels, by its
// own rounding of the fixed widths): read from a one-row table of the same
// format that Qt's layout lays out, which costs nothing beside the table.
std::vector<int64_t> LazyDocumentLayout::columnEdges(const QTextTableFormat &format, int columns) const
{
    QTextDocument scratch;
    scratch.setDocumentMargin(document()->documentMargin());
    scratch.setDefaultFont(document()->defaultFont());
    scratch.rootFrame()->setFrameFormat(document()->rootFrame()->frameFormat());
    scratch.documentLayout()->setPaintDevice(paintDevice());
    QTextTableFormat bare = format;
    bare.setCellPadding(0);
    QTextTable *table = QTextCursor(&scratch).insertTable(1, columns, bare);
    scratch.setPageSize(QSizeF(std::max<qreal>(1, document()->pageSize().width()), -1));
    QAbstractTextDocumentLayout *qtLayout = scratch.documentLayout();
    std::vector<int64_t> edges;
    for (int c = 0; c < columns; ++c) {
        const QRectF text = qtLayout->blockBoundingRect(table->cellAt(0, c).firstCursorPosition().block());
        edges.push_back(fixed(text.left()) - kHalfLine);
        if (c + 1 == columns)
            edges.push_back(fixed(text.right()) + kHalfLine);
    }
    return edges;
}

// Where the table's frame begins: its left margin and outer gap before its
// first column, where Qt's layout placed it.
int64_t LazyDocumentLayout::tableLeft(const TableUnit &unit) const
{
    return unit.edges.front() - kOuterGap - fixed(qRound(unit.format.leftMargin()));
}

int LazyDocumentLayout::rowOf(const TableUnit &unit, int index) const
{
    const auto at = std::upper_bound(unit.cellStart.begin(), unit.cellStart.end(), index);
    const int cell = std::max(0, int(at - unit.cellStart.begin()) - 1);
    return std::min(cell / std::max(1, unit.columns), unit.rows - 1);
}

int LazyDocumentLayout::rowHead(int index) const
{
    const int t = tableAt(index);
    if (t < 0)
        return index;
    const TableUnit &unit = tables_[size_t(t)];
    return unit.cellStart[size_t(rowOf(unit, index)) * size_t(unit.columns)];
}

// The table's outer gap sits above its first row, in that row's advance.
int64_t LazyDocumentLayout::tableExtraAbove(const TableUnit &, int row) const { return row == 0 ? kOuterGap : 0; }

bool LazyDocumentLayout::isEmptyBeforeTable(int index) const
{
    const int t = tableAt(index + 1);
    if (t < 0 || tableAt(index) >= 0 || tables_[size_t(t)].firstBlock != index + 1)
        return false;
    const QTextBlock block = document()->findBlockByNumber(index);
    const QTextBlockFormat format = block.blockFormat();
    return block.length() == 1 && !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)
           && !format.hasProperty(QTextFormat::BackgroundBrush);
}

bool LazyDocumentLayout::isEmptyAfterTable(int index) const
{
    const int t = index > 0 ? tableAt(index - 1) : -1;
    if (t < 0 || tableAt(index) >= 0 || tables_[size_t(t)].endBlock != index)
        return false;
    return document()->findBlockByNumber(index).length() == 1;
}

bool LazyDocumentLayout::touchesTable(int firstBlock, int lastBlock) const
{
    return std::any_of(tables_.begin(), tables_.end(), [&](const TableUnit &unit) {
        return firstBlock <= unit.endBlock && lastBlock >= unit.firstBlock - 1;
    });
}

// The margin below a paragraph outside the tables: above a table its own
// bottom margin (none when it is the empty one Qt's layout skips).
int64_t LazyDocumentLayout::gapBeside(int index, const QTextBlock &block) const
{
    const int t = tableAt(index + 1);
    if (t < 0 || tables_[size_t(t)].firstBlock != index + 1)
        return gapAfter(block);
    const qreal scale = paintDevice() ? geometry_.scale : 1;
    return isEmptyBeforeTable(index) ? 0 : fixed(block.blockFormat().bottomMargin() * scale);
}

// Below a table's last row: the table's outer gap and the top margin of the
// block after it.
int64_t LazyDocumentLayout::tableGapBelow(const QTextBlock &after) const
{
    const qreal scale = paintDevice() ? geometry_.scale : 1;
    return kOuterGap + (after.isValid() ? fixed(after.blockFormat().topMargin() * scale) : 0);
}

// A table's rows carry no margins between them; the block before it and its
// last row as above.
void LazyDocumentLayout::fixTableGaps() const
{
    QTextDocument *doc = document();
    for (const TableUnit &unit : tables_) {
        for (int i = unit.firstBlock; i < unit.endBlock; ++i)
            gap_[size_t(i)] = 0;
        if (const int before = unit.firstBlock - 1; before >= 0 && tableAt(before) < 0)
            gap_[size_t(before)] = gapBeside(before, doc->findBlockByNumber(before));
        const int lastHead = unit.cellStart[size_t(unit.rows - 1) * size_t(unit.columns)];
        gap_[size_t(lastHead)] = tableGapBelow(doc->findBlockByNumber(unit.endBlock));
    }
}

int64_t LazyDocumentLayout::estimatedAdvance(int index, const QTextBlock &block) const
{
    if (const int t = tableAt(index); t >= 0) {
        const TableUnit &unit = tables_[size_t(t)];
        const int row = rowOf(unit, index);
        if (unit.cellStart[size_t(row) * size_t(unit.columns)] != index)
            return 0;
        return tableExtraAbove(unit, row) + estimateRow(unit, row) + gap_[size_t(index)];
    }
    if (isEmptyBeforeTable(index) || isEmptyAfterTable(index))
        return 0;
    return estimate(block) + gap_[size_t(index)];
}

// An edit inside the cells of tables already scanned, the blocks as many as
// before: the rows it touched are laid out again. False when it is more.
bool LazyDocumentLayout::relayOutRows(int firstBlock, int lastBlock) const
{
    std::vector<int> heads;
    for (int i = firstBlock; i <= lastBlock; ++i) {
        const int t = tableAt(i);
        if (t < 0 || !tables_[size_t(t)].table || tables_[size_t(t)].table->format() != tables_[size_t(t)].format)
            return false;
        const int head = rowHead(i);
        if (heads.empty() || heads.back() != head)
            heads.push_back(head);
        if (int(heads.size()) > lazylayout::kEagerBlocks)
            return false;
    }
    for (const int head : heads) {
        const TableUnit &unit = tables_[size_t(tableAt(head))];
        const int row = rowOf(unit, head);
        const int end = unit.cellStart[size_t(row + 1) * size_t(unit.columns)];
        for (int i = head; i < end; ++i) {
            if (exact_[size_t(i)]) {
                exact_[size_t(i)] = 0;
                ++inexactCount_;
            }
        }
        makeRowExact(head);
    }
    return true;
}

// Whether the tables scanned are the document's frames, as they were.
bool LazyDocumentLayout::tablesMatchFrames() const
{
    const QList<QTextFrame *> frames = document()->rootFrame()->childFrames();
    if (frames.size() != qsizetype(tables_.size()))
        return false;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const TableUnit &unit = tables_[size_t(i)];
        if (static_cast<QTextFrame *>(unit.table.data()) != frames[i] || unit.rows != unit.table->rows() || unit.columns != unit.table->columns()
            || !unit.table->childFrames().isEmpty())
            return false;
    }
    return true;
}
