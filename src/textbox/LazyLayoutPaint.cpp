/*
 * Answers where things are in the lazy layout, paints them and finds the text under a point. Sizes
 * and places rest on per-block advances, which are estimates for blocks not yet laid out. The
 * entry points that depend on these bring the layout up to date first, give an empty answer for a
 * null page, and turn the blocks they touch from estimated to exact as they go. These const
 * methods thus change the layout's shared state, and heights may shift under a caller that has
 * kept an earlier answer.
 */
#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtMath>

#include <algorithm>
#include <climits>

using lazylayout::fixed;
using lazylayout::real;

// The size may change between calls without an edit: the height sums advances that may be
// estimates, and the width follows the widest block measured so far.
QSizeF LazyDocumentLayout::documentSize() const
{
    ensureCurrent();
    if (pageNull_)
        return QSizeF();
    const int64_t margins = geometry_.left + (fixed(document()->rootFrame()->frameFormat().rightMargin())
                                              + fixed(document()->rootFrame()->frameFormat().border())
                                              + fixed(document()->rootFrame()->frameFormat().padding()));
    const int64_t width = std::max(geometry_.contentWidth, widest_) + margins;
    return QSizeF(real(width), real(totalHeight()));
}

int LazyDocumentLayout::pageCount() const
{
    // A view's page has no height of its own (prepareLazyLayout sets -1), so it counts as one
    // page. With a height of 1000, a document 2500 high has three pages.
    const QSizeF page = document()->pageSize();
    if (page.height() <= 0)
        return 1;
    return qCeil(documentSize().height() / page.height());
}

QRectF LazyDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    ensureCurrent();
    if (pageNull_)
        return QRectF();
    if (frame == document()->rootFrame())
        return QRectF(QPointF(0, 0), documentSize());
    // A table: as wide and high as its frame, from where Qt's layout puts
    // it (at its first cell's text).
    for (const TableUnit &unit : tables_) {
        if (static_cast<QTextFrame *>(unit.table.data()) != frame)
            continue;
        // The first block of the last row, whose advance stands for the whole row. With 3 rows of
        // 4 columns it is entry 8 of cellStart.
        const int lastHead = unit.cellStart[size_t(unit.rows - 1) * size_t(unit.columns)];
        // The bottom edge is read from this row's advance, which must be measured and not
        // estimated.
        if (!exact_[size_t(lastHead)])
            makeExact(lastHead, document()->findBlockByNumber(lastHead));
        const int64_t top = blockTop(unit.firstBlock);
        // The advance includes the gap kept below the row, which is no part of the table and is
        // taken off again.
        const int64_t bottom = blockTop(lastHead) + advance_[size_t(lastHead)] - gap_[size_t(lastHead)] + lazylayout::kOuterGap;
        const QTextFormat first = unit.table->cellAt(0, 0).format();
        const int64_t left = unit.edges.front() + lazylayout::kHalfLine
                             + (first.hasProperty(QTextFormat::TableCellLeftPadding)
                                    ? lazylayout::fixed(first.doubleProperty(QTextFormat::TableCellLeftPadding))
                                    : unit.padding);
        const int64_t down = lazylayout::kOuterGap + lazylayout::kHalfLine
                             + (first.hasProperty(QTextFormat::TableCellTopPadding)
                                    ? lazylayout::fixed(first.doubleProperty(QTextFormat::TableCellTopPadding))
                                    : unit.padding);
        // Only the origin is moved to the first cell's text; width and height stay those of the
        // whole table, so the rectangle reaches past its right and bottom edges.
        return QRectF(real(left), real(top + down), real(unit.edges.back() + lazylayout::kOuterGap - tableLeft(unit)),
                      real(bottom - top));
    }
    return QRectF();
}

QRectF LazyDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    ensureCurrent();
    if (pageNull_ || !block.isValid() || !block.isVisible() || block.document() != document())
        return QRectF();
    const int index = block.blockNumber();
    if (index < 0 || index >= int(exact_.size()))
        return QRectF();
    // The anchor is taken before anything is laid out, since exact heights replacing estimates
    // above the view would move its text.
    captureAnchor();
    // A caret sent far away is scrolled to with a view's height above it:
    // laid out now, it is drawn where the view is scrolled to.
    if (anchor_)
        layOutAbove(index, fixed(anchor_->pageStep()), fixed(anchor_->value()));
    const QTextBlock placed = placedBlock(index);
    if (!placed.isValid())
        return QRectF();
    const QTextLayout *layout = placed.layout();
    QRectF rect = layout->boundingRect();
    // Moving the corner, where drawBlock translates, drops any inset of the lines themselves:
    // lines starting at 20 in a layout placed at 4 give a left edge of 4, not 24.
    rect.moveTopLeft(layout->position());
    return rect;
}

