/*
 * Serves the word count from the last finished count and arranges a new one when the document or
 * its change number differs. A small document is counted before words() returns; a larger one
 * waits for the settle timer and is then counted in slices, each begun by a zero-length timer.
 * changes_ serves as the version: a slice that finds it moved on drops the count unfinished.
 */
#include "WordCount.h"

#include "MalayalamText.h"
#include "RichTextBox.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimerEvent>

namespace {
constexpr int kSettleMs = 400;
constexpr qint64 kSliceNs = 4 * 1000 * 1000;
} // namespace

qsizetype countWords(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (QChar c : text) {
        const bool glyph = unicode::isGlyphCode(c.unicode());
        if (glyph && !inWord)
            ++words;
        inWord = glyph;
    }
    return words;
}

WordCount::WordCount(RichTextBox &box) : QObject(&box), box_(box) {}

WordCount *WordCount::attach(RichTextBox &box)
{
    if (WordCount *existing = of(box))
        return existing;
    return new WordCount(box);
}

WordCount *WordCount::of(const RichTextBox &box)
{
    return box.findChild<WordCount *>(QString(), Qt::FindDirectChildrenOnly);
}

int WordCount::changesNow()
{
    QTextDocument *document = box_.document();
    if (watched_ != document) {
        // A load, a large paste or an undone open swapped the document.
        disconnect(edits_);
        watched_ = document;
        edits_ = connect(document, &QTextDocument::contentsChange, this, [this] { ++changes_; });
        // The number goes on rising across documents, so a count of the previous document cannot
        // pass for one of the new.
        ++changes_;
    }
    return changes_;
}

bool WordCount::isCurrent() const
{
    return countedDocument_ == box_.document() && watched_ == box_.document() && countedRevision_ == changes_;
}

qsizetype WordCount::words()
{
    if (isCurrent())
        return words_;
    QTextDocument *document = box_.document();
    const int changes = changesNow();
    if (isCurrent())
        return words_;
    const bool sameTarget = document_ == document && revision_ == changes;
    if (sameTarget && (settle_.isActive() || slices_.isActive()))
        return words_; // already on its way
    document_ = document;
    revision_ = changes;
    slices_.stop();
    if (document->characterCount() <= kCountAtOnce) {
        start();
        while (slices_.isActive())
            countSlice();
    } else {
        // Starting a running QBasicTimer restarts it, so asking again after another edit puts the
        // count off by a further 400 ms.
        settle_.start(kSettleMs, this);
    }
    return words_;
}

void WordCount::start()
{
    settle_.stop();
    nextBlock_ = 0;
    sofar_ = 0;
    slices_.start(0, this);
}

void WordCount::countSlice()
{
    if (!document_ || document_ != box_.document() || changesNow() != revision_) {
        slices_.stop(); // changed meanwhile: the next question starts again
        return;
    }
    QElapsedTimer clock;
    clock.start();
    QTextBlock block = document_->findBlockByNumber(nextBlock_);
    while (block.isValid()) {
        sofar_ += countWords(block.text());
        block = block.next();
        ++nextBlock_;
        // The clock is read only every 64 blocks. nextBlock_ has already moved on, so the next
        // slice resumes there, and past the last block it finds no valid block and finishes.
        if ((nextBlock_ & 63) == 0 && clock.nsecsElapsed() > kSliceNs)
            return;
    }
    slices_.stop();
    words_ = sofar_;
    countedDocument_ = document_;
    countedRevision_ = revision_;
    // Emitted after the results are stored, so a slot that calls words() gets the new count.
    emit counted(words_);
}

void WordCount::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == settle_.timerId()) {
        if (document_ && document_ == box_.document() && changesNow() == revision_)
            start();
        else
            settle_.stop();
    } else if (event->timerId() == slices_.timerId()) {
        countSlice();
    } else {
        QObject::timerEvent(event);
    }
}
