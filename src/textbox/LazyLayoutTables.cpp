// Plain tables, laid out a row at a time as Qt's layout lays them out: a
// collapsed grid one pixel wide, two pixels between the table's edge and its
// first cells, each column as wide as its fixed width (the edges on whole
// pixels), each cell's text inset by half the grid line and its padding,
// each row on whole pixels. Qt's layout lays out a whole table at once, in
// time that grows faster than the table; here a row costs what its cells'
// paragraphs cost, and rows never shown keep estimated heights.
#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

using lazylayout::fixed;
using lazylayout::real;

namespace {

constexpr int64_t kPixel = 64;
constexpr int64_t kHalfLine = 32;     // half the grid line, on each side of a cell
constexpr int64_t kOuterGap = 2 * 64; // the table's edge to its cells' edge

bool hasOwnBorder(const QTextFormat &format)
{
    static const QTextFormat::Property kSides[] = {
        QTextFormat::TableCellTopBorder,      QTextFormat::TableCellLeftBorder,
        QTextFormat::TableCellBottomBorder,   QTextFormat::TableCellRightBorder,
        QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
        QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
    return std::any_of(std::begin(kSides), std::end(kSides), [&](QTextFormat::Property p) { return format.hasProperty(p); });
}

int64_t cellPadding(const QTextFormat &format, QTextFormat::Property side, int64_t tablePadding)
{
    return format.hasProperty(side) ? fixed(format.doubleProperty(side)) : tablePadding;
}

bool isPlainCell(const QTextFormat &format)
{
    const QTextTableCellFormat cell = format.toTableCellFormat();
    return !hasOwnBorder(cell) && cell.tableCellRowSpan() <= 1 && cell.tableCellColumnSpan() <= 1
           && (cell.verticalAlignment() == QTextCharFormat::AlignNormal
               || cell.verticalAlignment() == QTextCharFormat::AlignTop);
}

// Whether every cell format the document has ever held is a plain one: then
// no cell needs looking at one by one (a long table has many cells and few
// formats).
bool onlyPlainCellFormats(const QTextDocument *document)
{
    const QList<QTextFormat> formats = document->allFormats();
    return std::all_of(formats.begin(), formats.end(), [](const QTextFormat &format) {
        return !format.isTableCellFormat() || isPlainCell(format);
    });
}

} // namespace

bool LazyDocumentLayout::isPlainTable(const QTextTable *table)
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
    if (onlyPlainCellFormats(table->document()))
        return true;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.rowSpan() != 1 || cell.columnSpan() != 1 || !isPlainCell(cell.format()))
                return false;
        }
    }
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
        if (!table || !isPlainTable(table)) {
            handBackUnlessPlain();
            continue;
        }
        TableUnit unit;
        unit.table = table;
        unit.format = table->format();
        unit.rows = table->rows();
        unit.columns = table->columns();
        unit.padding = fixed(unit.format.cellPadding());
        unit.cellStart.reserve(size_t(unit.rows) * size_t(unit.columns) + 1);
        for (int r = 0; r < unit.rows; ++r) {
            for (int c = 0; c < unit.columns; ++c)
                unit.cellStart.push_back(doc->findBlock(table->cellAt(r, c).firstPosition()).blockNumber());
        }
        unit.firstBlock = unit.cellStart.front();
        unit.endBlock = doc->findBlock(table->lastPosition()).blockNumber() + 1;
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

// Lays out the paragraphs of one row's cells; returns the row's height
// (whole pixels) and its right edge, as the block widths count it.
int64_t LazyDocumentLayout::layOutRow(const TableUnit &unit, int row, int64_t *width) const
{
    QTextTable *table = unit.table;
    const size_t first = size_t(row) * size_t(unit.columns);
    QTextBlock block = document()->findBlockByNumber(unit.cellStart[first]);
    int64_t tallest = 0;
    for (int c = 0; c < unit.columns; ++c) {
        const QTextFormat format = table->cellAt(row, c).format();
        const int64_t top = cellPadding(format, QTextFormat::TableCellTopPadding, unit.padding);
        const int64_t bottom = cellPadding(format, QTextFormat::TableCellBottomPadding, unit.padding);
        const int64_t textLeft = unit.edges[size_t(c)] + kHalfLine
                                 + cellPadding(format, QTextFormat::TableCellLeftPadding, unit.padding);
        const int64_t textRight = unit.edges[size_t(c) + 1] - kHalfLine
                                  - cellPadding(format, QTextFormat::TableCellRightPadding, unit.padding);
        int64_t y = 0;
        const int end = unit.cellStart[first + size_t(c) + 1];
        for (int i = unit.cellStart[first + size_t(c)]; i < end && block.isValid(); ++i, block = block.next()) {
            BlockParams p = paramsFor(block);
            p.left = textLeft + (p.left - geometry_.left);
            p.right = textRight - p.totalRight;
            p.flowLeft = textLeft;
            int64_t lineWidth = 0;
            const int64_t height = block.isVisible() ? breakLines(block.layout(), p, &lineWidth, &stats_) : 0;
            cellX_[size_t(i)] = textLeft;
            cellY_[size_t(i)] = kHalfLine + top + y;
            y += height;
            if (i + 1 < end) {
                qreal margin = std::max(block.blockFormat().bottomMargin(), block.next().blockFormat().topMargin());
                y += fixed(margin * geometry_.scale);
            }
        }
        tallest = std::max(tallest, y + top + bottom);
    }
    // A table placed right or centred within the page widens nothing.
    *width = tableLeft(unit) <= geometry_.left ? unit.edges.back() + kOuterGap - geometry_.left : 0;
    return fixed(qRound(real(tallest + 2 * kHalfLine)));
}