// Expects a block whose layout already has its lines and position, as draw gets from placedBlock;
// it lays out nothing itself.
void LazyDocumentLayout::drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const
{
    const QTextLayout *layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.translate(layout->position());
    if (!block.isVisible() || (context.clip.isValid() && (rect.bottom() < context.clip.y() || rect.top() > context.clip.bottom())))
        return;
    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    if (background != Qt::NoBrush) {
        painter->save();
        // A pattern or texture starts at the block's corner and so scrolls with it. Gradients keep
        // the painter's origin. The save and restore around this keep the origin from reaching
        // later blocks.
        if (background.style() < Qt::LinearGradientPattern || background.style() > Qt::ConicalGradientPattern)
            painter->setBrushOrigin(rect.topLeft());
        painter->fillRect(rect, background);
        painter->restore();
    }

    QList<QTextLayout::FormatRange> selections;
    const int blockPosition = block.position();
    const int blockLength = block.length();
    for (const Selection &range : context.selections) {
        const int start = range.cursor.selectionStart() - blockPosition;
        const int end = range.cursor.selectionEnd() - blockPosition;
        // Offsets count from the block's start and are not clamped: for a block at 100, a
        // selection from 90 to 110 becomes start -10 and length 20. A bare caret fails the last
        // test and may be a full-width line highlight instead.
        if (start < blockLength && end > 0 && end > start) {
            selections.append({start, end - start, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(range.cursor.position())) {
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - blockPosition);
            QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
            // The block's length counts its paragraph mark, the line's does not. In a block of
            // length 43, a line of 12 from 30 ends at 42, so it is the last and takes the mark in.
            if (whole.start + whole.length == blockLength - 1)
                ++whole.length; // the paragraph's end too
            selections.append(whole);
        }
    }

    const QPen oldPen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    const QSizeF size = documentSize();
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    const QRectF frameClip = QRectF(QPointF(0, 0), size).adjusted(frame.leftMargin(), 0, -frame.rightMargin(), 0);
    layout->draw(painter, QPointF(), selections, context.clip.isValid() ? (context.clip & frameClip) : frameClip);

    // A position of -1 matches neither case and draws no caret. Values below that count into the
    // input method's uncommitted text: -2 is its start, -3 one character on.
    if ((context.cursorPosition >= blockPosition && context.cursorPosition < blockPosition + blockLength)
        || (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())) {
        int position = context.cursorPosition;
        if (position < -1)
            position = layout->preeditAreaPosition() - (position + 2);
        else
            position -= blockPosition;
        bool ok = false;
        // Read as a property of the layout object; when it is unset or no number the caret is one
        // pixel wide.
        int cursorWidth = property("cursorWidth").toInt(&ok);
        if (!ok)
            cursorWidth = 1;
        layout->drawCursor(painter, QPointF(), position, cursorWidth);
    }

    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(rect.width());
        painter->setPen(context.palette.color(QPalette::Dark));
        // A block of length 1 holds only its paragraph mark, so the rule runs through its middle;
        // otherwise it runs along the bottom. It is centred: a width of 50% in a block 400 wide
        // draws 200, from 100 to 300.
        const qreal y = block.length() == 1 ? rect.top() + rect.height() / 2 : rect.bottom();
        const qreal middle = rect.left() + rect.width() / 2;
        painter->drawLine(QLineF(middle - width / 2, y, middle + width / 2, y));
    }
    painter->setPen(oldPen);
}

void LazyDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    ensureCurrent();
    if (pageNull_ || exact_.empty())
        return;
    captureAnchor();
    // A line may reach a little above or below its block's own advance.
    const qreal slack = 100;
    const qreal top = context.clip.isValid() ? context.clip.top() - slack : 0;
    // Without a valid clip there is no lower limit, and the loop goes on through the rest of the
    // document.
    const qreal bottom = context.clip.isValid() ? context.clip.bottom() + slack : qreal(INT_MAX);
    int index = exactIndexAtY(fixed(std::max<qreal>(0, top)));
    const int n = knownBlocks();
    // Head of the row last decorated. A row's blocks follow one another, and painting its
    // backgrounds again would cover the text of cells already drawn.
    int rowDrawn = -1;
    for (; index >= 0 && index < n; ++index) {
        const QTextBlock block = placedBlock(index);
        if (!block.isValid())
            break;
        if (const int t = tableAt(index); t >= 0) {
            // A row's decorations first, then its cells' text; a tall cell
            // ends below the view, the next cell of the row may not.
            const int head = rowHead(index);
            // The row's top decides, not this block's own place: later cells of the same row may
            // still reach into the view.
            if (real(blockTop(head)) > bottom)
                break;
            const TableUnit &unit = tables_[size_t(t)];
            if (head != rowDrawn) {
                drawRow(painter, context, unit, rowOf(unit, head));
                rowDrawn = head;
            }
            if (!context.selections.isEmpty()) {
                drawBlock(painter, cellContext(context, unit, index), block);
                continue;
            }
        } else if (block.layout()->position().y() > bottom && !isEmptyAfterTable(index)) {
            break;
        }
        drawBlock(painter, context, block);
    }
}

