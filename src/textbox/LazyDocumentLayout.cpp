#include "LazyDocumentLayout.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QThread>
#include <QTimerEvent>
#include <QtMath>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>

namespace {

bool enabledFlag = true;
// Off: on a busy machine the threads took two to three times the processor
// time of measuring here, and held input up while they ran.
bool measureOnThreads = false;

// Qt's layout counts in 1/64 pixel, cutting off what a value it takes in has
// beyond that; the same arithmetic puts every line on the same pixel.
int64_t fixed(qreal value) { return int64_t(int(value * 64)); }
qreal real(int64_t value) { return qreal(value) / 64; }

// Blocks at most this many are laid out at once when an edit changes them;
// more (a paste, a format over everything) get estimates first.
constexpr int kEagerBlocks = 64;

int defaultDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// A measuring thread gives way to the user-interface thread on a busy
// machine: its work can wait, input cannot.
void yieldToInput()
{
#ifdef __linux__
    thread_local bool done = false;
    if (!done) {
        setpriority(PRIO_PROCESS, id_t(gettid()), 10);
        done = true;
    }
#endif
}

// The image handler of Qt's layout, reached through a layout it makes for a
// document of its own: pictures size and draw as they do there.
struct HandlerAccess : QAbstractTextDocumentLayout
{
    using QAbstractTextDocumentLayout::handlerForObject;
};

} // namespace

LazyDocumentLayout::LazyDocumentLayout(QTextDocument *document) : QAbstractTextDocumentLayout(document)
{
    // A few threads: more would take the processors the user-interface
    // thread needs on a busy machine (eight let input wait 140 ms there).
    pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 4, 1, 3));
    measureApart_ = measureOnThreads && QThread::idealThreadCount() >= 4;
    imageSource_ = new QTextDocument(this);
    QAbstractTextDocumentLayout *qtLayout = imageSource_->documentLayout();
    const auto handlerFor = &HandlerAccess::handlerForObject;
    if (QTextObjectInterface *images = (qtLayout->*handlerFor)(QTextFormat::ImageObject)) {
        if (auto *component = dynamic_cast<QObject *>(images))
            registerHandler(QTextFormat::ImageObject, component);
    }
}

LazyDocumentLayout::~LazyDocumentLayout()
{
    pool_.waitForDone(); // its answers are addressed to this layout
}

bool LazyDocumentLayout::canLayOut(const QTextDocument *document)
{
    if (!document->rootFrame()->childFrames().isEmpty())
        return false;
    const QList<QTextFormat> formats = document->allFormats();
    return std::none_of(formats.begin(), formats.end(), [](const QTextFormat &f) { return f.isListFormat(); });
}

void LazyDocumentLayout::setAnchor(QScrollBar *verticalBar) { anchor_ = verticalBar; }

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

// ---- laying out ----

LazyDocumentLayout::Geometry LazyDocumentLayout::measureGeometry() const
{
    Geometry g;
    const QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    QPaintDevice *device = paintDevice();
    g.scale = device ? qreal(device->logicalDpiY()) / qreal(defaultDpi()) : 1;
    const qreal pageWidth = std::max<qreal>(0, document()->pageSize().width());
    int64_t width = fixed(frame.width().value(pageWidth));
    if (frame.width().type() == QTextLength::FixedLength && device)
        width = width * device->logicalDpiY() / defaultDpi();
    const int64_t border = fixed(frame.border()), padding = fixed(frame.padding());
    const int64_t left = fixed(frame.leftMargin()), right = fixed(frame.rightMargin());
    g.left = left + border + padding;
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
    if (margin > 0 && paintDevice())
        margin *= geometry_.scale;
    return fixed(margin);
}

LazyDocumentLayout::BlockParams LazyDocumentLayout::paramsFor(const QTextBlock &block) const
{
    BlockParams p;
    p.format = block.blockFormat();
    if (QTextObject *object = document()->objectForFormat(p.format); object && qobject_cast<QTextList *>(object))
        handBackToQt();
    const Qt::LayoutDirection direction = block.textDirection();
    p.rightToLeft = direction == Qt::RightToLeft;
    const QTextOption defaultOption = document()->defaultTextOption();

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
    if (p.format.hasProperty(QTextFormat::BlockAlignment))
        alignment = p.format.alignment();
    p.option.setAlignment(QStyle::visualAlignment(direction, alignment));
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
        if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
            adjustment = fixed(line.ascent() + std::max(line.leading(), qreal(0))) - (lineHeight * 4) / 5;
        else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
            adjustment = fixed(line.height()) - lineHeight;
        line.setPosition(QPointF(real(left - p.flowLeft), real(y - adjustment)));
        bottom = y + lineBottom;
        y += lineHeight;
        *width = std::max(*width, fixed(line.x() + line.naturalTextWidth()) + p.totalRight);
        if (stats) {
            stats->lines += 1;
            stats->lineHeight += lineHeight;
            stats->chars += line.textLength();
            stats->textWidth += fixed(line.naturalTextWidth());
        }
    }
    layout->endLayout();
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

