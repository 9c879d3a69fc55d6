#include "RtfReader.h"

#include "Alignment.h"

#include "RtfCodepages.h"
#include "RtfControlWords.h"
#include "RtfEdits.h"
#include "RtfTables.h"
#include "RtfTokenizer.h"

#include <QHash>
#include <QIODevice>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <system_error>
#include <thread>
#include <vector>

namespace rtf {

namespace {

// Deeper groups than any writer produces are counted but share their
// parent's state, so the stack stays small whatever the input.
constexpr int kMaxGroupDepth = 1000;
constexpr int kMaxUnicodeSkip = 255;
constexpr int kMaxHalfPoints = 3276;
// Text gathered before a batch of edits is handed on: large enough that the
// hand-over costs nothing, small enough to stay in the cache.
constexpr qsizetype kBatchChars = 32 * 1024;

enum class Destination { Text, Skip, FontTable, ColorTable, UnicodePair };

// Paragraph alignment as the box numbers it: left, right, centred, justified.
enum Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

struct CharState
{
    int font = -1;      // -1: none given, the base format's family
    int halfPoints = 0; // 0: none given, the base format's size
    int color = 0;      // 0: automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && bold == o.bold
            && italic == o.italic && underline == o.underline;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

size_t qHash(const CharState &c, size_t seed = 0)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.color, c.bold, c.italic, c.underline);
}

struct GroupState
{
    CharState chars;
    Alignment alignment = Left;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

class Reader
{
public:
    // The cursor is only looked at here; the edits go to `sink`.
    Reader(EditSink &sink, const QTextCursor &cursor, Tokenizer &tokens, const QTextCharFormat &base)
        : sink_(sink), tokens_(tokens), base_(base), atDocumentEnd_(cursor.atEnd())
    {
        stack_.emplace_back();
        blockAlignment_ = Alignment(alignmentCode(cursor.blockFormat().alignment()));
    }

    void run();

private:
    GroupState &state() { return stack_.back(); }
    Destination destination() const
    {
        return overflowSkipFrom_ > 0 ? Destination::Skip : stack_.back().destination;
    }
    void skipGroup();
    // Outside every group means after a closing brace of the document. Text
    // there is held back: when more groups or control words follow, the brace
    // came too early and the text is content; when only text follows up to
    // the end, it is trailing junk and dropped.
    bool outsideDocument() const { return stack_.size() == 1 && overflowDepth_ == 0; }
    void releaseHeldText();

    void pushGroup();
    void popGroup();
    void control(const ControlWord &word, const Token &token);
    void textControl(const ControlWord &word, const Token &token);
    bool isTableValue(const ControlWord &word, const Token &token);
    void fontTableControl(const ControlWord &word, const Token &token);
    void colorTableControl(const ControlWord &word, const Token &token);
    void enterDestination(const ControlWord &word);

    // Document text
    void addBytes(QByteArrayView bytes);
    void appendBytes(QByteArrayView bytes);
    bool extendsStretch() const;
    void takeGlyphText();
    void addChar(char16_t ch);
    void addUnicode(int value);
    bool skipFallback();
    void paragraph();
    void beginOutput();
    void flushBytes();
    void flushRun();
    void applyAlignment(Alignment alignment);
    void finish();
    void addEdit(Edit::Kind kind, int value, qsizetype from = 0, qsizetype length = 0);
    int formatOf(const CharState &chars);
    QTextCharFormat makeFormat(const CharState &chars) const;

    void fontTableBytes(QByteArrayView bytes);

    EditSink &sink_;
    EditBatch batch_;
    Tokenizer &tokens_;
    const QTextCharFormat base_;
    ByteDecoder decoder_;

    std::vector<GroupState> stack_;
    int overflowDepth_ = 0;
    int overflowSkipFrom_ = 0; // the overflow depth of a skipped group past the bound; 0: none
    QByteArray heldText_;
    bool ignorable_ = false; // \* seen: the next control word names a destination
    int fallbackLeft_ = 0;   // characters still to skip after \uN

    FontTable fonts_{decoder_};
    ColorTable colors_;
    bool codepageGiven_ = false; // \ansicpg seen: \mac, \pc and \pca give way

    // The run being collected: text of one format at the end of the
    // batch's text, from runStart_, not yet an edit.
    CharState runChars_;
    QString &runText_ = batch_.text;
    qsizetype runStart_ = 0;
    bool runEmpty() const { return runText_.size() == runStart_; }
    // Bytes since the last character that was not a byte: one stretch,
    // decoded with the code page of the font it began in. Bytes drawn as
    // glyphs go to the run's text at once; others wait to be decoded together.
    QByteArray runBytes_;
    int runCodepage_ = kDocumentCodepage;
    bool stretchOpen_ = false;

