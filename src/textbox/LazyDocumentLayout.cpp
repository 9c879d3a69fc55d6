#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <limits>

using lazylayout::fixed;
using lazylayout::real;

namespace {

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
    measureApart_ = lazylayout::measuresOnThreads() && QThread::idealThreadCount() >= 4;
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

void LazyDocumentLayout::setAnchor(QScrollBar *verticalBar) { anchor_ = verticalBar; }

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
    if (movedFrom_ != INT64_MAX) {
        const qreal from = real(movedFrom_);
        movedFrom_ = INT64_MAX;
        emit update(QRectF(0, from, qreal(INT_MAX), qreal(INT_MAX)));
    }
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
