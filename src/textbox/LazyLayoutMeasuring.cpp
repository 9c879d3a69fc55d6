#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QElapsedTimer>
#include <QPaintDevice>
#include <QTextDocument>
#include <QThread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <memory>

namespace {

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

// Whether a block can be measured apart from its document, on another
// thread: not when a picture in it is sized by the document, nor when its
// height rests on the paragraph mark's own format (an empty paragraph, a
// line break at its end).
bool measurableApart(const QTextBlock &block, QList<QTextLayout::FormatRange> *ranges)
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

} // namespace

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
    const bool threads = measureApart_ && (!paintDevice() || paintDevice()->logicalDpiY() == lazylayout::defaultDpi());
    while (index < n && block.isValid() && inFlight_ < maxInFlight && clock.nsecsElapsed() < budgetNs) {
        auto jobs = std::make_shared<std::vector<MeasureJob>>();
        int characters = 0;
        while (index < n && block.isValid() && characters < 64 * 1024 && clock.nsecsElapsed() < budgetNs) {
            if (!exact_[size_t(index)]) {
                MeasureJob job;
                if (threads && tableAt(index) < 0 && measurableApart(block, &job.formats)) {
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
