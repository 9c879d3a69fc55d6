#include "RtfReader.h"
#include "RtfReaderState.h"

#include <QIODevice>

#include <exception>
#include <system_error>
#include <thread>

// The reader's loop over the tokens and its dispatch: group by group, each
// control word goes to the destination the group is in.

namespace rtf::reading {

void Reader::run()
{
    for (Token token = tokens_.next(); token.type != Token::End; token = tokens_.next()) {
        const bool wasIgnorable = ignorable_;
        ignorable_ = false;
        if (capture_.active() && keepToken(token))
            continue;
        if (tablesFrom_ > 0)
            appendToken(tablesRtf_, token);
        switch (token.type) {
        case Token::GroupStart:
            releaseHeldText();
            documentOpened_ = true;
            pushGroup();
            break;
        case Token::GroupEnd:
            popGroup();
            break;
        case Token::Text:
            if (outsideDocument()) {
                if (documentOpened_) // before the document's group: a byte-order mark, blanks
                    heldText_ += token.text;
                break;
            }
            if (wasIgnorable)
                skipGroup();
            switch (destination()) {
            case Destination::Text:
                addBytes(token.text);
                takeGlyphText();
                break;
            case Destination::FontTable: fontTableBytes(token.text); break;
            case Destination::ColorTable: colorTableBytes(token.text); break;
            case Destination::Picture: pictureHex(token.text); break;
            default: break;
            }
            break;
        case Token::HexByte: {
            const char byte = char(token.byte);
            if (outsideDocument()) {
                if (documentOpened_)
                    heldText_ += byte;
                break;
            }
            if (destination() == Destination::Text) {
                addBytes(QByteArrayView(&byte, 1));
                takeGlyphText();
            } else if (destination() == Destination::FontTable)
                fontTableBytes(QByteArrayView(&byte, 1));
            break;
        }
        case Token::ControlWord:
        case Token::ControlSymbol: {
            releaseHeldText();
            const QByteArrayView name = token.type == Token::ControlWord
                ? token.text
                : QByteArrayView(&token.symbol, 1);
            const ControlWord *word = findControlWord(name);
            if (wasIgnorable && (!word || word->kind != Kind::Destination)) {
                skipGroup();
                break;
            }
            if (word)
                control(*word, token);
            break;
        }
        case Token::End:
            break;
        }
    }
    finish();
}

void Reader::skipGroup()
{
    if (overflowDepth_ == 0)
        state().destination = Destination::Skip;
    else if (overflowSkipFrom_ == 0)
        overflowSkipFrom_ = overflowDepth_;
}

void Reader::releaseHeldText()
{
    if (heldText_.isEmpty())
        return;
    if (destination() == Destination::Text)
        addBytes(heldText_);
    heldText_.clear();
}

void Reader::pushGroup()
{
    fallbackLeft_ = 0;
    if (int(stack_.size()) >= kMaxGroupDepth) {
        ++overflowDepth_;
        return;
    }
    stack_.push_back(stack_.back());
}

void Reader::popGroup()
{
    fallbackLeft_ = 0;
    if (overflowDepth_ > 0) {
        if (overflowDepth_ == overflowSkipFrom_)
            overflowSkipFrom_ = 0;
        --overflowDepth_;
        return;
    }
    if (stack_.size() <= 1)
        return; // an extra closing brace
    const Destination leaving = stack_.back().destination;
    const bool leavingNumberText = stack_.back().numberText;
    stack_.pop_back();
    if (stack_.size() < tablesFrom_)
        tablesFrom_ = 0;
    if (leaving == Destination::FontTable)
        fontTableClosed();
    else if (leaving == Destination::Picture && stack_.back().destination != Destination::Picture)
        finishPicture();
    else if (leaving == Destination::Pn && stack_.back().destination != Destination::Pn)
        pnClosed();
    if (leavingNumberText && !stack_.back().numberText)
        numberTextClosed();
}

void Reader::control(const ControlWord &word, const Token &token)
{
    if (word.action == Action::Binary) {
        // Binary data belongs to pictures and objects, never to text.
        if (token.hasParameter && destination() == Destination::Picture)
            tokens_.takeBytes(token.parameter, picture_.bytes, kMaxPictureBytes);
        else if (token.hasParameter)
            tokens_.skipBytes(token.parameter);
        if (destination() == Destination::Text)
            skipFallback();
        return;
    }
    if (word.action == Action::Ignorable) {
        ignorable_ = true;
        return;
    }
    if (destination() == Destination::Skip)
        return;
    if (overflowDepth_ > 0 && word.kind != Kind::Symbol && word.action != Action::Unicode) {
        // Groups past the depth bound share their parent's state: they
        // change nothing, but a destination without text is still skipped.
        if (word.kind == Kind::Destination
            && (word.action == Action::Skip || word.action == Action::Picture || word.action == Action::Kept))
            skipGroup();
        return;
    }
    if (word.action == Action::Kept && destination() != Destination::Text) {
        skipGroup(); // a note in a font table, a header in a picture
        return;
    }
    switch (destination()) {
    case Destination::Text: textControl(word, token); break;
    case Destination::FontTable: fontTableControl(word, token); break;
    case Destination::ColorTable: colorTableControl(word, token); break;
    case Destination::Picture: pictureControl(word, token); break;
    case Destination::PicturesOnly:
        if (word.kind == Kind::Destination && (word.action == Action::Picture || word.action == Action::Skip))
            enterDestination(word);
        break;
    case Destination::Lists: listTableControl(word, token); break;
    case Destination::Pn: pnControl(word, token); break;
    case Destination::UnicodePair:
        if (word.action == Action::UnicodePart)
            state().destination = Destination::Text;
        break;
    case Destination::Skip: break;
    }
}

void Reader::enterDestination(const ControlWord &word)
{
    switch (word.action) {
    case Action::FontTable: enterFontTable(); break;
    case Action::Picture: enterPicture(); break;
    case Action::ColorTable: enterColorTable(); break;
    case Action::Kept: beginKept(word.character); break;
    case Action::Skip: skipGroup(); break;
    case Action::UnicodePair: state().destination = Destination::UnicodePair; break;
    case Action::PicturesOnly: state().destination = Destination::PicturesOnly; break;
    case Action::ListTable: enterListTable(); break;
    case Action::ListNumbering: enterPn(); break;
    case Action::ListText: enterListText(word); break;
    case Action::TableProperties: state().nestedTableProperties = true; break;
    default: break; // \fldrslt, \listtext and the like: document text as before
    }
}

} // namespace rtf::reading

