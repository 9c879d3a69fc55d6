// Table rows and cells.
#include "RtfReaderState.h"

namespace rtf::reading {

// ---- Tables --------------------------------------------------------------

void Reader::tableControl(const ControlWord &word, const Token &token)
{
    ParaState &para = state().para;
    const bool nested = state().nestedTableProperties;
    switch (word.character) {
    case InTable: para.tableDepth = qMax(para.tableDepth, 1); break;
    case NestingLevel: para.tableDepth = qBound(0, token.parameter, kMaxTableDepth); break;
    case RowDefaults:
        if (!nested && nesting_.rows == 0)
            nesting_.rowExpected = true;
        [[fallthrough]];
    default:
        rowProperties_.control(TableWord(word.character), token.hasParameter, token.parameter, nested, colors_);
        break;
    }
}

// Closes the rows and tables nested deeper than `level` and opens rows up
// to it, so that what comes next is in a cell of that level (or in no
// table for 0).
void Reader::enterTableLevel(int level)
{
    if (level == nesting_.tables && level == nesting_.rows)
        return; // the common case: plain text, or text in the open cell
    while (nesting_.rows > level)
        endRow(nesting_.rows);
    while (nesting_.tables > level)
        endTable(nesting_.tables);
    while (nesting_.rows < level)
        openRow(nesting_.rows + 1);
}

void Reader::openRow(int depth)
{
    if (nesting_.tables < depth) {
        // A new table: it breaks the paragraph before it by itself, so the
        // \par that ended that paragraph adds no empty one.
        if (pendingBreak_) {
            pendingBreak_ = false;
            applyParagraph(pendingPara_);
        }
        breaksInserted_ = true;
        nesting_.tables = depth;
    }
    flushRun();
    nesting_.rows = depth;
    nesting_.cells[depth] = 0;
    nesting_.rowSlot[depth] = batch_.rows.size();
    if (depth == 1)
        nesting_.rowExpected = false;
    batch_.rows.emplace_back(); // defined when the row ends
    addEdit(Edit::TableRow, depth, qsizetype(nesting_.rowSlot[depth]));
    forceParagraph();
}

// The cell's last paragraph ends with the cell; one that \par ended before
// leaves an empty paragraph, as in other readers.
void Reader::endCell(int depth)
{
    if (pendingBreak_) {
        holdTableLevel_ = true; // the break belongs to this cell
        beginOutput();
        holdTableLevel_ = false;
    }
    applyParagraph(state().para);
    flushRun();
    addEdit(Edit::TableCell, depth);
    ++nesting_.cells[depth];
    paragraphStarted_ = false;
    pageBreakHere_ = false;
    forceParagraph();
}

void Reader::endRow(int depth)
{
    while (nesting_.rows > depth)
        endRow(nesting_.rows);
    while (nesting_.tables > depth)
        endTable(nesting_.tables);
    if (nesting_.cells[depth] == 0 || paragraphStarted_ || pendingBreak_)
        endCell(depth); // text after the last cell is one more cell
    flushRun();
    batch_.rows[nesting_.rowSlot[depth]] = rowProperties_.rowOf(depth, nesting_.cells[depth]);
    addEdit(Edit::TableRowEnd, depth);
    nesting_.rows = depth - 1;
}

void Reader::endTable(int depth)
{
    flushRun();
    addEdit(Edit::TableEnd, depth);
    nesting_.tables = depth - 1;
    forceParagraph();
    textPara_ = ParaState();
}

// \cell ends a cell of the outermost table, \nestcell one of a nested table.
void Reader::endCellAt(bool nested)
{
    const int depth = nested ? qMax(2, nesting_.levelFor(state().para.tableDepth)) : 1;
    enterTableLevel(depth);
    endCell(depth);
}

void Reader::endRowAt(bool nested)
{
    const int depth = nested ? qMax(2, nesting_.rows) : 1;
    if (nesting_.rows < depth)
        return; // no row is open: nothing to end, and a row defined is still to come
    endRow(depth);
}

} // namespace rtf::reading
