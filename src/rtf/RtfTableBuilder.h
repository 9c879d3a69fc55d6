#pragma once
// Builds the tables the RTF reader reads, row by row, at the applier's
// cursor: QTextTable with a column for every cell edge any of its rows has,
// so cells of different rows keep their widths and a wider cell spans the
// columns it covers; merged cells are merged, cells get their borders and
// shading.

#include "RtfTableReader.h"

#include <QPointer>
#include <QTextFormat>
#include <QTextTable>

#include <vector>

class QTextCursor;

namespace rtf {

// What a table keeps of its RTF row properties, to be written back.
enum TableProperty : int {
    TableRowLeft = QTextFormat::UserProperty + 0x7200, // int, twips: \trleft
    TableRowGap,                                        // int, twips: \trgaph
    TableColumnEdges, // QList<int>, twips: each column's right edge, as \cellx writes it
};

class TableBuilder
{
public:
    TableBuilder() = default;
    TableBuilder(const TableBuilder &) = delete;
    TableBuilder &operator=(const TableBuilder &) = delete;
    ~TableBuilder(); // tables left open lose the rows made ahead for them

    // Whether a row of level `depth` beginning now needs rows made for it:
    // it opens a table, or the open one has no row left made ahead.
    bool needsRows(int depth) const;
    // A row of nesting level `depth` begins: a new table at the cursor when
    // none is open at that level, else the next row of the open one. The
    // cursor goes to the row's first cell. `rowsKnown` is how many rows of
    // the table, this one included, the caller already knows are coming:
    // they are made at once when rows are needed.
    void startRow(QTextCursor &cursor, const RowDefinition &row, int depth, int rowsKnown);
    void nextCell(QTextCursor &cursor, int depth);
    void endRow(int depth);
    // The cursor goes to the paragraph after the table.
    void endTable(QTextCursor &cursor, int depth);

private:
    struct Open
    {
        QPointer<QTextTable> table;
        int rowIndex = 0;       // the row being filled; rows below it are made ahead, empty
        std::vector<int> edges; // the columns' right edges, twips
        int left = 0;           // the table's left edge: its first row's \trleft
        RowDefinition row;
        std::vector<int> first, last; // each cell's first and last column
        int cell = 0;
        bool rowsSpanned = false; // a cell spans rows
        std::vector<int> widthsSet; // the edges the table's widths were last set for
    };
    void addEdges(Open &open, const RowDefinition &row);
    void placeCells(Open &open);
    void setWidths(Open &open);
    void nextRow(Open &open, int rowsKnown);
    void dropSpareRows(Open &open);

    std::vector<Open> open_;
};

} // namespace rtf