namespace rtf {

using namespace reading;

namespace {

// Batches waiting at most for the applying thread: bounds the memory.
constexpr size_t kQueuedBatches = 8;

// Auto reads large inputs on two threads, small ones on this one.
ReadMode chosenMode(ReadMode mode, qint64 size)
{
    if (mode != ReadMode::Auto)
        return mode;
    return size >= kTwoThreadsFrom ? ReadMode::TwoThreads : ReadMode::OneThread;
}

// What is left to read of a device; 0 for a pipe, whose size is unknown.
qint64 sizeLeft(const QIODevice &device) { return device.isSequential() ? 0 : device.size() - device.pos(); }

// Runs `reader` on a second thread while `take` hands its batches on, on
// this one. False when no thread is to be had: nothing was read. What either
// thread throws (out of memory, a sink that stops the read) is rethrown here
// once both have ended; the reader is stopped at its next hand-over and what
// it had queued dropped, so it can be joined.
template <typename Take>
bool runOnTwoThreads(Reader &reader, EditQueue &queue, Take take)
{
    std::thread worker;
    std::exception_ptr readFailure, takeFailure;
    try {
        worker = std::thread([&] {
            try {
                reader.run();
            } catch (...) {
                readFailure = std::current_exception();
            }
            queue.close();
        });
    } catch (const std::system_error &) {
        return false;
    }
    EditBatch batch;
    try {
        while (queue.next(batch))
            take(batch);
    } catch (...) {
        takeFailure = std::current_exception();
        queue.abandon(); // whatever stopped the taking, the rest of the file is not wanted
        for (EditBatch dropped; queue.next(dropped); dropped = EditBatch()) {}
    }
    worker.join();
    if (readFailure || takeFailure)
        std::rethrow_exception(takeFailure ? takeFailure : readFailure);
    return true;
}

// The reading thread tokenizes and decodes while this one builds the
// document: the document's insertion is most of the time of a large file.
// False when no thread is to be had.
bool readOnTwoThreads(EditApplier &applier, const QTextCursor &cursor, Tokenizer &tokens,
                      const QTextCharFormat &baseFormat, PageSetup &page)
{
    EditQueue queue(kQueuedBatches);
    Reader reader(queue, cursor, tokens, baseFormat);
    if (!runOnTwoThreads(reader, queue, [&](EditBatch &batch) { applier.take(batch); }))
        return false;
    page = reader.pageSetup();
    return true;
}

void read(QTextCursor &cursor, Tokenizer &tokens, qint64 size, const QTextCharFormat &baseFormat, ReadMode mode)
{
    // The page is the document's: only a document read whole takes it.
    const bool wholeDocument = cursor.document()->isEmpty();
    PageSetup page;
    EditApplier applier(cursor);
    if (chosenMode(mode, size) != ReadMode::TwoThreads || !readOnTwoThreads(applier, cursor, tokens, baseFormat, page)) {
        Reader reader(applier, cursor, tokens, baseFormat);
        reader.run();
        page = reader.pageSetup();
    }
    applier.finish();
    if (wholeDocument && page.statesAny())
        setPageSetup(*cursor.document(), page);
}

} // namespace


void readRtf(QTextCursor &cursor, QByteArrayView data, const QTextCharFormat &baseFormat, ReadMode mode)
{
    Tokenizer tokens(data);
    read(cursor, tokens, data.size(), baseFormat, mode);
}

void readRtf(QTextCursor &cursor, QIODevice &device, const QTextCharFormat &baseFormat, ReadMode mode,
             const StreamWindow &window)
{
    Tokenizer tokens(device, window.lowWater, window.chunk);
    read(cursor, tokens, sizeLeft(device), baseFormat, mode);
}

PageSetup readRtfEdits(QIODevice &device, EditSink &sink, const QTextCursor &cursor, const QTextCharFormat &baseFormat,
                       ReadMode mode, const StreamWindow &window)
{
    Tokenizer tokens(device, window.lowWater, window.chunk);
    if (chosenMode(mode, sizeLeft(device)) == ReadMode::TwoThreads) {
        EditQueue queue(kQueuedBatches);
        Reader reader(queue, cursor, tokens, baseFormat);
        if (runOnTwoThreads(reader, queue, [&](EditBatch &batch) { sink.take(batch); }))
            return reader.pageSetup();
    }
    Reader reader(sink, cursor, tokens, baseFormat);
    reader.run();
    return reader.pageSetup();
}

void readRtfText(QIODevice &device, EditSink &sink, bool baseIsGlyphFont, ReadMode mode,
                 const StreamWindow &window)
{
    Tokenizer tokens(device, window.lowWater, window.chunk);
    if (chosenMode(mode, sizeLeft(device)) == ReadMode::TwoThreads) {
        // The reading thread reads and decodes; the sink's work (the text's
        // encoding and writing) overlaps with it on the calling one.
        EditQueue queue(kQueuedBatches);
        Reader reader(queue, tokens, baseIsGlyphFont);
        if (runOnTwoThreads(reader, queue, [&](EditBatch &batch) { sink.take(batch); }))
            return;
    }
    Reader(sink, tokens, baseIsGlyphFont).run();
}

} // namespace rtf
