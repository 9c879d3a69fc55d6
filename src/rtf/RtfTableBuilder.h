#pragma once
// Builds the tables the RTF reader reads, row by row, at the applier's
// cursor: QTextTable with a column for every cell edge any of its rows has,
// so cells of different rows keep their widths and a wider cell spans the
// columns it covers; merged cells are merged, cells get their borders and
// shading.

#include "RtfTableReader.h"

#include <QTextFormat>

#include <vector>

class QTextCursor;
class QTextTable;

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
    // A row of nesting level `depth` begins: a new table at the cursor when
    // none is open at that level, else the next row of the open one. The
    // cursor goes to the row's first cell.
    void startRow(QTextCursor &cursor, const RowDefinition &row, int depth);
    void nextCell(QTextCursor &cursor, int depth);
    void endRow(int depth);
    // The cursor goes to the paragraph after the table.
    void endTable(QTextCursor &cursor, int depth);

private:
    struct Open
    {
        QTextTable *table;
        std::vector<int> edges; // the columns' right edges, twips
        int left = 0;           // the table's left edge: its first row's \trleft
        RowDefinition row;
        std::vector<int> first, last; // each cell's first and last column
        int cell = 0;
        bool rowsSpanned = false; // a cell spans rows
    };
    void addEdges(Open &open, const RowDefinition &row);
    void placeCells(Open &open);
    void setWidths(Open &open);

    std::vector<Open> open_;
};

} // namespace rtf