// Judges by height alone whether the point is before, after or inside the block; x only tells
// Inside from Exact. The callers compare results with >=, so the order of the enum matters and
// must match theirs. hitLayout is set only for a point inside.
int LazyDocumentLayout::hitTestBlock(const QTextBlock &block, QPointF point, int *position, QTextLayout **hitLayout,
                                     Qt::HitTestAccuracy accuracy) const
{
    enum { Before, After, Inside, Exact };
    QTextLayout *layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.translate(layout->position());
    *position = block.position();
    if (point.y() < rect.top())
        return Before;
    if (point.y() > rect.bottom()) {
        *position += block.length();
        return After;
    }
    const QPointF local = point - layout->position();
    int hit = Inside;
    *hitLayout = layout;
    int offset = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF lineRect = line.naturalTextRect();
        if (lineRect.top() > local.y()) {
            offset = std::min(offset, line.textStart());
        } else if (lineRect.bottom() <= local.y()) {
            // A point below this line moves the offset to its end, so one between two lines or
            // under the last lands at the end of the line above.
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            if (lineRect.left() <= local.x() && lineRect.right() >= local.x())
                hit = Exact;
            // An exact hit wants the character under the point, a fuzzy one the nearest place
            // between two characters.
            offset = line.xToCursor(local.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                         : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    *position += offset;
    return hit;
}

int LazyDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    enum { Before, After, Inside, Exact };
    ensureCurrent();
    if (pageNull_ || exact_.empty())
        return accuracy == Qt::ExactHit ? -1 : 0;
    captureAnchor();
    const int found = exactIndexAtY(fixed(point.y()));
    // The search starts one block early, so that a point near a boundary is judged against both
    // neighbours.
    int index = std::max(0, found - 1);
    while (index > 0 && advance_[size_t(index)] == 0 && tableAt(index) < 0)
        --index; // an empty paragraph above a table takes no room: the one above it may be hit
    int position = document()->findBlockByNumber(index).position();
    int hit = Before;
    QTextLayout *hitLayout = nullptr;
    const int n = knownBlocks();
    if (const int t = tableAt(index); t >= 0)
        index = tables_[size_t(t)].firstBlock; // a table is hit as a whole
    for (; index < n; ++index) {
        int blockHit = Before;
        int at = -1;
        bool below = true; // whether all after it lies below the point
        if (const int t = tableAt(index); t >= 0) {
            blockHit = hitTestTable(tables_[size_t(t)], point, &at, &hitLayout, accuracy);
            // A table also answers Before for a point to its left, at whatever height, so only a
            // point above its top may end the search. This is read before index moves to the
            // table's last block.
            below = point.y() < real(blockTop(index));
            index = tables_[size_t(t)].endBlock - 1;
        } else {
            const QTextBlock block = placedBlock(index);
            if (!block.isValid())
                break;
            blockHit = hitTestBlock(block, point, &at, &hitLayout, accuracy);
            if (blockHit >= Inside && isEmptyBeforeTable(index))
                continue; // Qt's layout hits the table below it instead
        }
        if (blockHit >= Inside) {
            hit = blockHit;
            position = at;
            break;
        }
        // With no block hit, the nearest boundary is kept. For a point between a block at 0 of
        // length 10 and the next at 10, the first gives 10, the second does not lower it, and the
        // answer is 10.
        if (blockHit == Before && at < position) {
            position = at;
            hit = blockHit;
        } else if (blockHit == After && at > position) {
            position = at;
            hit = blockHit;
        }
        if (blockHit == Before && below)
            break; // every block after it lies below too
    }
    // Being level with a line but beside its text is only Inside, which does not count as an exact
    // hit.
    if (accuracy == Qt::ExactHit && hit < Exact)
        return -1;
    int lastPosition = document()->rootFrame()->lastPosition();
    // Offsets in a layout with uncommitted input count that text too, so the upper limit grows by
    // its length.
    if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
        lastPosition += int(hitLayout->preeditAreaText().size());
    return std::clamp(position, 0, lastPosition);
}

void LazyDocumentLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat &format)
{
    const QTextCharFormat f = format.toCharFormat();
    QTextObjectInterface *handler = handlerForObject(f.objectType());
    if (!handler)
        return;
    const QSizeF size = handler->intrinsicSize(document(), posInDocument, format);
    item.setWidth(size.width());
    // Centres the object on half the x-height above the baseline, keeping its full height: 20 high
    // with an x-height of 8 gives an ascent of 12 and a descent of 8. Otherwise it stands on the
    // baseline.
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        const QFontMetrics metrics(f.font());
        const qreal halfX = metrics.xHeight() / 2.;
        item.setAscent((size.height() + halfX) / 2.);
        item.setDescent((size.height() - halfX) / 2.);
    } else {
        item.setDescent(0);
        item.setAscent(size.height());
    }
}
