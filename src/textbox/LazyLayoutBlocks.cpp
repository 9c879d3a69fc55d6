/*
 * Turns paragraphs of a text document into measured lines and places them, one block at a time and
 * only when asked. The frame's measurements are kept in geometry_, which paramsFor combines with a
 * block's format into plain values, and breakLines uses those to break the text and return a
 * height. makeExact stores that height and width in the per-block arrays and the tree of sums,
 * replacing an estimate, and placedBlock then reads the block's position from those sums. So
 * geometry_ and the arrays must be current before blocks are measured. A resumable pass at the end
 * measures again the blocks already exact.
 */
#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QtMath>

#include <algorithm>

using lazylayout::fixed;
using lazylayout::real;
using lazylayout::defaultDpi;

LazyDocumentLayout::Geometry LazyDocumentLayout::measureGeometry() const
{
    Geometry g;
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    QPaintDevice *device = paintDevice();
    // Without a paint device the scale is 1; if defaultDpi() is 96, a device at 144 gives 1.5.
    g.scale = device ? qreal(device->logicalDpiY()) / qreal(defaultDpi()) : 1;
    const qreal pageWidth = std::max<qreal>(0, document()->pageSize().width());
    int64_t width = fixed(frame.width().value(pageWidth));
    // Only a fixed width is in units that need scaling; other kinds were already worked out from
    // the page width.
    if (frame.width().type() == QTextLength::FixedLength && device)
        width = width * device->logicalDpiY() / defaultDpi();
    const int64_t border = fixed(frame.border()), padding = fixed(frame.padding());
    const int64_t left = fixed(frame.leftMargin()), right = fixed(frame.rightMargin());
    g.left = left + border + padding;
    // Border and padding count on both sides. A width of 600 with border 1, padding 4 and margins
    // of 10 leaves 600 - 10 - 20 = 570, running from 15 to 585.
    g.contentWidth = width - 2 * (border + padding) - left - right;
    g.right = g.left + g.contentWidth;
    g.top = fixed(frame.topMargin()) + border + padding;
    g.bottom = fixed(frame.bottomMargin()) + border + padding;
    return g;
}

// The collapsed margin between a block and the next one: the larger of its
// bottom and the next one's top.
int64_t LazyDocumentLayout::gapAfter(const QTextBlock &block) const
{
    const QTextBlock next = block.next();
    if (!next.isValid() || !block.isVisible())
        return 0;
    qreal margin = std::max(next.blockFormat().topMargin(), block.blockFormat().bottomMargin());
    // Uses the stored geometry_, so reset() measures it before asking for gaps. A negative margin
    // is kept unscaled.
    if (margin > 0 && paintDevice())
        margin *= geometry_.scale;
    return fixed(margin);
}