void LazyDocumentLayout::makeExact(int index, const QTextBlock &block) const
{
    int64_t width = 0;
    const int64_t height = layOutBlock(block, &width);
    const bool wasWidest = width_[size_t(index)] == widest_ && widest_ > 0;
    width_[size_t(index)] = width;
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
    if (!exact_[size_t(index)] || block.layout()->lineCount() == 0)
        makeExact(index, block);
    block.layout()->setPosition(QPointF(real(geometry_.left), real(blockTop(index))));
    return block;
}

// Before answering: tables left behind by a null page are made afresh.
// While an edit is under way (the document tells its change after slots on
// contentsChange have run) the tables may count other paragraphs than the
// document; answers then stay within both, as Qt's layout answers from its
// state before the edit.
void LazyDocumentLayout::ensureCurrent() const
{
    if (needsReset_)
        reset();
}

int LazyDocumentLayout::knownBlocks() const
{
    return std::min(int(exact_.size()), document()->blockCount());
}

void LazyDocumentLayout::reset() const
{
    needsReset_ = false;
    ++generation_;
    nextDispatch_ = 0;
    QTextDocument *doc = document();
    pageNull_ = doc->pageSize().isNull();
    geometry_ = measureGeometry();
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
        if (sampled[size_t(index)]) {
            int64_t width = 0;
            advance_[size_t(index)] = layOutBlock(block, &width) + gap_[size_t(index)];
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
            advance_[size_t(index)] = estimate(block) + gap_[size_t(index)];
    }
    rebuildTree();
    // The end, as a view scrolled to the bottom shows it: laid out now, the
    // bottom stays the bottom when it is drawn.
    layOutAbove(n - 1, screenHeight(), std::numeric_limits<int64_t>::min());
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
        gap_[size_t(index)] = gapAfter(block);
    }
    // The block before keeps its height; its margin below may follow the
    // block after it.
    int64_t beforeGapChange = 0;
    if (first > 0) {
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
            setAdvance(index, estimate(block) + gap_[size_t(index)]);
        else
            advance_[size_t(index)] = estimate(block) + gap_[size_t(index)];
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
    if (!doc->rootFrame()->childFrames().isEmpty() || doc->pageSize().height() > 0
        || (!doc->pageSize().isNull() && doc->pageSize().width() <= 0))
        handBackToQt();
    const bool wasNull = pageNull_;
    pageNull_ = doc->pageSize().isNull();
    anchorValue_ = INT_MIN; // blocks renumbered: found again at the next slice
    const int length = doc->characterCount();
    const bool whole = (charsRemoved == 0 && charsAdded == length) || int(exact_.size()) == 0;
    int64_t changedTop = 0;
    if (whole || needsReset_ || (wasNull && !pageNull_)) {
        reset();
    } else {
        const int first = doc->findBlock(from).blockNumber();
        if (!pageNull_ && first >= 0 && first < int(advance_.size()))
            changedTop = blockTop(first);
        spliceChange(from, charsAdded);
        if (pageNull_)
            needsReset_ = true; // the page may come back at another width
    }
    if (pageNull_)
        return;
    scheduleWork();
    const QSizeF size = documentSize();
    if (size != reportedSize_) {
        reportedSize_ = size;
        emit documentSizeChanged(size);
    }
    emit update(QRectF(0, real(changedTop), qreal(INT_MAX), qreal(INT_MAX)));
}

// ---- answering the view ----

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
    const QSizeF page = document()->pageSize();
    if (page.height() <= 0)
        return 1;
    return qCeil(documentSize().height() / page.height());
}

