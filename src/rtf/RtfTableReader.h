#pragma once
// Table rows as the RTF reader meets them: the row's properties from \trowd
// to the last \cellx, and which rows and tables are open at each nesting
// level, so the reader knows when a row or a table begins and ends.

#include <QColor>

#include <vector>

namespace rtf {

class ColorTable;

// Deeper nesting is read as this level. Qt lays out a nested table's cells
// again for each level around it, so the cost grows about threefold a level:
// at 16 levels a 200-byte file took 40 s to show, at 8 a tenth of a second.
constexpr int kMaxTableDepth = 8;
constexpr int kMaxCellsPerRow = 256;    // further \cellx are ignored
constexpr int kDefaultCellWidth = 1440; // twips, for cells the row does not define

enum CellSide { TopSide, LeftSide, BottomSide, RightSide };

struct CellBorder
{
    bool on = false;
    int width = 0; // twips; 0: the thinnest line
    QColor color;  // invalid: automatic
    bool operator==(const CellBorder &o) const { return on == o.on && width == o.width && color == o.color; }
};

enum CellMerge : char { NoMerge, MergeFirst, MergeNext };
enum CellVerticalAlignment : char { CellTop, CellMiddle, CellBottom };

struct CellDefinition
{
    int right = 0; // \cellx: the cell's right edge in twips from the row's left
    CellMerge horizontal = NoMerge;
    CellMerge vertical = NoMerge;
    CellVerticalAlignment alignment = CellTop;
    CellBorder borders[4];
    QColor background; // invalid: none
    // \clpadt, \clpadl, \clpadb, \clpadr in twips (sides as the borders');
    // -1 where none is given or its unit (\clpadf...) is not twips.
    int padding[4] = {-1, -1, -1, -1};
    bool paddingInTwips[4] = {false, false, false, false};
};

struct RowDefinition
{
    int left = 0; // \trleft
    int gap = 0;  // \trgaph: half the space between cells
    int alignment = 0; // 0 left, 1 right, 2 centred
    std::vector<CellDefinition> cells;
};

// The control words of table rows and cells; ControlWord::character of Action::Table.
enum TableWord : char16_t {
    RowDefaults, CellRight, CellMergeFirst, CellMergeNext, CellVMergeFirst, CellVMergeNext, RowGap, RowLeft,
    RowAlignLeft, RowAlignRight, RowAlignCenter, CellBorderTop, CellBorderLeft, CellBorderBottom, CellBorderRight,
    ParagraphBorder, BorderOn, BorderNone, BorderWidth, BorderColor, CellPatternBackground, CellPatternColor,
    CellShading, CellAlignTop, CellAlignMiddle, CellAlignBottom, InTable, NestingLevel,
    CellPadTop, CellPadLeft, CellPadBottom, CellPadRight,
    CellPadUnitTop, CellPadUnitLeft, CellPadUnitBottom, CellPadUnitRight,
};

// The properties of the next rows, one set for the outermost level and one
// for nested tables (given in \nesttableprops just before their \nestrow).
class RowProperties
{
public:
    void control(TableWord word, bool hasParameter, int parameter, bool nested, const ColorTable &colors);
    // The definition for a row of `cells` cells that ends now at `depth`:
    // cells the row does not define get a default width.
    // A row given no \cellx at all is defined as the row before it was.
    RowDefinition rowOf(int depth, int cells);

private:
    struct Pending
    {
        RowDefinition row;
        CellDefinition cell; // the properties of the cell the next \cellx ends
        QColor pattern;      // \clcfpat, \clshdng: mixed into the background
        int shading = -1;    // hundredths of a percent; -1: none
    };
    Pending levels_[2];
    RowDefinition last_[2];
    int side_ = -1; // the border that \brdr words describe; -1: none of a cell
};

// Which rows and tables are open, by nesting level (1: outermost).
struct TableNesting
{
    int tables = 0; // levels whose table is open
    int rows = 0;   // levels whose row is open (never more than tables)
    bool rowExpected = false; // \trowd seen outside a row: the next text opens one
    int cells[kMaxTableDepth + 1] = {}; // cells ended in the open row of each level
    size_t rowSlot[kMaxTableDepth + 1] = {}; // the row's place in the batch's rows

    // The level that text of a paragraph at `paragraphDepth` belongs to:
    // inside an open row everything is that row's, whatever its \intbl.
    int levelFor(int paragraphDepth) const
    {
        int level = qMax(paragraphDepth, rows);
        if (rowExpected && level == 0)
            level = 1;
        return qMin(level, kMaxTableDepth);
    }
};

} // namespace rtf