// Gathers all that breakLines needs from the document, so that the breaking itself never has to
// read it.
LazyDocumentLayout::BlockParams LazyDocumentLayout::paramsFor(const QTextBlock &block) const
{
    BlockParams p;
    p.format = block.blockFormat();
    // A block in a list calls handBackToQt(), yet the parameters are still filled in for the
    // caller.
    if (QTextObject *object = document()->objectForFormat(p.format); object && qobject_cast<QTextList *>(object))
        handBackToQt();
    const Qt::LayoutDirection direction = block.textDirection();
    p.rightToLeft = direction == Qt::RightToLeft;
    const QTextOption defaultOption = document()->defaultTextOption();

    // Room for the separator mark at the end of a line. That end is on the left in right-to-left
    // text, so there this margin and the indent change sides.
    int64_t extraMargin = 0;
    if (defaultOption.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin = fixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    int64_t indent = 0;
    if (const qreal levels = p.format.indent(); !qIsNull(levels))
        indent = fixed(levels * (paintDevice() ? geometry_.scale : 1) * document()->indentWidth());
    const int64_t totalLeft = fixed(p.format.leftMargin()) + (p.rightToLeft ? extraMargin : indent);
    p.totalRight = fixed(p.format.rightMargin()) + (p.rightToLeft ? indent : extraMargin);

    p.option = defaultOption;
    p.option.setTextDirection(direction);
    p.option.setTabs(p.format.tabPositions());
    Qt::Alignment alignment = defaultOption.alignment();
    // The block's alignment counts only when set explicitly; otherwise the document's default
    // holds. visualAlignment then turns it into a real left or right for the text direction.
    if (p.format.hasProperty(QTextFormat::BlockAlignment))
        alignment = p.format.alignment();
    p.option.setAlignment(QStyle::visualAlignment(direction, alignment));
    // ManualWrap breaks only at explicit line separators, so a long line widens the document
    // instead of wrapping.
    if (p.format.nonBreakableLines() || document()->pageSize().width() < 0)
        p.option.setWrapMode(QTextOption::ManualWrap);

    p.flowLeft = geometry_.left;
    p.left = geometry_.left + totalLeft;
    p.right = geometry_.right - p.totalRight;
    p.textIndent = fixed(p.format.textIndent());
    p.scaling = geometry_.scale;
    return p;
}

// The lines of one block, as Qt's layout breaks and places them; touches
// nothing but `layout`, so it runs on any thread.
int64_t LazyDocumentLayout::breakLines(QTextLayout *layout, BlockParams p, int64_t *width, LineStats *stats)
{
    *width = 0;
    layout->setTextOption(p.option);
    const bool wordOrAnywhere = p.option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
    const QTextBlockFormat &format = p.format;
    int64_t y = 0, bottom = 0;
    bool firstLine = true;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLeadingIncluded(true);
        int64_t left = p.left, right = p.right;
        if (firstLine) {
            if (p.rightToLeft)
                right -= p.textIndent;
            else
                left += p.textIndent;
            firstLine = false;
        }
        line.setLineWidth(real(right - left));
        if (fixed(line.naturalTextWidth()) > right - left) {
            // A word longer than the line: it stays whole and widens the document.
            line.setLineWidth(real(right - left));
            if (fixed(line.naturalTextWidth()) > right - left) {
                // Breaking anywhere is allowed for this one line, then WordWrap applies to those
                // after it. The flag was read before the loop, so it stays true after the option
                // changes, and a later line that is too long gets the same treatment.
                if (wordOrAnywhere) {
                    p.option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(p.option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), real(right - left)));
                if (wordOrAnywhere) {
                    p.option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(p.option);
                }
            }
        }
        const qreal rawHeight = qCeil(line.ascent() + line.descent() + line.leading());
        const int64_t lineHeight = fixed(format.lineHeight(rawHeight, p.scaling));
        const int64_t lineBottom = fixed(format.lineHeight(line.height(), p.scaling));
        int64_t adjustment = 0;
        // Puts the baseline four fifths down a fixed height: with a height of 2000 and an ascent
        // of 1280 without leading, the adjustment is 1280 - 1600 = -320, and the line moves down
        // by 320.
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max(line.leading(), qreal(0))) - (lineHeight * 4) / 5;
        else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        // Relative to the flow's left edge, because placedBlock adds that edge when it positions
        // the whole layout.
        line.setPosition(QPointF(real(left - p.flowLeft), real(y - adjustment)));
        bottom = y + lineBottom;
        y += lineHeight;
        *width = std::max(*width, fixed(line.x() + line.naturalTextWidth()) + p.totalRight);
        // estimate() divides these totals to guess the height of blocks not yet laid out; a null
        // pointer skips the counting.
        if (stats) {
            stats->lines += 1;
            stats->lineHeight += lineHeight;
            stats->chars += line.textLength();
            stats->textWidth += fixed(line.naturalTextWidth());
        }
    }
    layout->endLayout();
    // The last line may reach below the step to the next one, so the larger of the two is the
    // height.
    return std::max(y, bottom);
}

int64_t LazyDocumentLayout::layOutBlock(const QTextBlock &block, int64_t *width) const
{
    *width = 0;
    if (!block.isVisible()) {
        block.layout()->clearLayout();
        return 0;
    }
    return breakLines(block.layout(), paramsFor(block), width, &stats_);
}

void LazyDocumentLayout::makeExact(int index, const QTextBlock &block) const
{
    // Cells of a row share their height, so a block in a table is measured with its whole row.
    if (tableAt(index) >= 0) {
        makeRowExact(index);
        return;
    }
    int64_t width = 0;
    int64_t height = layOutBlock(block, &width);
    if (isEmptyBeforeTable(index) || isEmptyAfterTable(index))
        height = 0; // Qt's layout gives it no room of its own
    // Must be read before the width is overwritten. Only when the widest block shrinks are all
    // widths searched again.
    const bool wasWidest = width_[size_t(index)] == widest_ && widest_ > 0;
    width_[size_t(index)] = width;
    // inexactCount_ counts the zeros in exact_, so a block measured a second time must not lower
    // it again.
    if (!exact_[size_t(index)]) {
        exact_[size_t(index)] = 1;
        --inexactCount_;
    }
    setAdvance(index, height + gap_[size_t(index)]);
    if (width > widest_)
        widest_ = width;
    else if (wasWidest && width < widest_)
        recomputeWidest();
    if (QSizeF(documentSize()) != reportedSize_)
        scheduleWork();
}