QRectF LazyDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame() || pageNull_)
        return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF LazyDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    ensureCurrent();
    if (pageNull_ || !block.isValid() || !block.isVisible() || block.document() != document())
        return QRectF();
    const int index = block.blockNumber();
    if (index < 0 || index >= int(exact_.size()))
        return QRectF();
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
    rect.moveTopLeft(layout->position());
    return rect;
}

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
        if (start < blockLength && end > 0 && end > start) {
            selections.append({start, end - start, range.format});
        } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection)
                   && block.contains(range.cursor.position())) {
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - blockPosition);
            QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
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

    if ((context.cursorPosition >= blockPosition && context.cursorPosition < blockPosition + blockLength)
        || (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())) {
        int position = context.cursorPosition;
        if (position < -1)
            position = layout->preeditAreaPosition() - (position + 2);
        else
            position -= blockPosition;
        bool ok = false;
        int cursorWidth = property("cursorWidth").toInt(&ok);
        if (!ok)
            cursorWidth = 1;
        layout->drawCursor(painter, QPointF(), position, cursorWidth);
    }

    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(rect.width());
        painter->setPen(context.palette.color(QPalette::Dark));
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
    const qreal bottom = context.clip.isValid() ? context.clip.bottom() + slack : qreal(INT_MAX);
    int index = exactIndexAtY(fixed(std::max<qreal>(0, top)));
    const int n = knownBlocks();
    for (; index >= 0 && index < n; ++index) {
        const QTextBlock block = placedBlock(index);
        if (!block.isValid() || block.layout()->position().y() > bottom)
            break;
        drawBlock(painter, context, block);
    }
}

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
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            if (lineRect.left() <= local.x() && lineRect.right() >= local.x())
                hit = Exact;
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
    int index = std::max(0, found - 1);
    int position = document()->findBlockByNumber(index).position();
    int hit = Before;
    QTextLayout *hitLayout = nullptr;
    const int n = knownBlocks();
    for (; index < n; ++index) {
        const QTextBlock block = placedBlock(index);
        if (!block.isValid())
            break;
        int blockHit = Before;
        int at = -1;
        blockHit = hitTestBlock(block, point, &at, &hitLayout, accuracy);
        if (blockHit >= Inside) {
            hit = blockHit;
            position = at;
            break;
        }
        if (blockHit == Before && at < position) {
            position = at;
            hit = blockHit;
        } else if (blockHit == After && at > position) {
            position = at;
            hit = blockHit;
        }
        if (blockHit == Before)
            break; // every block after it lies below too
    }
    if (accuracy == Qt::ExactHit && hit < Exact)
        return -1;
    int lastPosition = document()->rootFrame()->lastPosition();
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

// ---- after laying out ----

bool LazyDocumentLayout::isComplete() const { return !needsReset_ && (pageNull_ || inexactCount_ == 0); }

bool LazyDocumentLayout::isIdle() const { return !workTimer_.isActive() && inFlight_ == 0; }

void LazyDocumentLayout::layOutAll()
{
    ensureCurrent();
    while (!isComplete() && !pageNull_) {
        refineSlice(std::numeric_limits<qint64>::max());
        pool_.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); // the measured heights
    }
}

void LazyDocumentLayout::scheduleWork() const
{
    if (!workTimer_.isActive())
        workTimer_.start(0, const_cast<LazyDocumentLayout *>(this));
}

void LazyDocumentLayout::captureAnchor() const
{
    // The text at the view's top stays there when heights above it change;
    // kept while the view has not moved, so roundings to whole pixels do
    // not add up.
    if (anchor_ && anchor_->value() != anchorValue_) {
        const int64_t viewTop = fixed(anchor_->value());
        anchorIndex_ = indexAtY(viewTop);
        anchorOffset_ = anchorIndex_ >= 0 ? viewTop - blockTop(anchorIndex_) : 0;
        anchorValue_ = anchor_->value();
    }
}

void LazyDocumentLayout::reportAndRestoreAnchor()
{
    const bool anchored = anchor_ && anchorIndex_ >= 0 && anchorIndex_ < int(exact_.size());
    const int wanted = anchored ? int(qRound(real(blockTop(anchorIndex_) + anchorOffset_))) : 0;
    const bool viewMoves = anchored && wanted != anchor_->value();
    const QSizeF size = documentSize();
    if (size != reportedSize_) {
        reportedSize_ = size;
        emit documentSizeChanged(size); // first, so the scroll bar's range takes the new top
    }
    if (viewMoves)
        anchor_->setValue(wanted);
    if (anchored)
        anchorValue_ = anchor_->value();
}

// Whether a block can be measured apart from its document, on another
// thread: not when a picture in it is sized by the document, nor when its
// height rests on the paragraph mark's own format (an empty paragraph, a
// line break at its end).
// A copy of a format that shares nothing with the document's own: fonts
// made from it on another thread fill caches of their own.
template <typename Format>
Format ownCopy(Format format)
{
    constexpr int scratch = QTextFormat::UserProperty + 0x7ff0;
    format.setProperty(scratch, true); // detaches
    format.clearProperty(scratch);
    return format;
}

static bool measurableApart(const QTextBlock &block, QList<QTextLayout::FormatRange> *ranges)
{
    if (!block.isVisible() || block.length() <= 1)
        return false;
    const int start = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat() || format.objectType() == QTextFormat::ImageObject)
            return false;
        ranges->append({fragment.position() - start, fragment.length(), ownCopy(format)});
    }
    return true;
}

