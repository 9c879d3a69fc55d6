// The rows of plain tables, laid out, drawn and hit as Qt's layout does it:
// a collapsed grid one pixel wide, two pixels between the table's edge and
// its first cells, each column as wide as Qt makes its fixed width, each
// cell's text inset by half the grid line and its padding, each row on
// whole pixels.
#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

using lazylayout::fixed;
using lazylayout::kHalfLine;
using lazylayout::kOuterGap;
using lazylayout::kPixel;
using lazylayout::real;

namespace {

int64_t cellPadding(const QTextFormat &format, QTextFormat::Property side, int64_t tablePadding)
{
    return format.hasProperty(side) ? fixed(format.doubleProperty(side)) : tablePadding;
}

} // namespace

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
    const QBrush &grid = unit.grid;
    const qreal left = real(unit.edges.front()) - 1, right = real(unit.edges.back());
    painter->fillRect(QRectF(left, y - 1, right - left, 1), grid);
    painter->fillRect(QRectF(left, y + h - 1, right - left, 1), grid);
    for (const int64_t edge : unit.edges)
        painter->fillRect(QRectF(real(edge) - 1, y - 1, 1, h + 1), grid);
}

// As Qt's layout hits a table: before it above or left of it, after it
// below or right of it; inside, the cell whose top and left edges are the
// last before the point, and in it the paragraph.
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
    const auto edge = std::lower_bound(unit.edges.begin(), unit.edges.end() - 1, x);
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