// Lays out the blocks from `index` up until `height` of them is exact, and
// none that starts above `notAbove`: what a view scrolled to show the block
// has in it is then drawn where it is measured now.
void LazyDocumentLayout::layOutAbove(int index, int64_t height, int64_t notAbove) const
{
    QTextBlock block = document()->findBlockByNumber(index);
    int64_t covered = 0;
    for (int i = std::min(index, knownBlocks() - 1); i >= 0 && block.isValid() && covered < height;
         --i, block = block.previous()) {
        if (blockTop(i) < notAbove)
            break; // would move the text in view
        if (!exact_[size_t(i)])
            makeExact(i, block);
        // Read after makeExact, so the exact height is counted rather than the estimate.
        covered += advance_[size_t(i)];
    }
}

// A view's height: the view's own, or the screen's when it may grow to it.
int64_t LazyDocumentLayout::screenHeight() const
{
    int pixels = anchor_ ? anchor_->pageStep() : 0;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        pixels = std::max(pixels, screen->availableGeometry().height());
    return fixed(pixels);
}

void LazyDocumentLayout::recomputeWidest() const
{
    widest_ = width_.empty() ? 0 : *std::max_element(width_.begin(), width_.end());
}

// The block, placed where the sums above it put it.
QTextBlock LazyDocumentLayout::placedBlock(int index) const
{
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid() || index >= int(exact_.size()))
        return QTextBlock();
    // An exact block can have lost its lines when its layout was cleared; it is laid out again
    // before it is placed.
    if (!exact_[size_t(index)] || (block.layout()->lineCount() == 0 && block.isVisible()))
        makeExact(index, block);
    if (const int t = tableAt(index); t >= 0) {
        const TableUnit &unit = tables_[size_t(t)];
        const int row = rowOf(unit, index);
        // Every cell hangs from the top of its row's first block: row 2 of a three-column table
        // reads cellStart[6].
        const int head = unit.cellStart[size_t(row) * size_t(unit.columns)];
        block.layout()->setPosition(
            QPointF(real(cellX_[size_t(index)]), real(blockTop(head) + tableExtraAbove(unit, row) + cellY_[size_t(index)])));
    } else if (isEmptyAfterTable(index)) {
        // Qt's layout puts it beside the table's last line, at its right edge.
        const TableUnit &unit = tables_[size_t(tableAt(index - 1))];
        block.layout()->setPosition(QPointF(real(unit.edges.back() + lazylayout::kOuterGap),
                                            real(blockTop(index) - gap_[size_t(rowHead(index - 1))] + lazylayout::kOuterGap)
                                                - block.layout()->boundingRect().height()));
    } else {
        block.layout()->setPosition(QPointF(real(geometry_.left), real(blockTop(index))));
    }
    return block;
}

void LazyDocumentLayout::layOutAgainOnThisThread()
{
    layOutAgainOnThisThreadFor(-1);
}

// Works in slices of about ms milliseconds, without limit when negative, and returns true once
// nothing is left to do.
bool LazyDocumentLayout::layOutAgainOnThisThreadFor(int ms)
{
    if (laidAgain_)
        return true;
    if (laidAgainTo_ == 0) {
        ensureCurrent();
        if (!(measureGeometry() == geometry_)) {
            needsReset_ = true; // another device measures otherwise: the box makes it all again
            laidAgain_ = true;
            return true;
        }
        madeFor_ = paintDevice(); // measures as the one it was made for
    }
    QElapsedTimer clock;
    clock.start();
    QTextDocument *doc = document();
    bool laidOne = false; // at least one paragraph per slice
    // The index is a reference to laidAgainTo_, so returning in the middle keeps the place and the
    // next call resumes at that block.
    for (size_t &index = laidAgainTo_; index < exact_.size(); ++index) {
        // Blocks that are still estimates are skipped, since makeExact will measure them when they
        // are needed.
        if (!exact_[index] || (tableAt(int(index)) >= 0 && rowHead(int(index)) != int(index)))
            continue; // a table's row is laid out once, from its first paragraph
        if (ms >= 0 && laidOne && clock.elapsed() >= ms)
            return false;
        const QTextBlock block = doc->findBlockByNumber(int(index));
        if (block.isValid())
            makeExact(int(index), block);
        laidOne = true;
    }
    laidAgain_ = true;
    return true;
}