int64_t LazyDocumentLayout::estimateRow(const TableUnit &unit, int row) const
{
    const size_t first = size_t(row) * size_t(unit.columns);
    QTextBlock block = document()->findBlockByNumber(unit.cellStart[first]);
    const int64_t lineHeight = stats_.lines > 0 ? stats_.lineHeight / stats_.lines : 18 * kPixel;
    const int64_t charWidth = stats_.chars > 0 ? std::max<int64_t>(1, stats_.textWidth / stats_.chars) : 8 * kPixel;
    int64_t tallest = 0;
    for (int c = 0; c < unit.columns; ++c) {
        const int64_t cellWidth
            = std::max<int64_t>(kPixel, unit.edges[size_t(c) + 1] - unit.edges[size_t(c)] - 2 * (kHalfLine + unit.padding));
        int64_t height = 0;
        const int end = unit.cellStart[first + size_t(c) + 1];
        for (int i = unit.cellStart[first + size_t(c)]; i < end && block.isValid(); ++i, block = block.next()) {
            const int64_t chars = std::max(0, block.length() - 1);
            height += std::max<int64_t>(1, (chars * charWidth + cellWidth - 1) / cellWidth) * lineHeight;
        }
        tallest = std::max(tallest, height);
    }
    return fixed(qRound(real(tallest + 2 * (unit.padding + kHalfLine))));
}

// Each paragraph of the row where its cell puts it, below the row's top.
void LazyDocumentLayout::placeRow(const TableUnit &unit, int row) const
{
    const size_t first = size_t(row) * size_t(unit.columns);
    const int head = unit.cellStart[first];
    const int64_t top = blockTop(head) + tableExtraAbove(unit, row);
    QTextBlock block = document()->findBlockByNumber(head);
    const int end = unit.cellStart[first + size_t(unit.columns)];
    for (int i = head; i < end && block.isValid(); ++i, block = block.next())
        block.layout()->setPosition(QPointF(real(cellX_[size_t(i)]), real(top + cellY_[size_t(i)])));
}

// The row's cell backgrounds and its part of the grid: the lines above and
// below it and between its cells, each a pixel wide, left of and above the
// edges they follow.
void LazyDocumentLayout::drawRow(QPainter *painter, const PaintContext &, const TableUnit &unit, int row) const
{
    const int head = unit.cellStart[size_t(row) * size_t(unit.columns)];
    const int64_t extra = tableExtraAbove(unit, row);
    const int64_t top = blockTop(head) + extra;
    const int64_t height = advance_[size_t(head)] - extra - gap_[size_t(head)];
    const qreal y = real(top), h = real(height);
    for (int c = 0; c < unit.columns; ++c) {
        const QBrush background = unit.table->cellAt(row, c).format().background();
        if (background.style() == Qt::NoBrush)
            continue;
        const QRectF rect(real(unit.edges[size_t(c)]), y, real(unit.edges[size_t(c) + 1] - unit.edges[size_t(c)]), h);
        painter->save();
        painter->setBrushOrigin(rect.topLeft());
        painter->fillRect(rect, background);
        painter->restore();
    }
    const QBrush grid = unit.format.borderBrush();
    const qreal left = real(unit.edges.front()) - 1, right = real(unit.edges.back());
    painter->fillRect(QRectF(left, y - 1, right - left, 1), grid);
    painter->fillRect(QRectF(left, y + h - 1, right - left, 1), grid);
    for (const int64_t edge : unit.edges)
        painter->fillRect(QRectF(real(edge) - 1, y - 1, 1, h + 1), grid);
}

