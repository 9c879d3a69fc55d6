#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QFontMetricsF>
#include <QTextDocument>

#include <algorithm>

using lazylayout::fixed;
using lazylayout::real;

// ---- the Fenwick tree ----

void LazyDocumentLayout::rebuildTree() const
{
    const size_t n = advance_.size();
    tree_.assign(n + 1, 0);
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += advance_[i - 1];
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            tree_[parent] += tree_[i];
    }
}

void LazyDocumentLayout::treeAdd(int index, int64_t delta) const
{
    for (size_t i = size_t(index) + 1; i < tree_.size(); i += i & (~i + 1))
        tree_[i] += delta;
}

int64_t LazyDocumentLayout::prefix(int count) const
{
    int64_t sum = 0;
    for (size_t i = size_t(count); i > 0; i -= i & (~i + 1))
        sum += tree_[i];
    return sum;
}

void LazyDocumentLayout::setAdvance(int index, int64_t advance) const
{
    const int64_t delta = advance - advance_[size_t(index)];
    if (delta == 0)
        return;
    advance_[size_t(index)] = advance;
    treeAdd(index, delta);
    // What lies below moved: the pixels a view keeps of it (a scroll moves
    // them rather than drawing them again) are wrong until drawn again.
    movedFrom_ = std::min(movedFrom_, blockTop(index));
    scheduleWork();
}

int64_t LazyDocumentLayout::blockTop(int index) const { return geometry_.top + prefix(index); }

int64_t LazyDocumentLayout::totalHeight() const
{
    return geometry_.top + prefix(int(advance_.size())) + geometry_.bottom;
}

// The block whose advance holds y (the first for y above it, the last below).
int LazyDocumentLayout::indexAtY(int64_t y) const
{
    const int n = int(advance_.size());
    if (n == 0)
        return -1;
    int64_t remaining = y - geometry_.top;
    size_t position = 0;
    size_t step = 1;
    while (step * 2 <= size_t(n))
        step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = position + step;
        if (next <= size_t(n) && tree_[next] <= remaining) {
            position = next;
            remaining -= tree_[next];
        }
    }
    return std::min(int(position), n - 1);
}

// As indexAtY, with the block found laid out exactly; laying it out moves
// what is below it, so the search is repeated until it stands.
int LazyDocumentLayout::exactIndexAtY(int64_t y) const
{
    int index = std::min(indexAtY(y), knownBlocks() - 1);
    for (int round = 0; index >= 0 && round < 100000; ++round) {
        if (exact_[size_t(index)])
            return index;
        makeExact(index, document()->findBlockByNumber(index));
        index = std::min(indexAtY(y), knownBlocks() - 1);
    }
    return index;
}

// ---- estimates ----

int64_t LazyDocumentLayout::estimate(const QTextBlock &block) const
{
    if (!block.isVisible())
        return 0;
    const int64_t lineHeight = stats_.lines > 0 ? stats_.lineHeight / stats_.lines
                                                : fixed(QFontMetricsF(document()->defaultFont()).height());
    const int64_t charWidth = stats_.chars > 0 ? std::max<int64_t>(1, stats_.textWidth / stats_.chars) : 64 * 8;
    const int64_t width = std::max<int64_t>(64, geometry_.contentWidth);
    const int64_t chars = std::max(0, block.length() - 1);
    const int64_t lines = std::max<int64_t>(1, (chars * charWidth + width - 1) / width);
    return lines * lineHeight;
}
