#include "RtfTableBuilder.h"

#include "CellBorderSides.h"
#include "RtfFormats.h"

#include <QTextCursor>
#include <QTextTable>

#include <algorithm>

namespace rtf {

namespace {

// Whether the cell after cell `k` of `row` continues it (\clmrg).
bool continuedBy(const RowDefinition &row, size_t k)
{
    return k + 1 < row.cells.size() && row.cells[k + 1].horizontal == MergeNext;
}

double pixels(int twips) { return twips / kTwipsPerPixel; }

QTextTableFormat tableFormat(const RowDefinition &row)
{
    QTextTableFormat format;
    // A thin grid wherever the cells draw no border of their own.
    format.setBorderCollapse(true);
    format.setBorder(1);
    format.setBorderBrush(QColor(160, 160, 160));
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(qMax(1.0, pixels(row.gap)));
    format.setLeftMargin(qMax(0.0, pixels(row.left + row.gap)));
    format.setAlignment(row.alignment == 1 ? Qt::AlignRight : row.alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    format.setProperty(TableRowLeft, row.left);
    format.setProperty(TableRowGap, row.gap);
    return format;
}

// Whether the definition gives the cell nothing beyond Qt's plain cell.
bool givesNothing(const CellDefinition &definition)
{
    if (definition.background.isValid() || definition.alignment != CellTop)
        return false;
    for (int side = 0; side < 4; ++side) {
        if (definition.borders[side].on || (definition.paddingInTwips[side] && definition.padding[side] >= 0))
            return false;
    }
    return true;
}

// The cell's format with what the definition gives it; the same format
// when it gives nothing.
QTextTableCellFormat cellFormat(const QTextTableCell &cell, const CellDefinition &definition)
{
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    if (definition.background.isValid())
        format.setBackground(definition.background);
    using namespace cellborder;
    bool anyBorder = false;
    for (const CellBorder &border : definition.borders)
        anyBorder |= border.on;
    if (anyBorder) {
        // Sides the file leaves without a border draw none.
        for (int side = 0; side < 4; ++side) {
            const CellBorder &border = definition.borders[side];
            format.setProperty(kWidths[side], border.on ? qMax(1.0, pixels(border.width)) : 0.0);
            format.setProperty(kStyles[side], int(border.on ? QTextFrameFormat::BorderStyle_Solid
                                                            : QTextFrameFormat::BorderStyle_None));
            format.setProperty(kBrushes[side], QBrush(border.color.isValid() ? border.color : QColor(Qt::black)));
        }
    }
    static const QTextFormat::Property kPaddings[] = {
        QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding, QTextFormat::TableCellBottomPadding,
        QTextFormat::TableCellRightPadding};
    for (int side = 0; side < 4; ++side) {
        if (definition.paddingInTwips[side] && definition.padding[side] >= 0)
            format.setProperty(kPaddings[side], pixels(definition.padding[side]));
    }
    if (definition.alignment != CellTop)
        format.setVerticalAlignment(definition.alignment == CellMiddle ? QTextCharFormat::AlignMiddle
                                                                      : QTextCharFormat::AlignBottom);
    return format;
}

} // namespace

// The row's edges measured from the table's left edge: every cell right of
// the one before and of that edge, as a reader of the written rows finds them.
RowDefinition fromLeft(RowDefinition row, int left)
{
    int previous = left;
    for (CellDefinition &cell : row.cells) {
        cell.right = qMax(cell.right, previous + 1);
        previous = cell.right;
    }
    row.left = left;
    return row;
}

bool TableBuilder::needsRows(int depth) const
{
    if (depth == int(open_.size()) + 1)
        return true;
    if (depth != int(open_.size()) || !open_.back().table)
        return false;
    return open_.back().rowIndex + 1 >= open_.back().table->rows();
}

void TableBuilder::startRow(QTextCursor &cursor, const RowDefinition &given, int depth, int rowsKnown)
{
    if (given.cells.empty())
        return;
    const int left = depth == int(open_.size()) + 1 ? given.left : open_.empty() ? 0 : open_.back().left;
    const RowDefinition row = fromLeft(given, left);
    if (depth == int(open_.size()) + 1) {
        Open open;
        open.left = left;
        open.row = row;
        for (size_t k = 0; k < row.cells.size(); ++k) {
            if (!continuedBy(row, k))
                open.edges.push_back(row.cells[k].right);
        }
        open.table = cursor.insertTable(qMax(1, rowsKnown), int(open.edges.size()), tableFormat(row));
        open_.push_back(std::move(open));
    } else if (depth == int(open_.size())) {
        Open &open = open_.back();
        addEdges(open, row);
        open.row = row;
        nextRow(open, rowsKnown);
    } else {
        return;
    }
    Open &open = open_.back();
    setWidths(open);
    placeCells(open);
    cursor.setPosition(open.table->cellAt(open.rowIndex, open.first[0]).firstPosition());
}

// Each change to the table's cells makes Qt rebuild its grid of cells on the
// next look-up, at a cost that grows with the table: a row appended at a
// time made a long table quadratic. So the rows the caller knows of are made
// together: a table read in one batch is made whole at its first row, a
// longer one a batch at a time.
void TableBuilder::nextRow(Open &open, int rowsKnown)
{
    ++open.rowIndex;
    QTextTable &table = *open.table;
    if (open.rowIndex < table.rows())
        return;
    table.appendRows(qMax(1, rowsKnown));
}

void TableBuilder::dropSpareRows(Open &open)
{
    if (!open.table)
        return;
    const int spare = open.table->rows() - (open.rowIndex + 1);
    if (spare > 0)
        open.table->removeRows(open.rowIndex + 1, spare);
}

TableBuilder::~TableBuilder()
{
    for (Open &open : open_)
        dropSpareRows(open);
}

// Each cell covers the columns from the one after its left neighbour's edge
// to its own edge; cells marked to continue the one before (\clmrg) are
// part of it.
void TableBuilder::placeCells(Open &open)
{
    QTextTable &table = *open.table;
    const int r = open.rowIndex;
    const std::vector<CellDefinition> &cells = open.row.cells;
    open.first.clear();
    open.last.clear();
    open.cell = 0;
    int column = 0;
    // The table has a column for each edge (asking the table may rebuild
    // its grid of cells).
    const int columns = int(open.edges.size());
    std::vector<std::pair<QTextTableCell, size_t>> formatted;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (k > 0 && cells[k].horizontal == MergeNext) {
            open.first.push_back(open.first.back());
            open.last.push_back(open.last.back());
            continue;
        }
        size_t end = k;
        while (continuedBy(open.row, end))
            ++end;
        if (column >= columns && k > 0) { // no column left: part of the cell before
            open.first.push_back(open.first.back());
            open.last.push_back(open.last.back());
            continue;
        }
        const int last = qBound(column, int(std::lower_bound(open.edges.begin(), open.edges.end(), cells[end].right)
                                            - open.edges.begin()),
                                columns - 1);
        open.first.push_back(column);
        open.last.push_back(last);
        if (last > column)
            table.mergeCells(r, column, 1, last - column + 1);
        if (!givesNothing(cells[k]))
            formatted.emplace_back(table.cellAt(r, column), k);
        column = last + 1;
    }
    // A cell whose definition changes nothing keeps its format untouched.
    for (auto &[cell, k] : formatted) {
        const QTextTableCellFormat format = cellFormat(cell, cells[k]);
        if (format != cell.format())
            cell.setFormat(format);
    }
}

// A row with an edge the table does not have splits the column it falls
// in: the new column is its right part, and the cells of the rows before
// that end at the split column go on covering both parts.
void TableBuilder::addEdges(Open &open, const RowDefinition &row)
{
    // Qt's column insertion misplaces cells in rows that a cell from above
    // covers: once cells span rows, later rows keep to the columns there are.
    if (open.rowsSpanned)
        return;
    QTextTable &table = *open.table;
    for (size_t k = 0; k < row.cells.size(); ++k) {
        const CellDefinition &cell = row.cells[k];
        if (continuedBy(row, k))
            continue;
        const auto at = std::lower_bound(open.edges.begin(), open.edges.end(), cell.right);
        if (at != open.edges.end() && *at == cell.right)
            continue;
        const int column = int(at - open.edges.begin());
        open.edges.insert(at, cell.right);
        if (column >= table.columns()) {
            table.appendColumns(1);
            continue;
        }
        table.insertColumns(column + 1, 1);
        for (int r = 0; r < open.rowIndex + 1;) { // the rows made ahead are whole
            const QTextTableCell old = table.cellAt(r, column);
            const int span = qMax(1, old.rowSpan());
            if (old.isValid() && old.row() == r && old.column() + old.columnSpan() - 1 == column)
                table.mergeCells(r, old.column(), span, old.columnSpan() + 1);
            r += old.isValid() && old.row() == r ? span : 1;
        }
    }
}

// Set again only when a row brought new edges: setting a table's format
// lays out the whole table again, which on every row of a long table made
// loading it quadratic.
void TableBuilder::setWidths(Open &open)
{
    if (open.edges == open.widthsSet)
        return;
    open.widthsSet = open.edges;
    QTextTableFormat format = open.table->format();
    QList<QTextLength> widths;
    QList<int> edges;
    int left = open.left;
    for (const int edge : open.edges) {
        widths.append(QTextLength(QTextLength::FixedLength, pixels(qMax(1, edge - left))));
        edges.append(edge);
        left = edge;
    }
    format.setColumnWidthConstraints(widths);
    format.setProperty(TableColumnEdges, QVariant::fromValue(edges));
    open.table->setFormat(format);
}

void TableBuilder::nextCell(QTextCursor &cursor, int depth)
{
    if (depth != int(open_.size()))
        return;
    Open &open = open_.back();
    if (open.cell + 1 >= int(open.first.size()))
        return;
    ++open.cell;
    const QTextTableCell cell = open.table->cellAt(open.rowIndex, open.first[size_t(open.cell)]);
    // What a cell that continues the one before holds goes after that one's text.
    const bool continues = open.first[size_t(open.cell)] == open.first[size_t(open.cell) - 1];
    cursor.setPosition(continues ? cell.lastPosition() : cell.firstPosition());
}

void TableBuilder::endRow(int depth)
{
    if (depth != int(open_.size()))
        return;
    Open &open = open_.back();
    QTextTable &table = *open.table;
    const int r = open.rowIndex;
    const std::vector<CellDefinition> &cells = open.row.cells;
    const size_t count = qMin(cells.size(), open.first.size());
    // A cell marked to continue the one above joins it.
    for (size_t k = 0; k < count && r > 0; ++k) {
        if (cells[k].vertical != MergeNext)
            continue;
        const int span = open.last[k] - open.first[k] + 1;
        const QTextTableCell above = table.cellAt(r - 1, open.first[k]);
        if (above.isValid() && above.column() == open.first[k] && above.columnSpan() == span) {
            table.mergeCells(above.row(), open.first[k], r - above.row() + 1, span);
            open.rowsSpanned = true;
        }
    }
}

void TableBuilder::endTable(QTextCursor &cursor, int depth)
{
    if (depth != int(open_.size()) || open_.empty())
        return;
    dropSpareRows(open_.back());
    cursor.setPosition(open_.back().table->lastPosition() + 1);
    open_.pop_back();
}

} // namespace rtf
