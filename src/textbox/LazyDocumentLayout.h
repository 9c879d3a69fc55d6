#pragma once
// A document layout for the rich-text box that lays out only what it is
// asked for: the blocks a paint, a hit test or a caret touches. Every other
// block has a height estimated from blocks already laid out, and a y
// position is the sum of the heights above it, kept in a Fenwick tree by
// block number so it costs a logarithm, not a walk from the top. Nothing
// is laid out in the background: once what is in view is laid out the
// program rests. The view stays on its text when heights above it change
// from estimated to exact, and a screen's worth of blocks above the end,
// and above any block a view is scrolled to, is laid out first, so that
// what is scrolled to is drawn where it was measured.
//
// A block is laid out, drawn and hit exactly as Qt's own layout does it, so
// once every block is laid out the document looks and measures the same.
// Plain tables in the root frame (a thin collapsed grid, fixed column widths,
// no merged or nested cells, no cell borders of their own) are laid out here
// too, a row at a time: a row is one unit of the tree, its height given to
// its first paragraph. Documents with other frames or tables, or lists, are
// handed back to Qt's layout. Printing lays out a copy with Qt's layout and
// never meets this one.

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextOption>
#include <QBrush>
#include <QTextFormat>

#include <climits>
#include <cstdint>
#include <vector>

class QScrollBar;
class QTextEdit;
class QTextTable;

class LazyDocumentLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    explicit LazyDocumentLayout(QTextDocument *document);
    ~LazyDocumentLayout() override;

    // Whether this layout can take the document: no frame but the root
    // frame and plain tables in it, no list.
    static bool canLayOut(const QTextDocument *document);
    // Whether the table is one this layout lays out itself.
    // `gridBrush`, when given, gets the brush its grid is drawn in.
    static bool isPlainTable(const QTextTable *table, QBrush *gridBrush = nullptr);

    // The view whose top stays on the same text while heights above it
    // change from estimated to exact.
    void setAnchor(QScrollBar *verticalBar);
    // After the document came from the thread that prepared this layout
    // (prepareLazyLayout): Qt's font engines are each thread's own and went
    // with it, so the few paragraphs laid out there are laid out again here.
    void layOutAgainOnThisThread();
    // The same in slices, for a document not yet shown: lays out again for
    // about `ms` at most, false while some is left. The first time on a
    // thread is slow (each new glyph is measured once), and an event-loop
    // turn between slices keeps the program answering.
    bool layOutAgainOnThisThreadFor(int ms);

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

    // Whether every block is laid out exactly; layOutAll() makes it so.
    bool isComplete() const;
    void layOutAll();
    // Whether nothing is left to do: the view has the document's size and
    // its place. Not the same as complete: estimates may stay.
    bool isIdle() const;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat &format) override;
    void timerEvent(QTimerEvent *event) override;

