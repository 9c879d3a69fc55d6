/*
 * Gathers the control words of table rows into row definitions, with one pending set for level 1
 * and one shared by the nested levels. Cell words fill a pending cell until CellRight closes it
 * and starts the next, and border words go to whichever side was named last. When a row ends,
 * rowOf fits the definition to the number of cells that really ended and remembers the result for
 * a later row that defines no cells.
 */
#include "RtfTableReader.h"

#include "RtfTables.h"

#include <QtGlobal>

namespace rtf {

namespace {

constexpr int kMaxTwips = 31680 * 4; // no row is wider than 88 inches
constexpr int kMaxBorderTwips = 300;

// A shading of `pattern` over `background`, in hundredths of a percent.
QColor shaded(QColor background, QColor pattern, int shading)
{
    if (!background.isValid())
        background = Qt::white;
    if (!pattern.isValid())
        pattern = Qt::black;
    // With no amount given, the pattern colour has no effect.
    if (shading < 0)
        return background;
    const double f = qBound(0, shading, 10000) / 10000.0;
    // Shading 2500 with black on white gives 255 * 0.75 = 191.25, so 191 in each channel.
    const auto mix = [f](int b, int p) { return qRound(b * (1 - f) + p * f); };
    return QColor(mix(background.red(), pattern.red()), mix(background.green(), pattern.green()),
                  mix(background.blue(), pattern.blue()));
}

// A cell's right edge: where the file wants it, within the widest row, and
// right of the cell before, so every cell has a width. Applied to an edge
// read back, it gives the same edge.
int nextRight(int previous, int wanted) { return qMax(previous + 1, qMin(wanted, kMaxTwips)); }

} // namespace

void RowProperties::control(TableWord word, bool hasParameter, int parameter, bool nested, const ColorTable &colors)
{
    Pending &level = levels_[nested ? 1 : 0];
    CellDefinition &cell = level.cell;
    const int p = hasParameter ? parameter : 0;
    // Null while no side of a cell is named, so the border words that follow ParagraphBorder leave
    // the cells alone.
    CellBorder *border = side_ >= 0 ? &cell.borders[side_] : nullptr;
    switch (word) {
    case RowDefaults:
        // last_ is kept, so a row that gets no cells after its defaults can still repeat the one
        // before.
        level = Pending();
        side_ = -1;
        break;
    case CellRight: {
        if (int(level.row.cells.size()) >= kMaxCellsPerRow)
            break;
        const int previous = level.row.cells.empty() ? level.row.left : level.row.cells.back().right;
        // With the previous edge at 2000, a wanted 1500 becomes 2001. Past the widest row, edges
        // still grow by one twip per cell.
        cell.right = nextRight(previous, p);
        // Mixed only once the cell is complete, as background, pattern and amount may come in any
        // order.
        if (level.shading >= 0 || level.pattern.isValid())
            cell.background = shaded(cell.background, level.pattern, level.shading);
        level.row.cells.push_back(cell);
        cell = CellDefinition();
        level.pattern = QColor();
        level.shading = -1;
        side_ = -1;
        break;
    }
    case CellMergeFirst: cell.horizontal = MergeFirst; break;
    case CellMergeNext: cell.horizontal = MergeNext; break;
    case CellVMergeFirst: cell.vertical = MergeFirst; break;
    case CellVMergeNext: cell.vertical = MergeNext; break;
    case RowGap: level.row.gap = qBound(0, p, kMaxTwips / 4); break;
    case RowLeft: level.row.left = qBound(-kMaxTwips / 4, p, kMaxTwips / 4); break;
    case RowAlignLeft: level.row.alignment = 0; break;
    case RowAlignRight: level.row.alignment = 1; break;
    case RowAlignCenter: level.row.alignment = 2; break;
    case CellBorderTop: side_ = TopSide; break;
    case CellBorderLeft: side_ = LeftSide; break;
    case CellBorderBottom: side_ = BottomSide; break;
    case CellBorderRight: side_ = RightSide; break;
    case ParagraphBorder: side_ = -1; break;
    case BorderOn:
        if (border)
            border->on = true;
        break;
    case BorderNone:
        if (border)
            *border = CellBorder();
        break;
    case BorderWidth:
        if (border)
            border->width = qBound(0, p, kMaxBorderTwips);
        break;
    case BorderColor:
        if (border)
            border->color = colors.at(p);
        break;
    case CellPatternBackground: cell.background = colors.at(p); break;
    case CellPatternColor: level.pattern = colors.at(p); break;
    case CellShading: level.shading = qBound(0, p, 10000); break;
    case CellAlignTop: cell.alignment = CellTop; break;
    case CellAlignMiddle: cell.alignment = CellMiddle; break;
    case CellAlignBottom: cell.alignment = CellBottom; break;
    case CellPadTop:
    case CellPadLeft:
    case CellPadBottom:
    case CellPadRight:
        // The index relies on the padding words standing in the enum in the order of CellSide.
        cell.padding[word - CellPadTop] = qBound(0, p, kMaxTwips / 4);
        break;
    case CellPadUnitTop:
    case CellPadUnitLeft:
    case CellPadUnitBottom:
    case CellPadUnitRight:
        cell.paddingInTwips[word - CellPadUnitTop] = p == 3; // 0: the table's own
        break;
    case InTable:
    case NestingLevel: break; // paragraph properties, kept by the reader
    }
}

RowDefinition RowProperties::rowOf(int depth, int cells)
{
    const int level = depth > 1 ? 1 : 0;
    // The pending row is copied, not cleared, so it serves further rows until new defaults arrive.
    RowDefinition row = levels_[level].row.cells.empty() ? last_[level] : levels_[level].row;
    cells = qBound(1, cells, kMaxCellsPerRow);
    if (int(row.cells.size()) > cells)
        row.cells.resize(size_t(cells));
    // A row defined up to 3000 that ended three cells gets two more edges, at 4440 and 5880.
    while (int(row.cells.size()) < cells) {
        CellDefinition cell;
        const int previous = row.cells.empty() ? row.left : row.cells.back().right;
        cell.right = nextRight(previous, previous + kDefaultCellWidth);
        row.cells.push_back(cell);
    }
    // Stored after fitting, so a row that falls back on it starts from this cell count.
    last_[level] = row;
    return row;
}

} // namespace rtf
