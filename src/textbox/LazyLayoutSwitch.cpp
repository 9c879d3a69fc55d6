#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace {

bool enabledFlag = true;
// Off: on a busy machine the threads took two to three times the processor
// time of measuring here, and held input up while they ran.
bool measureOnThreads = false;

// Qt's layout starts from the top and reports the size of what it has laid
// out so far: the view's range shrinks to that and the view jumps to the
// top. It is laid out here as far as a few screens below the text that was
// at the view's top, and the view goes back to that text once its range
// reaches it again, unless the user has moved it meanwhile.
void keepViewOn(QTextDocument *document, QScrollBar *bar, int topPosition, qreal offset)
{
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const QTextBlock block = document->findBlock(topPosition);
    if (!block.isValid())
        return;
    const int wanted = qRound(layout->blockBoundingRect(block).top() + offset);
    layout->hitTest(QPointF(0, wanted + 3 * std::max(bar->pageStep(), 1)), Qt::FuzzyHit); // lays out below
    auto *guard = new QObject(bar);
    auto restore = [bar, wanted, guard] {
        if (bar->maximum() < wanted)
            return;
        bar->setValue(wanted);
        guard->deleteLater();
    };
    QObject::connect(bar, &QScrollBar::rangeChanged, guard, restore);
    QObject::connect(bar, &QScrollBar::actionTriggered, guard, [guard] { guard->deleteLater(); });
    QTimer::singleShot(5000, guard, [guard] { guard->deleteLater(); });
    restore();
}

} // namespace

int lazylayout::defaultDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

bool lazylayout::measuresOnThreads() { return measureOnThreads; }

bool LazyDocumentLayout::canLayOut(const QTextDocument *document)
{
    const QList<QTextFrame *> frames = document->rootFrame()->childFrames();
    if (!std::all_of(frames.begin(), frames.end(),
                     [](QTextFrame *frame) { return isPlainTable(qobject_cast<QTextTable *>(frame)); }))
        return false;
    const QList<QTextFormat> formats = document->allFormats();
    return std::none_of(formats.begin(), formats.end(), [](const QTextFormat &f) { return f.isListFormat(); });
}

// A table is checked once its construction has ended: while Qt inserts
// one it is briefly in no state to judge (its widths not yet set).
void LazyDocumentLayout::handBackUnlessPlain() const
{
    if (frameCheckPending_ || handingBack_)
        return;
    frameCheckPending_ = true;
    QPointer<const LazyDocumentLayout> self(this);
    QMetaObject::invokeMethod(
        document(),
        [self] {
            if (!self)
                return;
            self->frameCheckPending_ = false;
            if (!canLayOut(self->document())) {
                self->handBackNow();
            } else if (!self->tablesMatchFrames()) {
                self->needsReset_ = true; // found at the next look
                emit const_cast<LazyDocumentLayout *>(self.data())->update(QRectF());
            }
        },
        Qt::QueuedConnection);
}

void LazyDocumentLayout::handBackToQt() const
{
    if (handingBack_)
        return;
    handingBack_ = true;
    QPointer<const LazyDocumentLayout> self(this);
    QMetaObject::invokeMethod(
        document(), [self] { if (self) self->handBackNow(); }, Qt::QueuedConnection);
}

void LazyDocumentLayout::handBackNow() const
{
    handingBack_ = true;
    QTextDocument *doc = document();
    if (!doc || doc->documentLayout() != this)
        return;
    QPointer<QScrollBar> bar(anchor_);
    // The text at the view's top, to be found again in Qt's layout.
    int topPosition = -1;
    qreal offset = 0;
    if (bar) {
        topPosition = hitTest(QPointF(0, bar->value()), Qt::FuzzyHit);
        offset = bar->value() - blockBoundingRect(doc->findBlock(topPosition)).top();
    }
    doc->setDocumentLayout(nullptr); // the document makes Qt's own layout; this one is gone
    if (bar && topPosition >= 0)
        keepViewOn(doc, bar, topPosition, offset);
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

void prepareLazyLayout(QTextDocument *document, int width)
{
    if (width <= 0)
        return;
    // A null page first, as a view taking the document would have it: a
    // document's own page (none) would send the layout back to Qt's.
    document->setPageSize(QSizeF(0, 0));
    useLazyLayout(document, nullptr);
    if (qobject_cast<LazyDocumentLayout *>(document->documentLayout()))
        document->setPageSize(QSizeF(width, -1)); // as a view of that width sets it
}