private:
    struct Geometry
    {
        int64_t left = 0, right = 0;      // the flow's x range, 1/64 pixel
        int64_t top = 0, bottom = 0;      // the root frame's margins above and below
        int64_t contentWidth = 0;         // the page's width less the margins
        qreal scale = 1;                  // paint device's dots per inch over the default
        bool operator==(const Geometry &o) const
        {
            return left == o.left && right == o.right && top == o.top && bottom == o.bottom
                   && contentWidth == o.contentWidth && scale == o.scale;
        }
    };

    // What laying out a block needs beyond its text and formats.
    struct BlockParams
    {
        QTextBlockFormat format;
        QTextOption option;
        int64_t flowLeft = 0, left = 0, right = 0, textIndent = 0, totalRight = 0;
        bool rightToLeft = false;
        qreal scaling = 1;
    };
    struct LineStats
    {
        int64_t lines = 0, lineHeight = 0, chars = 0, textWidth = 0;
    };

    BlockParams paramsFor(const QTextBlock &block) const;
    static int64_t breakLines(QTextLayout *layout, BlockParams params, int64_t *width, LineStats *stats);
    void ensureCurrent() const;
    int knownBlocks() const;
    void reset() const;
    void spliceChange(int from, int charsAdded) const;
    Geometry measureGeometry() const;
    int64_t layOutBlock(const QTextBlock &block, int64_t *width) const;
    int64_t gapAfter(const QTextBlock &block) const;
    int64_t estimate(const QTextBlock &block) const;
    void makeExact(int index, const QTextBlock &block) const;
    void layOutAbove(int index, int64_t height, int64_t notAbove) const;
    int64_t screenHeight() const;
    void setAdvance(int index, int64_t advance) const;
    int64_t blockTop(int index) const;
    int indexAtY(int64_t y) const;
    int exactIndexAtY(int64_t y) const;
    QTextBlock placedBlock(int index) const;
    void recomputeWidest() const;
    void drawBlock(QPainter *painter, const PaintContext &context, const QTextBlock &block) const;
    int hitTestBlock(const QTextBlock &block, QPointF point, int *position, QTextLayout **hitLayout,
                     Qt::HitTestAccuracy accuracy) const;
    bool refineSlice(qint64 budgetNs);
    struct MeasureJob
    {
        int index = 0;
        QString text;
        QList<QTextLayout::FormatRange> formats;
        BlockParams params;
    };
    struct Measured
    {
        int index;
        int64_t height, width;
    };
    void applyMeasured(quint64 generation, const std::vector<Measured> &results);
    void captureAnchor() const;
    void reportAndRestoreAnchor();
    void scheduleWork() const;
    void handBackToQt() const;
    void handBackNow() const;
    int64_t totalHeight() const;

    // A plain table: its cells' paragraphs are numbered in row order, so a
    // row is a run of blocks; the row's height is the advance of its first.
    struct TableUnit
    {
        QPointer<QTextTable> table;
        int rows = 0, columns = 0;
        int firstBlock = 0, endBlock = 0;   // the blocks of its cells
        std::vector<int> cellStart;         // first block of each cell, row by row, and endBlock
        std::vector<int64_t> edges;         // x of each column's left edge and of the last one's right
        int64_t padding = 0;                // the table's cell padding
        QTextTableFormat format;            // as scanned: another one means another layout
        QBrush grid;                        // the table's border, or its cells' own
    };
    void scanTables() const;
    std::vector<int64_t> columnEdges(const QTextTableFormat &format, int columns) const;
    int tableAt(int index) const { return index < int(tableOf_.size()) ? tableOf_[size_t(index)] : -1; }
    int rowHead(int index) const;
    int rowOf(const TableUnit &unit, int index) const;
    int64_t tableLeft(const TableUnit &unit) const;
    int64_t layOutRow(const TableUnit &unit, int row, int64_t *width) const;
    int64_t estimateRow(const TableUnit &unit, int row) const;
    int64_t tableExtraAbove(const TableUnit &unit, int row) const;
    void placeRow(const TableUnit &unit, int row) const;
    void drawRow(QPainter *painter, const PaintContext &context, const TableUnit &unit, int row) const;
    PaintContext cellContext(const PaintContext &context, const TableUnit &unit, int index) const;
    int hitTestTable(const TableUnit &unit, QPointF point, int *position, QTextLayout **hitLayout,
                     Qt::HitTestAccuracy accuracy) const;
    bool isEmptyBeforeTable(int index) const;
    bool isEmptyAfterTable(int index) const;
    bool touchesTable(int firstBlock, int lastBlock) const;
    void fixTableGaps() const;
    void resetKeepingTheView(int editedBlock, int blocksAdded) const;
    int64_t gapBeside(int index, const QTextBlock &block) const;
    int64_t tableGapBelow(const QTextBlock &after) const;
    int64_t estimatedAdvance(int index, const QTextBlock &block) const;
    void makeRowExact(int index) const;
    bool relayOutRows(int firstBlock, int lastBlock) const;
    bool tablesMatchFrames() const;
    void handBackUnlessPlain() const;
    mutable bool frameCheckPending_ = false;
    mutable bool restoreViewNow_ = false; // set by a reset that keeps the view

    mutable std::vector<TableUnit> tables_;
    mutable std::vector<int> tableOf_;       // per block: its table in tables_, or -1
    mutable std::vector<int64_t> cellX_;     // per block in a table: the cell's text left, 1/64 pixel
    mutable std::vector<int64_t> cellY_;     // per block in a table: its top below the row's top

    // Fenwick tree over the blocks' advances (height plus the gap below).
    void rebuildTree() const;
    void treeAdd(int index, int64_t delta) const;
    int64_t prefix(int count) const;

    mutable std::vector<int64_t> tree_;
    mutable std::vector<int64_t> advance_;  // height + gap, 1/64 pixel
    mutable std::vector<int64_t> gap_;      // margin below the block
    mutable std::vector<int64_t> width_;    // widest line of an exact block with its right margin
    mutable std::vector<uint8_t> exact_;
    mutable int64_t widest_ = 0;
    mutable Geometry geometry_;
    mutable bool pageNull_ = true;
    mutable bool needsReset_ = true;
    // The paint device of the last change told: Qt tells a new one (a swap
    // back at another zoom) only as a change of the whole document.
    mutable const QPaintDevice *madeFor_ = nullptr;
    size_t laidAgainTo_ = 0; // how far layOutAgainOnThisThreadFor() has come
    bool laidAgain_ = false; // and that it is done
    mutable LineStats stats_; // of the lines laid out, for estimates
    mutable int nextDispatch_ = 0;    // where handing blocks to the measuring threads goes on
    mutable quint64 generation_ = 0;  // counts the changes that renumber or invalidate blocks
    int inFlight_ = 0;                // batches out with the measuring threads
    QThreadPool pool_;
    bool measureApart_ = true;        // whether blocks are measured on the pool's threads
    mutable int inexactCount_ = 0;
    mutable bool sizeReportPending_ = false;
    mutable QSizeF reportedSize_;
    mutable QBasicTimer workTimer_;
    mutable bool handingBack_ = false;
    QPointer<QScrollBar> anchor_;
    // Taken before anything at a new place of the view is laid out.
    mutable int anchorIndex_ = -1;      // the block at the view's top
    mutable int64_t anchorOffset_ = 0;  // where in it the top is
    mutable int anchorValue_ = INT_MIN; // the scroll bar's value the anchor was taken at
    // The top of the highest block whose height changed since the view last
    // heard: what the view shows below it was drawn at the old places.
    mutable int64_t movedFrom_ = INT64_MAX;
    QTextDocument *imageSource_ = nullptr; // owns the image handler Qt's layout uses
};

// Gives the document of `view` the lazy layout, unless it is switched off or
// the document holds what it cannot lay out. Call whenever a document is set.
void useLazyLayout(QTextDocument *document, QTextEdit *view);
// Gives a document that no view shows yet the lazy layout for a view `width`
// pixels wide, on the document's own thread (a worker that read it): the
// pass over every paragraph is made there, and a view of that width taking
// the document makes none.
void prepareLazyLayout(QTextDocument *document, int width);
// On by default; benchmarks switch it off to measure Qt's own layout.
void setLazyLayoutEnabled(bool enabled);
bool lazyLayoutEnabled();
// Whether layouts made from now on measure estimated blocks on threads of
// their own; off by default.
void setLazyLayoutThreads(bool enabled);
