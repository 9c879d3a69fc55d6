#pragma once
// Writes a document's tables as RTF rows: the row definition (\trowd with
// \trgaph, \trleft, a \cellx per cell, merges, borders and shading) before
// each row of the outermost table and in \nesttableprops before the end of a
// nested one, \intbl and \itapN on the cells' paragraphs, and \cell,
// \nestcell, \row and \nestrow where cells and rows end. Cells that a merged
// cell covers are written as empty cells that continue it (\clvmrg).

#include <QByteArray>
#include <QColor>
#include <QTextBlock>

#include <vector>

class QTextDocument;
class QTextTable;

namespace rtf {

class TableWriter
{
public:
    // Tables only partly inside from..end are written as plain paragraphs.
    TableWriter(const QTextDocument &document, int from, int end);
    bool enabled() const { return enabled_; }

    // The colours cells use, added to the colour table being written.
    void addColors(std::vector<QColor> &colors) const;
    void setColors(const std::vector<QColor> *colors) { colors_ = colors; }

    // The nesting level of `block`'s cell (0: in no table); remembered for
    // the calls that follow about the same block.
    int depthOf(const QTextBlock &block);
    // What comes before the paragraph: the definitions of rows it begins.
    QByteArray beforeParagraph();
    // The paragraph properties that put it in its table.
    QByteArray paragraphWords() const;
    // What ends the paragraph: \par, or \cell and what ends the row.
    QByteArray paragraphEnd();

private:
    struct Level
    {
        QTextTable *table = nullptr;
        int row = -1;
    };
    QByteArray rowDefinition(QTextTable &table, int row) const;
    QByteArray coveredCells(QTextTable &table, int row, int fromColumn, int depth, bool *rowEnds) const;
    QByteArray rowEnd(QTextTable &table, int row, int depth) const;
    bool rowHasCells(QTextTable &table, int row) const;
    int colorIndex(const QColor &color) const;

    const QTextDocument &document_;
    int from_, end_;
    bool enabled_ = false;
    const std::vector<QColor> *colors_ = nullptr;
    QTextBlock block_;
    std::vector<QTextTable *> chain_; // the block's tables, outermost first
    std::vector<Level> levels_;       // the rows being written
};

} // namespace rtf
