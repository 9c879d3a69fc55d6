#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QScrollBar>
#include <QTextDocument>
#include <QTextFrame>

#include <algorithm>
#include <climits>
#include <limits>

using lazylayout::fixed;
using lazylayout::real;
using lazylayout::kEagerBlocks;

void LazyDocumentLayout::reset() const
{
    needsReset_ = false;
    ++generation_;
    nextDispatch_ = 0;
    QTextDocument *doc = document();
    pageNull_ = doc->pageSize().isNull();
    geometry_ = measureGeometry();
    madeFor_ = paintDevice();
    const int n = doc->blockCount();
    const bool sameBlocks = int(exact_.size()) == n;
    const std::vector<uint8_t> wasExact = sameBlocks ? exact_ : std::vector<uint8_t>();
    advance_.assign(size_t(n), 0);
    gap_.assign(size_t(n), 0);
    width_.assign(size_t(n), 0);
    exact_.assign(size_t(n), 0);
    widest_ = 0;
    inexactCount_ = n;
    stats_ = LineStats();
    geometry_ = measureGeometry();
    scanTables();
    rebuildTree();
    if (pageNull_)
        return;
    // A few blocks spread over the document, laid out to learn what a line
    // and a character measure here.
    const int samples = std::min(24, std::max(1, n / 8));
    std::vector<uint8_t> sampled(size_t(n), 0);
    for (int s = 0; s < samples; ++s)
        sampled[size_t(int64_t(n) * s / samples)] = 1;
    int index = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
        gap_[size_t(index)] = gapAfter(block);
        if (!wasExact.empty() && wasExact[size_t(index)] && tableAt(index) >= 0)
            block.layout()->clearLayout();
    }
    fixTableGaps();
    index = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
        if (sampled[size_t(index)] && tableAt(index) >= 0) {
            if (!exact_[size_t(index)])
                makeExact(index, block); // the row, as a unit
        } else if (sampled[size_t(index)]) {
            int64_t width = 0;
            advance_[size_t(index)] = layOutBlock(block, &width) + gap_[size_t(index)];
            if (isEmptyBeforeTable(index) || isEmptyAfterTable(index))
                advance_[size_t(index)] = 0;
            width_[size_t(index)] = width;
            widest_ = std::max(widest_, width);
            exact_[size_t(index)] = 1;
            --inexactCount_;
        } else if (!wasExact.empty() && wasExact[size_t(index)]) {
            block.layout()->clearLayout(); // laid out for another width
        }
    }
    index = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next(), ++index) {
        if (!exact_[size_t(index)])
            advance_[size_t(index)] = estimatedAdvance(index, block);
    }
    rebuildTree();
    // The end, as a view scrolled to the bottom shows it: laid out now, the
    // bottom stays the bottom when it is drawn.
    layOutAbove(n - 1, screenHeight(), std::numeric_limits<int64_t>::min());
}

// Starts again from estimates, the text at the view's top staying there:
// the heights above it change, the view follows its text.
void LazyDocumentLayout::resetKeepingTheView(int editedBlock, int blocksAdded) const
{
    int top = -1;
    int64_t offset = 0;
    if (anchor_ && !exact_.empty()) {
        const int64_t viewTop = fixed(anchor_->value());
        top = indexAtY(viewTop);
        offset = viewTop - blockTop(top);
    }
    reset();
    if (top < 0 || pageNull_)
        return;
    if (top > editedBlock)
        top += blocksAdded;
    top = std::clamp(top, 0, knownBlocks() - 1);
    if (!exact_[size_t(top)])
        makeExact(top, document()->findBlockByNumber(top));
    anchorIndex_ = top;
    anchorOffset_ = offset;
    anchorValue_ = anchor_->value(); // taken: the view has not moved
    restoreViewNow_ = true;
}