// Hands estimated blocks, from the top, to the measuring threads for about
// `budgetNs`; blocks that must be laid out here are laid out here. Returns
// whether blocks remain to be handed out.
bool LazyDocumentLayout::refineSlice(qint64 budgetNs)
{
    ensureCurrent();
    if (pageNull_)
        return false;
    QElapsedTimer clock;
    clock.start();
    captureAnchor();
    const int n = knownBlocks();
    if (nextDispatch_ >= n && inFlight_ == 0 && inexactCount_ > 0)
        nextDispatch_ = 0; // some answers came too late for their edit: ask again
    int index = nextDispatch_;
    while (index < n && exact_[size_t(index)])
        ++index;
    QTextBlock block = index < n ? document()->findBlockByNumber(index) : QTextBlock();
    const int maxInFlight = 2 * std::max(1, pool_.maxThreadCount());
    // The document's base font, carried as a format so that each thread
    // makes a font of its own from it.
    QTextCharFormat base;
    base.setFont(document()->defaultFont());
    // A thread's layout measures for the screen; a zoomed document's fonts
    // are measured for its own device, so it is measured here.
    const bool threads = measureApart_ && !paintDevice();
    while (index < n && block.isValid() && inFlight_ < maxInFlight && clock.nsecsElapsed() < budgetNs) {
        auto jobs = std::make_shared<std::vector<MeasureJob>>();
        int characters = 0;
        while (index < n && block.isValid() && characters < 64 * 1024 && clock.nsecsElapsed() < budgetNs) {
            if (!exact_[size_t(index)]) {
                MeasureJob job;
                if (threads && measurableApart(block, &job.formats)) {
                    job.index = index;
                    job.text = block.text();
                    job.params = paramsFor(block);
                    job.params.format = ownCopy(job.params.format);
                    characters += block.length();
                    jobs->push_back(std::move(job));
                } else {
                    makeExact(index, block);
                }
            }
            ++index;
            block = block.next();
        }
        if (jobs->empty())
            continue;
        ++inFlight_;
        const quint64 generation = generation_;
        pool_.start([this, jobs, base = ownCopy(base), generation] {
            const QFont font = base.font();
            yieldToInput();
            auto results = std::make_shared<std::vector<Measured>>();
            results->reserve(jobs->size());
            for (MeasureJob &job : *jobs) {
                QTextLayout layout(job.text, font);
                layout.setFormats(job.formats);
                int64_t width = 0;
                const int64_t height = breakLines(&layout, job.params, &width, nullptr);
                results->push_back({job.index, height, width});
            }
            QMetaObject::invokeMethod(
                this, [this, results, generation] { applyMeasured(generation, *results); }, Qt::QueuedConnection);
        });
    }
    nextDispatch_ = index;
    reportAndRestoreAnchor();
    return index < n && inexactCount_ > 0;
}

void LazyDocumentLayout::applyMeasured(quint64 generation, const std::vector<Measured> &results)
{
    --inFlight_;
    if (generation == generation_) {
        captureAnchor();
        for (const Measured &m : results) {
            const size_t i = size_t(m.index);
            if (i >= exact_.size() || exact_[i])
                continue;
            exact_[i] = 1;
            --inexactCount_;
            width_[i] = m.width;
            widest_ = std::max(widest_, m.width);
            setAdvance(m.index, m.height + gap_[i]);
        }
    }
    // The new size and the view's place are given once per slice, however
    // many answers came in between: each may scroll and repaint the view.
    scheduleWork();
}

void LazyDocumentLayout::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != workTimer_.timerId()) {
        QAbstractTextDocumentLayout::timerEvent(event);
        return;
    }
    // Heights changed since the view last heard: once for all that an event
    // laid out, the view gets the new size and keeps its text in place.
    workTimer_.stop();
    captureAnchor();
    reportAndRestoreAnchor();
}

void LazyDocumentLayout::handBackToQt() const
{
    if (handingBack_)
        return;
    handingBack_ = true;
    QPointer<QTextDocument> doc(document());
    QPointer<const LazyDocumentLayout> self(this);
    QMetaObject::invokeMethod(
        document(),
        [doc, self] {
            if (doc && self && doc->documentLayout() == self)
                doc->setDocumentLayout(nullptr); // the document makes Qt's own layout
        },
        Qt::QueuedConnection);
}

// ---- the switch ----

void setLazyLayoutEnabled(bool enabled) { enabledFlag = enabled; }
void setLazyLayoutThreads(bool enabled) { measureOnThreads = enabled; }
bool lazyLayoutEnabled() { return enabledFlag; }

void useLazyLayout(QTextDocument *document, QTextEdit *view)
{
    if (!enabledFlag || !document || qobject_cast<LazyDocumentLayout *>(document->documentLayout())
        || !LazyDocumentLayout::canLayOut(document))
        return;
    QPaintDevice *device = document->documentLayout()->paintDevice();
    auto *layout = new LazyDocumentLayout(document);
    layout->setPaintDevice(device);
    if (view)
        layout->setAnchor(view->verticalScrollBar());
    document->setDocumentLayout(layout);
}
