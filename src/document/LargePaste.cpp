#include "LargePaste.h"

#include "BusyCursor.h"
#include "DocumentSnapshot.h"
#include "LazyDocumentLayout.h"
#include "OpenUndo.h"
#include "RecoveryScheduler.h"
#include "RichTextBox.h"
#include "Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>
#include <QTimer>

#include <new>

namespace {

// The pasted bytes as a device whose reads fail once `stop` is set, so a
// window closed mid-paste ends the reading within a chunk.
class StoppableBuffer : public QBuffer
{
public:
    StoppableBuffer(QByteArray bytes, const std::atomic<bool> &stop) : stop_(stop)
    {
        setData(std::move(bytes));
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        return stop_.load(std::memory_order_relaxed) ? -1 : QBuffer::readData(data, maxSize);
    }

private:
    const std::atomic<bool> &stop_;
};

} // namespace

// What the worker hands back: the new document (already moved to the
// user-interface thread) and the caret after the pasted text.
struct LargePaste::Built
{
    std::unique_ptr<DocumentSnapshot> snapshot;
    QString rtf;
    QTextCharFormat base;
    int anchor = 0;
    int position = 0;
    // The settings of the box's document that a snapshot does not hold.
    QTextOption textOption;
    qreal margin = 0;
    qreal indentWidth = 0;
    bool designMetrics = false;
    bool undoRedo = true;
    QThread *home = nullptr;

    std::unique_ptr<QTextDocument> document;
    int caret = 0;
};

LargePaste::LargePaste(RichTextBox &box) : QObject(&box), box_(box)
{
    OpenUndo::attach(box);
    box.setPasteHandler([this](const QString &rtf) { return take(rtf); });
    slices_ = new QTimer(this);
    slices_->setInterval(0); // a slice between events
    connect(slices_, &QTimer::timeout, this, &LargePaste::readSlice);
}

LargePaste::~LargePaste()
{
    if (worker_) {
        stop_->store(true);
        worker_->wait();
        delete worker_;
    }
}

LargePaste *LargePaste::attach(RichTextBox &box)
{
    if (LargePaste *existing = of(box))
        return existing;
    return new LargePaste(box);
}

LargePaste *LargePaste::of(const RichTextBox &box)
{
    return box.findChild<LargePaste *>(QString(), Qt::FindDirectChildrenOnly);
}

bool LargePaste::take(const QString &rtf)
{
    if (busy_ || rtf.size() < kLargeRtf || rtf::rtfStart(rtf) < 0 || !OpenUndo::of(box_))
        return false;
    busy_ = true;
    changed_ = false;
    rtf_ = rtf;
    base_ = box_.baseCharFormat();
    const QTextCursor caret = box_.textCursor();
    anchor_ = caret.anchor();
    position_ = caret.position();
    source_ = box_.document();
    edits_ = connect(source_.data(), &QTextDocument::contentsChange, this, [this](int from, int removed, int added) {
        // A new layout (the lazy one handing a table back to Qt's) reports
        // the whole document as added; an edit always leaves the last
        // paragraph's end standing, so it never does.
        if (!(from == 0 && removed == 0 && added == source_->characterCount()))
            changed_ = true;
    });
    busyCursor_ = std::make_unique<BusyCursor>();
    box_.setReadOnly(true); // nothing may change the document the worker is building from
    reader_ = std::make_unique<SnapshotReader>(source_.data());
    slices_->start();
    return true;
}

void LargePaste::readSlice()
{
    if (!source_ || box_.document() != source_) {
        slices_->stop();
        dropPaste();
        return;
    }
    if (changed_) {
        slices_->stop();
        pasteTheUsualWay();
        return;
    }
    if (!reader_->step(RecoveryScheduler::kReadSliceNs))
        return;
    slices_->stop();
    startWorker();
}