    // Numbers of the formats made for the character states met so far; the
    // tables they depend on clear them when they change. Numbers start again
    // from 0 when the bound is reached, so the applier's table stays bounded
    // too: a number is always defined again before its next use.
    static constexpr int kMaxCachedFormats = 4096;
    QHash<CharState, int> formats_;
    int nextFormat_ = 0;

    bool pendingBreak_ = false; // a \par whose break waits for more content
    Alignment pendingAlignment_ = Left; // of the paragraph that \par ends
    const bool atDocumentEnd_; // the insertion is at the end of the document
    bool pendingCell_ = false;  // a \cell whose tab waits for the next cell
    bool breaksInserted_ = false;
    Alignment blockAlignment_ = Left; // of the paragraph being written
    bool anyOutput_ = false;
    Alignment textAlignment_ = Left;
};

void Reader::run()
{
    for (Token token = tokens_.next(); token.type != Token::End; token = tokens_.next()) {
        const bool wasIgnorable = ignorable_;
        ignorable_ = false;
        switch (token.type) {
        case Token::GroupStart:
            releaseHeldText();
            pushGroup();
            break;
        case Token::GroupEnd:
            popGroup();
            break;
        case Token::Text:
            if (outsideDocument()) {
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
            case Destination::ColorTable:
                formats_.clear();
                colors_.addBytes(token.text);
                break;
            default: break;
            }
            break;
        case Token::HexByte: {
            const char byte = char(token.byte);
            if (outsideDocument()) {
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
    stack_.pop_back();
    if (leaving == Destination::FontTable) {
        fonts_.endFont();
        formats_.clear();
    }
}

void Reader::control(const ControlWord &word, const Token &token)
{
    if (word.action == Action::Binary) {
        // Binary data belongs to pictures and objects, never to text.
        if (token.hasParameter)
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
        if (word.kind == Kind::Destination && word.action == Action::Skip)
            skipGroup();
        return;
    }
    switch (destination()) {
    case Destination::Text: textControl(word, token); break;
    case Destination::FontTable: fontTableControl(word, token); break;
    case Destination::ColorTable: colorTableControl(word, token); break;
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
    case Action::FontTable: state().destination = Destination::FontTable; break;
    case Action::ColorTable: state().destination = Destination::ColorTable; break;
    case Action::Skip: skipGroup(); break;
    case Action::UnicodePair: state().destination = Destination::UnicodePair; break;
    default: break; // \fldrslt, \listtext and the like: document text as before
    }
}

void Reader::textControl(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        enterDestination(word);
        return;
    }
    if (word.kind == Kind::Value && !token.hasParameter)
        return;
    const int p = token.parameter;
    const bool on = !token.hasParameter || p != 0;
    GroupState &s = state();
    switch (word.action) {
    case Action::Character:
        if (!skipFallback())
            addChar(word.character);
        break;
    case Action::Paragraph:
        if (!skipFallback())
            paragraph();
        break;
    case Action::Cell:
        if (!skipFallback()) {
            beginOutput();
            pendingCell_ = true;
        }
        break;
    case Action::Row:
        pendingCell_ = false;
        paragraph();
        break;
    case Action::Unicode: addUnicode(p); break;
    case Action::UnicodeSkip: s.unicodeSkip = qBound(0, p, kMaxUnicodeSkip); break;
    case Action::HexByte: skipFallback(); break;
    case Action::Plain: s.chars = CharState(); break;
    case Action::Font: s.chars.font = p; break;
    case Action::FontSize: s.chars.halfPoints = p > 0 ? qMin(p, kMaxHalfPoints) : 0; break;
    case Action::Bold: s.chars.bold = on; break;
    case Action::Italic: s.chars.italic = on; break;
    case Action::Underline: s.chars.underline = on; break;
    case Action::UnderlineNone: s.chars.underline = false; break;
    case Action::Color: s.chars.color = colors_.at(p).isValid() ? p : 0; break;
    case Action::ParagraphDefault: s.alignment = Left; break;
    case Action::AlignLeft: s.alignment = Left; break;
    case Action::AlignRight: s.alignment = Right; break;
    case Action::AlignCenter: s.alignment = Center; break;
    case Action::AlignJustify: s.alignment = Justify; break;
    case Action::DefaultFont: fonts_.setDefaultFont(p); break;
    case Action::AnsiCodepage:
        if (p > 0) {
            fonts_.setDocumentCodepage(p);
            codepageGiven_ = true;
        }
        break;
    case Action::MacCharset:
    case Action::PcCharset:
    case Action::PcaCharset:
        if (!codepageGiven_)
            fonts_.setDocumentCodepage(word.action == Action::MacCharset ? 10000
                                       : word.action == Action::PcCharset ? 437
                                                                          : 850);
        break;
    default: break;
    }
}

// ---- Font and colour tables ----------------------------------------------

// Inside the font and colour tables only words with a value matter; a
// nested destination (\panose, \*\falt, ...) is skipped whole.
bool Reader::isTableValue(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        if (word.action == Action::Skip)
            skipGroup();
        return false;
    }
    return token.hasParameter;
}

void Reader::fontTableControl(const ControlWord &word, const Token &token)
{
    if (!isTableValue(word, token))
        return;
    formats_.clear();
    switch (word.action) {
    case Action::Unicode:
        fonts_.addNameChar(char16_t(token.parameter & 0xFFFF));
        fallbackLeft_ = state().unicodeSkip;
        break;
    case Action::Font: fonts_.beginFont(token.parameter); break;
    case Action::FontCharset: fonts_.setCharset(token.parameter); break;
    case Action::FontCodepage: fonts_.setCodepage(token.parameter); break;
    default: break;
    }
}

void Reader::fontTableBytes(QByteArrayView bytes)
{
    formats_.clear();
    if (fallbackLeft_ > 0) {
        const qsizetype skipped = qMin<qsizetype>(fallbackLeft_, bytes.size());
        fallbackLeft_ -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    fonts_.addNameBytes(bytes);
}

void Reader::colorTableControl(const ControlWord &word, const Token &token)
{
    if (!isTableValue(word, token))
        return;
    formats_.clear();
    switch (word.action) {
    case Action::Red: colors_.setRed(token.parameter); break;
    case Action::Green: colors_.setGreen(token.parameter); break;
    case Action::Blue: colors_.setBlue(token.parameter); break;
    default: break;
    }
}

// ---- Document text -------------------------------------------------------

int Reader::formatOf(const CharState &chars)
{
    auto it = formats_.constFind(chars);
    if (it != formats_.constEnd())
        return *it;
    if (nextFormat_ >= kMaxCachedFormats) {
        formats_.clear();
        nextFormat_ = 0;
    }
    const int number = nextFormat_++;
    formats_.insert(chars, number);
    addEdit(Edit::DefineFormat, number, qsizetype(batch_.formats.size()));
    batch_.formats.push_back(makeFormat(chars));
    return number;
}

void Reader::addEdit(Edit::Kind kind, int value, qsizetype from, qsizetype length)
{
    batch_.edits.push_back(Edit{kind, value, from, length});
}

QTextCharFormat Reader::makeFormat(const CharState &chars) const
{
    QTextCharFormat format = base_;
    if (chars.font >= 0) {
        const QString family = fonts_.family(chars.font);
        if (!family.isEmpty())
            format.setFontFamilies({family});
    }
    if (chars.halfPoints > 0)
        format.setFontPointSize(chars.halfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    format.setFontUnderline(chars.underline);
    if (chars.color > 0)
        format.setForeground(colors_.at(chars.color));
    return format;
}

// Skips one character of the fallback text after \uN; true when skipped.
bool Reader::skipFallback()
{
    if (fallbackLeft_ <= 0)
        return false;
    --fallbackLeft_;
    return true;
}

// Emits what earlier breaks left waiting, and starts a run in the current format.
void Reader::beginOutput()
{
    if (state().chars != runChars_) {
        flushRun();
        runChars_ = state().chars;
    }
    if (pendingBreak_) {
        // Breaks go into the run's text: the new paragraph takes the format
        // of the one before, and the run's character format for its mark.
        pendingBreak_ = false;
        applyAlignment(pendingAlignment_);
        flushBytes();
        runText_ += QLatin1Char('\n');
        breaksInserted_ = true;
    }
    if (pendingCell_) {
        pendingCell_ = false;
        flushBytes();
        runText_ += QLatin1Char('\t');
    }
    textAlignment_ = state().alignment;
    anyOutput_ = true;
}

void Reader::addBytes(QByteArrayView bytes)
{
    if (extendsStretch()) { // the common case
        appendBytes(bytes);
        return;
    }
    if (fallbackLeft_ > 0) {
        const qsizetype skipped = qMin<qsizetype>(fallbackLeft_, bytes.size());
        fallbackLeft_ -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    if (bytes.isEmpty())
        return;
    beginOutput();
    appendBytes(bytes);
}

// Whether bytes now would just continue the stretch being collected.
bool Reader::extendsStretch() const
{
    return stretchOpen_ && fallbackLeft_ == 0 && !pendingBreak_ && !pendingCell_
        && stack_.back().chars == runChars_ && stack_.back().alignment == textAlignment_;
}

// Text bytes and hex bytes that follow in a glyph stretch change no state,
// so they are taken from the tokenizer in one go.
void Reader::takeGlyphText()
{
    if (runCodepage_ == kBytesAsGlyphs && overflowSkipFrom_ == 0 && extendsStretch())
        tokens_.appendBytesAsLatin1(runText_);
}

void Reader::appendBytes(QByteArrayView bytes)
{
    if (!stretchOpen_) {
        runCodepage_ = fonts_.codepageOf(runChars_.font);
        stretchOpen_ = true;
    }
    if (runCodepage_ != kBytesAsGlyphs)
        runBytes_.append(bytes.data(), bytes.size());
    else if (bytes.size() == 1) // a \'hh byte, the most common token of glyph text
        runText_ += QChar(uchar(bytes.front()));
    else
        runText_.append(QLatin1String(bytes.data(), bytes.size()));
}

void Reader::addChar(char16_t ch)
{
    beginOutput();
    flushBytes();
    runText_ += QChar(ch);
}

void Reader::addUnicode(int value)
{
    fallbackLeft_ = state().unicodeSkip;
    if (value < 0)
        value += 65536;
    if (value <= 0 || value > 0x10FFFF)
        return;
    if (value >= 0xF020 && value <= 0xF0FF && fonts_.codepageOf(state().chars.font) == kBytesAsGlyphs)
        value -= 0xF000; // a symbol font's private-use code stands for its byte
    beginOutput();
    flushBytes();
    if (value > 0xFFFF) {
        runText_ += QChar(QChar::highSurrogate(char32_t(value)));
        runText_ += QChar(QChar::lowSurrogate(char32_t(value)));
    } else {
        runText_ += QChar(char16_t(value));
    }
}

void Reader::paragraph()
{
    pendingCell_ = false;
    if (pendingBreak_)
        beginOutput(); // the previous paragraph was empty
    pendingAlignment_ = state().alignment;
    pendingBreak_ = true;
}

void Reader::applyAlignment(Alignment alignment)
{
    if (alignment == blockAlignment_)
        return;
    flushRun();
    addEdit(Edit::Align, int(alignment));
    blockAlignment_ = alignment;
}

void Reader::flushBytes()
{
    stretchOpen_ = false;
    if (runBytes_.isEmpty())
        return;
    decoder_.decode(runBytes_, runCodepage_, runText_);
    runBytes_.resize(0); // keeps the buffer for the next stretch
}

void Reader::flushRun()
{
    flushBytes();
    if (runEmpty())
        return;
    const int format = formatOf(runChars_);
    addEdit(Edit::Text, format, runStart_, runText_.size() - runStart_);
    runStart_ = runText_.size();
    if (runStart_ >= kBatchChars) {
        sink_.take(batch_);
        runStart_ = 0;
    }
}

// The last \par ends the last paragraph and adds no empty one after it.
// At the end of the document it is the document's last paragraph mark and
// gives the last paragraph its format. Inside a document the last paragraph
// read joins the rest of the paragraph the insertion began in, which keeps
// that paragraph's format.
void Reader::finish()
{
    flushRun();
    if (atDocumentEnd_) {
        if (pendingBreak_)
            applyAlignment(pendingAlignment_);
        else if (anyOutput_ && (breaksInserted_ || textAlignment_ != Left))
            applyAlignment(textAlignment_);
    } else if (breaksInserted_) {
        addEdit(Edit::HostFormat, 0);
    }
    if (!batch_.isEmpty())
        sink_.take(batch_);
}

// Reading and decoding on a second thread overlap with the insertion, which
// is most of the time of a large file. False when no thread is to be had.
bool readOnTwoThreads(EditApplier &applier, const QTextCursor &cursor, Tokenizer &tokens,
                      const QTextCharFormat &baseFormat)
{
    EditQueue queue(8); // batches waiting at most: bounds the memory
    Reader reader(queue, cursor, tokens, baseFormat);
    std::thread worker;
    try {
        worker = std::thread([&] {
            reader.run();
            queue.close();
        });
    } catch (const std::system_error &) {
        return false;
    }
    EditBatch batch;
    while (queue.next(batch))
        applier.take(batch);
    worker.join();
    return true;
}

void read(QTextCursor &cursor, Tokenizer &tokens, qint64 size, const QTextCharFormat &baseFormat, ReadMode mode)
{
    EditApplier applier(cursor);
    if (mode == ReadMode::Auto)
        mode = size >= kTwoThreadsFrom ? ReadMode::TwoThreads : ReadMode::OneThread;
    if (mode == ReadMode::TwoThreads && readOnTwoThreads(applier, cursor, tokens, baseFormat))
        return;
    Reader(applier, cursor, tokens, baseFormat).run();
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
    read(cursor, tokens, device.isSequential() ? 0 : device.size() - device.pos(), baseFormat, mode);
}

} // namespace rtf