// As Qt's layout hits a table: before it above or left of it, after it
// below or right of it; inside, the cell whose content edge is the last
// before the point, and in it the paragraph.
int LazyDocumentLayout::hitTestTable(const TableUnit &unit, QPointF point, int *position, QTextLayout **hitLayout,
                                     Qt::HitTestAccuracy accuracy) const
{
    enum { Before, After, Inside, Exact };
    QTextTable *table = unit.table;
    const int lastHead = unit.cellStart[size_t(unit.rows - 1) * size_t(unit.columns)];
    if (!exact_[size_t(lastHead)])
        makeExact(lastHead, document()->findBlockByNumber(lastHead));
    const int64_t tableTop = blockTop(unit.firstBlock);
    const int64_t tableBottom = blockTop(lastHead) + advance_[size_t(lastHead)] - gap_[size_t(lastHead)] + kOuterGap;
    const int64_t x = fixed(point.x()), y = fixed(point.y());
    if (y < tableTop || x < tableLeft(unit)) { // the frame holds the table's left margin
        *position = table->firstPosition() - 1;
        return Before;
    }
    if (y > tableBottom || x > unit.edges.back() + kOuterGap) {
        *position = table->lastPosition() + 1;
        return After;
    }
    // The row: the last whose top edge lies above the point.
    int row = rowOf(unit, std::clamp(exactIndexAtY(y), unit.firstBlock, unit.endBlock - 1));
    auto contentTop = [&](int r) {
        const int head = unit.cellStart[size_t(r) * size_t(unit.columns)];
        if (!exact_[size_t(head)])
            makeExact(head, document()->findBlockByNumber(head));
        return blockTop(head) + tableExtraAbove(unit, r);
    };
    while (row > 0 && contentTop(row) >= y)
        --row;
    while (row + 1 < unit.rows && contentTop(row + 1) < y)
        ++row;
    const auto edge = std::lower_bound(unit.edges.begin(), unit.edges.end() - 1, x - kHalfLine);
    const int column = std::clamp(int(edge - unit.edges.begin()) - 1, 0, unit.columns - 1);
    const QTextTableCell cell = table->cellAt(row, column);
    const size_t k = size_t(row) * size_t(unit.columns) + size_t(column);
    placeRow(unit, row);
    *position = cell.firstPosition();
    int hit = Inside;
    QTextBlock block = document()->findBlockByNumber(unit.cellStart[k]);
    for (int i = unit.cellStart[k]; i < unit.cellStart[k + 1] && block.isValid(); ++i, block = block.next()) {
        int at = -1;
        const int blockHit = hitTestBlock(block, point, &at, hitLayout, accuracy);
        if (blockHit >= Inside) {
            *position = at;
            return blockHit;
        }
        if (blockHit == Before && at < *position) {
            *position = at;
            hit = Before;
        } else if (blockHit == After && at > *position) {
            *position = at;
            hit = After;
        }
    }
    if (hit == After)
        *position = cell.lastPosition();
    return Inside;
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

// Lays out the row that holds block `index`: every block of it is exact,
// the row's height the advance of its first.
void LazyDocumentLayout::makeRowExact(int index) const
{
    const TableUnit &unit = tables_[size_t(tableAt(index))];
    const int row = rowOf(unit, index);
    const size_t first = size_t(row) * size_t(unit.columns);
    const int head = unit.cellStart[first];
    const int end = unit.cellStart[first + size_t(unit.columns)];
    int64_t width = 0;
    const int64_t height = layOutRow(unit, row, &width);
    for (int i = head; i < end; ++i) {
        if (!exact_[size_t(i)]) {
            exact_[size_t(i)] = 1;
            --inexactCount_;
        }
        width_[size_t(i)] = 0;
    }
    width_[size_t(head)] = width;
    widest_ = std::max(widest_, width);
    setAdvance(head, tableExtraAbove(unit, row) + height + gap_[size_t(head)]);
    if (QSizeF(documentSize()) != reportedSize_)
        scheduleWork();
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

// A selection across cells of a table selects a rectangle of cells, each
// drawn wholly selected, as Qt's layout draws them; the cells outside it
// show none of it.
QAbstractTextDocumentLayout::PaintContext LazyDocumentLayout::cellContext(const PaintContext &context,
                                                                          const TableUnit &unit, int index) const
{
    PaintContext cell = context;
    const auto at = std::upper_bound(unit.cellStart.begin(), unit.cellStart.end(), index);
    const int k = std::max(0, int(at - unit.cellStart.begin()) - 1);
    const int row = k / unit.columns, column = k % unit.columns;
    for (Selection &selection : cell.selections) {
        if (!selection.cursor.hasComplexSelection() || selection.cursor.currentTable() != unit.table)
            continue;
        int firstRow = -1, rows = -1, firstColumn = -1, columns = -1;
        selection.cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
        if (row >= firstRow && row < firstRow + rows && column >= firstColumn && column < firstColumn + columns) {
            const QTextTableCell tableCell = unit.table->cellAt(row, column);
            const int first = tableCell.firstPosition();
            const int last = std::max(tableCell.lastPosition(), first + 1); // an empty cell shows it too
            selection.cursor.setPosition(first);
            selection.cursor.setPosition(last, QTextCursor::KeepAnchor);
        } else {
            selection.cursor.clearSelection();
        }
    }
    return cell;
}