void LargePaste::startWorker()
{
    auto work = std::make_shared<Built>();
    work->snapshot = reader_->take();
    reader_.reset();
    work->rtf = std::move(rtf_);
    rtf_.clear();
    work->base = base_;
    work->anchor = anchor_;
    work->position = position_;
    work->textOption = source_->defaultTextOption();
    work->margin = source_->documentMargin();
    work->indentWidth = source_->indentWidth();
    work->designMetrics = source_->useDesignMetrics();
    work->undoRedo = source_->isUndoRedoEnabled();
    work->home = thread();
    built_ = work;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    const std::shared_ptr<std::atomic<bool>> stop = stop_;

    worker_ = QThread::create([work, stop] {
        auto document = std::make_unique<QTextDocument>();
        document->setDefaultTextOption(work->textOption);
        document->setDocumentMargin(work->margin);
        document->setIndentWidth(work->indentWidth);
        document->setUseDesignMetrics(work->designMetrics);
        try {
            if (!rebuildDocument(*work->snapshot, *document, stop.get()))
                return;
            work->snapshot.reset(); // its memory goes before the pasted text's comes
            QTextCursor cursor(document.get());
            cursor.setPosition(qBound(0, work->anchor, document->characterCount() - 1));
            cursor.setPosition(qBound(0, work->position, document->characterCount() - 1), QTextCursor::KeepAnchor);
            const qsizetype start = rtf::rtfStart(work->rtf);
            StoppableBuffer pasted(rtf::toRtfBytes(QStringView(work->rtf).mid(start)), *stop);
            pasted.open(QIODevice::ReadOnly);
            rtf::insertRtf(cursor, pasted, work->base);
            work->caret = cursor.position();
        } catch (const std::bad_alloc &) {
            return; // pasted the usual way, which says so as it always did
        }
        if (stop->load())
            return;
        document->setUndoRedoEnabled(work->undoRedo); // its history starts after the paste
        document->setModified(true);
        document->moveToThread(work->home);
        work->document = std::move(document);
    });
    connect(worker_, &QThread::finished, this, &LargePaste::workerDone);
    worker_->start();
}

void LargePaste::workerDone()
{
    worker_->wait();
    delete worker_;
    worker_ = nullptr;
    const std::shared_ptr<Built> work = std::move(built_);
    if (!source_ || box_.document() != source_) {
        dropPaste();
        return;
    }
    if (!work->document || changed_) {
        rtf_ = std::move(work->rtf);
        pasteTheUsualWay();
        return;
    }
    swapIn(std::move(work->document), work->caret);
}

void LargePaste::swapIn(std::unique_ptr<QTextDocument> built, int caret)
{
    QTextDocument *current = box_.document();
    disconnect(edits_);
    built->setParent(current->parent()); // owned as the box's own document is
    // A null page until the box takes it, as a load does: the box gives it
    // its page and lays out only what it shows.
    built->setPageSize(QSizeF(0, 0));
    built->documentLayout()->setPaintDevice(current->documentLayout()->paintDevice());
    // Undo brings back the caret the paste was made at, not one the user
    // clicked to meanwhile.
    QTextCursor before(current);
    before.setPosition(qBound(0, anchor_, current->characterCount() - 1));
    before.setPosition(qBound(0, position_, current->characterCount() - 1), QTextCursor::KeepAnchor);
    box_.setTextCursor(before);
    OpenUndo *undo = OpenUndo::of(box_);
    undo->keepReplaced();
    useLazyLayout(built.get(), &box_);
    QTextDocument *document = built.release();
    box_.setReadOnly(false);
    box_.setDocument(document);
    document->setModified(true);
    QTextCursor cursor(document);
    cursor.setPosition(qBound(0, caret, document->characterCount() - 1));
    box_.setTextCursor(cursor);
    box_.ensureCursorVisible();
    undo->pasted();
    emit box_.textChanged(); // for those that follow the box's changes, recovery copies among them
    end();
}

void LargePaste::pasteTheUsualWay()
{
    disconnect(edits_);
    reader_.reset();
    box_.setReadOnly(false);
    if (!rtf_.isEmpty()) {
        const QString rtf = std::move(rtf_);
        QTextDocument *doc = box_.document();
        const QSizeF pageSize = doc->pageSize();
        doc->setPageSize(QSizeF(0, 0));
        box_.setSelRTF(rtf);
        doc->setPageSize(pageSize);
        box_.ensureCursorVisible();
    }
    end();
}

// Another document took the box's place (a file was opened into it): the
// paste would have gone before, into the document now replaced.
void LargePaste::dropPaste()
{
    disconnect(edits_);
    reader_.reset();
    box_.setReadOnly(false);
    end();
}

void LargePaste::end()
{
    rtf_.clear();
    source_.clear();
    busyCursor_.reset();
    busy_ = false;
    emit finished();
}
