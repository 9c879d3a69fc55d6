/*
 * Replays the reader's batched edits on a document, directly or handed over from a second thread.
 * EditApplier does the insertion; EditQueue passes filled batches one way and emptied ones back
 * for reuse. One mutex guards the queue's state, and one condition serves both the waiting
 * producer and the waiting consumer.
 */
#include "RtfEdits.h"

#include "Alignment.h"

#include <QTextCursor>

#include <utility>

namespace rtf {

EditApplier::EditApplier(QTextCursor &cursor)
    : cursor_(cursor), hostBlockFormat_(cursor.blockFormat())
{
}

void EditApplier::take(EditBatch &batch)
{
    for (const Edit &edit : batch.edits) {
        switch (edit.kind) {
        case Edit::DefineFormat:
            // Here `value` is the slot and `from` the index in this batch. Slots outlive the
            // batch, so later ones can use them, and a reused number overwrites its slot.
            if (size_t(edit.value) >= formats_.size())
                formats_.resize(size_t(edit.value) + 1);
            formats_[size_t(edit.value)] = std::move(batch.formats[size_t(edit.from)]);
            break;
        case Edit::Text:
            // A view of the batch's text: the document copies it, so no
            // string is made per run.
            cursor_.insertText(QString::fromRawData(batch.text.constData() + edit.from, edit.length),
                               formats_[size_t(edit.value)]);
            break;
        case Edit::Align: {
            QTextBlockFormat block = cursor_.blockFormat();
            block.setAlignment(qtAlignment(edit.value));
            cursor_.setBlockFormat(block);
            break;
        }
        case Edit::HostFormat:
            cursor_.setBlockFormat(hostBlockFormat_);
            break;
        }
    }
    batch.clear();
}

void EditQueue::take(EditBatch &batch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Holds the reader back while the queue is full, which bounds the memory used.
    changed_.wait(lock, [this] { return queued_.size() < maxQueued_; });
    queued_.push_back(std::move(batch));
    if (!spare_.empty()) {
        batch = std::move(spare_.back()); // its buffers are already grown
        spare_.pop_back();
    } else {
        batch = EditBatch();
    }
    changed_.notify_all();
}

void EditQueue::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

bool EditQueue::next(EditBatch &batch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The first call brings a fresh batch without buffers, so nothing is recycled.
    if (batch.text.capacity() > 0) { // an applied batch: its buffers serve again
        batch.clear();
        spare_.push_back(std::move(batch));
    }
    // Closing discards nothing: batches still queued are delivered before false is returned.
    changed_.wait(lock, [this] { return !queued_.empty() || closed_; });
    if (queued_.empty())
        return false;
    batch = std::move(queued_.front());
    queued_.pop_front();
    changed_.notify_all();
    return true;
}

} // namespace rtf