// An edit: the blocks it touched get estimates (or, when few, their exact
// layout), those after it keep theirs under their new numbers.
void LazyDocumentLayout::spliceChange(int from, int charsAdded) const
{
    QTextDocument *doc = document();
    const QTextBlock firstBlock = doc->findBlock(from);
    QTextBlock lastBlock = doc->findBlock(from + charsAdded);
    if (!lastBlock.isValid())
        lastBlock = doc->lastBlock();
    if (!firstBlock.isValid()) {
        reset();
        return;
    }
    const int first = firstBlock.blockNumber();
    const int last = std::max(first, lastBlock.blockNumber());
    const int oldCount = int(exact_.size());
    const int newCount = doc->blockCount();
    const int lastOld = last - (newCount - oldCount);
    if (lastOld < first - 1 || lastOld >= oldCount || first >= newCount) {
        reset();
        return;
    }
    if (!tables_.empty() && (newCount != oldCount || touchesTable(first, last))) {
        // Blocks renumbered around a table: its cells are found again.
        // Typing in its cells lays out their rows; typing beside it, the
        // paragraphs as anywhere else.
        const bool inCells = std::any_of(tables_.begin(), tables_.end(), [&](const TableUnit &unit) {
            return first < unit.endBlock && last >= unit.firstBlock;
        });
        if (newCount != oldCount || (inCells && !relayOutRows(first, last))) {
            resetKeepingTheView(first, newCount - oldCount);
            return;
        }
        if (inCells)
            return;
    }
    const int oldSpan = lastOld - first + 1;
    const int newSpan = last - first + 1;
    ++generation_; // answers on the way are for the old numbering
    nextDispatch_ = 0;
    bool widestGone = false;
    for (int i = first; i <= lastOld; ++i) {
        widestGone = widestGone || (width_[size_t(i)] == widest_ && widest_ > 0);
        if (!exact_[size_t(i)])
            --inexactCount_;
    }
    std::vector<uint8_t> wasExact(exact_.begin() + first, exact_.begin() + first + oldSpan);
    // An edit that keeps the number of blocks (typing, a format) changes
    // them in place and in the tree; otherwise the tables are spliced and
    // the tree is built again.
    const bool inPlace = oldSpan == newSpan && !pageNull_;
    if (inPlace) {
        std::fill(width_.begin() + first, width_.begin() + first + newSpan, 0);
        std::fill(exact_.begin() + first, exact_.begin() + first + newSpan, 0);
    } else {
        auto splice = [&](auto &values, auto fill) {
            values.erase(values.begin() + first, values.begin() + first + oldSpan);
            values.insert(values.begin() + first, size_t(newSpan), fill);
        };
        splice(advance_, int64_t(0));
        splice(gap_, int64_t(0));
        splice(width_, int64_t(0));
        splice(exact_, uint8_t(0));
    }
    inexactCount_ += newSpan;

    // Layouts of blocks that were there before the edit are out of date.
    int index = first;
    for (QTextBlock block = firstBlock; block.isValid() && index <= last; block = block.next(), ++index) {
        const int k = index - first;
        if (index == first || index == last || (oldSpan == newSpan && wasExact[size_t(k)]))
            block.layout()->clearLayout();
        gap_[size_t(index)] = tables_.empty() ? gapAfter(block) : gapBeside(index, block);
    }
    // The block before keeps its height; its margin below may follow the
    // block after it.
    int64_t beforeGapChange = 0;
    if (first > 0 && tableAt(first - 1) >= 0) {
        // A table's last row: below it the table's gap and this block's top margin.
        const int head = rowHead(first - 1);
        const int64_t gap = tableGapBelow(firstBlock);
        setAdvance(head, advance_[size_t(head)] + gap - gap_[size_t(head)]);
        gap_[size_t(head)] = gap;
    } else if (first > 0) {
        const int before = first - 1;
        const int64_t gap = gapAfter(firstBlock.previous());
        beforeGapChange = gap - gap_[size_t(before)];
        gap_[size_t(before)] = gap;
        if (inPlace)
            setAdvance(before, advance_[size_t(before)] + beforeGapChange);
        else
            advance_[size_t(before)] += beforeGapChange;
    }
    if (widestGone)
        recomputeWidest();
    if (pageNull_)
        return; // laid out when the page comes back
    index = first;
    for (QTextBlock block = firstBlock; block.isValid() && index <= last; block = block.next(), ++index) {
        if (inPlace)
            setAdvance(index, estimatedAdvance(index, block));
        else
            advance_[size_t(index)] = estimatedAdvance(index, block);
    }
    if (!inPlace)
        rebuildTree();
    if (newSpan <= kEagerBlocks) {
        index = first;
        for (QTextBlock block = firstBlock; block.isValid() && index <= last; block = block.next(), ++index)
            makeExact(index, block);
    }
}

void LazyDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    if (doc->pageSize().height() > 0 || (!doc->pageSize().isNull() && doc->pageSize().width() <= 0))
        handBackToQt();
    // A frame that is new, or a table changed in shape: found again.
    if (!tablesMatchFrames())
        needsReset_ = true;
    const bool wasNull = pageNull_;
    pageNull_ = doc->pageSize().isNull();
    anchorValue_ = INT_MIN; // blocks renumbered: found again at the next slice
    const int length = doc->characterCount();
    const bool whole = (charsRemoved == 0 && charsAdded == length) || int(exact_.size()) == 0;
    // The page set again as it was (a view taking a document prepared for its
    // width): the tables stand, and a pass over every paragraph is spared.
    const bool samePage = whole && charsRemoved == 0 && !needsReset_ && !wasNull && !pageNull_
                          && int(exact_.size()) == doc->blockCount() && paintDevice() == madeFor_
                          && measureGeometry() == geometry_;
    madeFor_ = paintDevice(); // what follows makes the tables for it
    if (samePage) {
        // nothing to make again
    } else if (whole || needsReset_ || (wasNull && !pageNull_)) {
        reset();
    } else {
        spliceChange(from, charsAdded);
        if (pageNull_)
            needsReset_ = true; // the page may come back at another width
    }
    if (pageNull_)
        return;
    scheduleWork();
    if (restoreViewNow_) {
        // Before the view makes sure of its caret at the new estimates: the
        // text at its top goes back there first.
        restoreViewNow_ = false;
        reportAndRestoreAnchor();
    }
    const QSizeF size = documentSize();
    if (size != reportedSize_) {
        reportedSize_ = size;
        emit documentSizeChanged(size);
    }
    // The whole view, not only from the edited paragraph down: drawn from
    // there, pixels of the old lines stayed beside the new ones in a long
    // glyph-font document (a paragraph drawn twice over its neighbour after
    // a click and typing). One screen is cheap to draw.
    emit update(QRectF());
}
