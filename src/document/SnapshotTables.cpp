/*
 * Records a document's tables and lists as plain data and builds them again in a new document.
 * snapshotTables walks the frame tree and sorts what it finds by position; TableRebuilder consumes
 * that order while paragraphs are inserted, so its calls must come with ascending positions.
 * ListRebuilder joins paragraphs by their old list number instead. Positions in the records belong
 * to the source document, whereas the cursor moves in the new one. Both rebuilders refer to the
 * snapshot, which must outlive them unchanged.
 */
#include "SnapshotTables.h"

#include "DocumentSnapshot.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace {

// Descends into every child frame, table or not, so tables inside plain frames or inside cells are
// found too.
void collect(QTextFrame *frame, std::vector<SnapshotTable> &tables)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(child)) {
            SnapshotTable copy{table->formatIndex(), table->rows(), table->columns(),
                               table->firstPosition(), table->lastPosition(), {}};
            for (int r = 0; r < table->rows(); ++r) {
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    // cellAt answers with the same merged cell for every grid place it covers. A
                    // cell at 0,0 spanning two columns comes back for 0,1 with column 0, so it is
                    // recorded once, at its top left.
                    if (cell.row() == r && cell.column() == c)
                        copy.cells.push_back({r, c, cell.rowSpan(), cell.columnSpan(), cell.tableCellFormatIndex(),
                                              cell.firstPosition(), cell.lastPosition()});
                }
            }
            tables.push_back(std::move(copy));
        }
        collect(child, tables);
    }
}

} // namespace

std::vector<SnapshotTable> snapshotTables(const QTextDocument &document)
{
    std::vector<SnapshotTable> tables;
    collect(document.rootFrame(), tables);
    // At equal positions the stable sort keeps the order of collect, which stores a table before
    // descending into it.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const SnapshotTable &a, const SnapshotTable &b) { return a.firstPosition < b.firstPosition; });
    return tables;
}

bool TableRebuilder::beforeParagraph(QTextCursor &cursor, int position)
{
    // An index outside the snapshot's formats gives an empty format instead of an invalid read.
    const auto format = [&](int index) {
        return index >= 0 && index < snapshot_.formats.size() ? snapshot_.formats.at(index) : QTextFormat();
    };
    bool reuse = false;
    // Tables that ended before this paragraph: it is the one after them.
    while (!open_.empty() && position > open_.back().table->lastPosition) {
        // Innermost tables close first, so when several end together the cursor finishes behind
        // the outermost of them, in the block that follows it.
        cursor.setPosition(open_.back().built->lastPosition() + 1);
        open_.pop_back();
        reuse = true;
    }
    const std::vector<SnapshotTable> &tables = snapshot_.tables;
    while (next_ < tables.size() && tables[next_].firstPosition < position)
        ++next_; // a table with no paragraph of its own is lost
    if (next_ < tables.size() && tables[next_].firstPosition == position) {
        const SnapshotTable &table = tables[next_++];
        // insertTable gives no table for zero rows or columns, and the result is used at once.
        QTextTable *built = cursor.insertTable(qMax(1, table.rows), qMax(1, table.columns),
                                               format(table.format).toTableFormat());
        for (const SnapshotTable::Cell &cell : table.cells) {
            if (cell.rowSpan > 1 || cell.columnSpan > 1)
                built->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
            built->cellAt(cell.row, cell.column).setFormat(format(cell.format).toTableCellFormat());
        }
        open_.push_back(Open{&table, built, 0});
    }
    if (open_.empty())
        return reuse;
    // The first paragraph of a cell takes the cell's block.
    Open &open = open_.back();
    const std::vector<SnapshotTable::Cell> &cells = open.table->cells;
    // The cell index moves forward only. With cells at 5 to 9 and 10 to 14, position 10 passes the
    // first cell and takes the second one's block; position 12 matches no cell start and gets a
    // new block.
    while (open.cell < cells.size() && position > cells[open.cell].lastPosition)
        ++open.cell;
    if (open.cell < cells.size() && cells[open.cell].firstPosition == position) {
        const SnapshotTable::Cell &cell = cells[open.cell];
        cursor.setPosition(open.built->cellAt(cell.row, cell.column).firstPosition());
        return true;
    }
    return reuse;
}

QHash<int, int> snapshotLists(const QTextDocument &document)
{
    QHash<int, int> lists;
    // Block formats name their list by object index, so the lists are reached through the formats.
    // Several formats may share a list; the repeated insert changes nothing.
    for (const QTextFormat &format : document.allFormats()) {
        if (!format.isBlockFormat() || !format.hasProperty(QTextFormat::ObjectIndex))
            continue;
        const int object = format.objectIndex();
        if (auto *list = qobject_cast<QTextList *>(document.object(object)))
            lists.insert(object, list->formatIndex());
    }
    return lists;
}

void ListRebuilder::add(QTextCursor &cursor, int objectIndex)
{
    const auto known = snapshot_.lists.constFind(objectIndex);
    // An unknown list number or a format index past the end leaves the paragraph as it is.
    if (objectIndex < 0 || known == snapshot_.lists.constEnd() || *known >= snapshot_.formats.size())
        return;
    // The first paragraph with a number creates the list, later ones join it: 4, 4, 7 makes two
    // lists.
    if (QTextList *list = built_.value(objectIndex))
        list->add(cursor.block());
    else
        built_.insert(objectIndex, cursor.createList(snapshot_.formats.at(*known).toListFormat()));
}
