#include "RtfReader.h"

#include "Alignment.h"
#include "PageSetup.h"

#include "RtfCodepages.h"
#include "RtfControlWords.h"
#include "RtfEdits.h"
#include "RtfFormats.h"
#include "RtfListReader.h"
#include "RtfNotes.h"
#include "RtfTableReader.h"
#include "RtfTables.h"
#include "RtfTokenizer.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>
#include <QImageReader>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>
#include <exception>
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
// RTF's size where the file has a font table but the text names no size.
constexpr int kRtfDefaultHalfPoints = 24;
// Larger pictures are dropped: no document of this program holds one.
constexpr qsizetype kMaxPictureBytes = 64 * 1024 * 1024;
constexpr int kMaxTwips = 31680; // 22 inches: indents, spacing and tab stops
constexpr int kMaxTabStops = 64;

enum class Destination { Text, Skip, FontTable, ColorTable, UnicodePair, Picture, PicturesOnly, Lists, Pn };

// Paragraph alignment as the box numbers it: left, right, centred, justified.
enum Alignment { Left = 0, Right = 1, Center = 2, Justify = 3 };

enum VerticalPosition : char { Baseline, Superscript, Subscript };
enum Strike : char { NoStrike, SingleStrike, DoubleStrike_ };

struct CharState
{
    int font = -1;      // -1: none given, the default font
    int halfPoints = 0; // 0: none given, the default size
    int color = 0;      // 0: automatic
    int background = 0; // 0: none
    char16_t underline = NoUnderline;
    VerticalPosition vertical = Baseline;
    Strike strike = NoStrike;
    bool bold = false;
    bool italic = false;
    bool hidden = false;
    bool noteNumber = false; // the text \chftn stands for

    bool operator==(const CharState &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && background == o.background
            && underline == o.underline && vertical == o.vertical && strike == o.strike && bold == o.bold
            && italic == o.italic && hidden == o.hidden && noteNumber == o.noteNumber;
    }
    bool operator!=(const CharState &o) const { return !(*this == o); }
};

size_t qHash(const CharState &c, size_t seed = 0)
{
    return qHashMulti(seed, c.font, c.halfPoints, c.color, c.background, int(c.underline), int(c.vertical),
                      int(c.strike), c.bold, c.italic, c.hidden);
}

struct TabStop
{
    int position; // twips
    char16_t kind;
    bool operator==(const TabStop &o) const { return position == o.position && kind == o.kind; }
};

// Paragraph properties in the file's units (twips); tab stops by the number
// of their list in the reader's table, 0 for none.
struct ParaState
{
    Alignment alignment = Left;
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0; // 0: single; > 0 at least, < 0 exactly, in twips; lines of 240 with lineMultiple
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    int tabs = 0;
    int tableDepth = 0; // \intbl, \itapN: the nesting level of the table it is in
    int list = 0;       // the ListItem key of the paragraph's list; 0: none
    int listLevel = 0;

    bool operator==(const ParaState &o) const
    {
        return alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent
            && firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter
            && lineSpacing == o.lineSpacing && lineMultiple == o.lineMultiple
            && pageBreakBefore == o.pageBreakBefore && tabs == o.tabs && tableDepth == o.tableDepth
            && list == o.list && listLevel == o.listLevel;
    }
    bool operator!=(const ParaState &o) const { return !(*this == o); }
};

size_t qHash(const ParaState &p, size_t seed = 0)
{
    return qHashMulti(seed, int(p.alignment), p.leftIndent, p.rightIndent, p.firstIndent, p.spaceBefore,
                      p.spaceAfter, p.lineSpacing, p.lineMultiple, p.pageBreakBefore, p.tabs, p.tableDepth,
                      p.list, p.listLevel);
}

struct GroupState
{
    CharState chars;
    ParaState para;
    char16_t nextTabKind = LeftTab;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
    bool nestedTableProperties = false; // in \nesttableprops
    bool numberText = false;            // in \listtext or \pntext
};

// The picture of the \pict group being read.
struct PictureState
{
    QByteArray bytes;
    char16_t kind = OtherPicture;
    int width = 0, height = 0;         // \picw, \pich
    int goalWidth = 0, goalHeight = 0; // twips
    int scaleX = 100, scaleY = 100;    // percent
    int highNibble = -1;
};

class Reader
{
public:
    // The cursor is only looked at here; the edits go to `sink`.
    Reader(EditSink &sink, const QTextCursor &cursor, Tokenizer &tokens, const QTextCharFormat &base)
        : sink_(sink), tokens_(tokens), base_(base), atDocumentEnd_(cursor.atEnd())
    {
        stack_.emplace_back();
        blockPara_.alignment = Alignment(alignmentCode(cursor.blockFormat().alignment()));
        fonts_.setBaseIsGlyphFont(
            base.fontFamilies().toStringList().value(0).compare(QLatin1String("Ombrita"), Qt::CaseInsensitive) == 0);
        tabLists_.emplace_back(); // number 0: no tab stops
    }
    // The text path: the edits carry the text alone, each run's `value` saying
    // whether it is in the glyph font; no format is made. The insertion is
    // that of a whole document into an empty one.
    Reader(EditSink &sink, Tokenizer &tokens, bool baseIsGlyphFont)
        : sink_(sink), tokens_(tokens), base_(textPathBase(baseIsGlyphFont)), atDocumentEnd_(true),
          formatsWanted_(false)
    {
        stack_.emplace_back();
        blockPara_.alignment = Alignment(alignmentCode(QTextBlockFormat().alignment()));
        fonts_.setBaseIsGlyphFont(baseIsGlyphFont);
        tabLists_.emplace_back();
    }

    void run();

    // A note kept on the text path is read later as a document of its own,
    // whose text without a font of its own must be in the window's font too.
    static QTextCharFormat textPathBase(bool baseIsGlyphFont)
    {
        QTextCharFormat base;
        if (baseIsGlyphFont)
            base.setFontFamilies({QStringLiteral("Ombrita")});
        return base;
    }
    const PageSetup &pageSetup() const { return page_; }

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
    void pictureControl(const ControlWord &word, const Token &token);
    void pictureHex(QByteArrayView text);
    void finishPicture();
    void enterDestination(const ControlWord &word);
    int addTabStop(int list, TabStop stop);
    void pageBreak();
    // Notes, annotations, bookmarks, headers and footers (RtfNotes.h)
    void beginKept(int kind);
    bool keepToken(const Token &token);
    void finishKept();
    void addNoteNumber();

    // Tables and lists
    void tableControl(const ControlWord &word, const Token &token);
    void enterTableLevel(int level);
    void openRow(int depth);
    void endCell(int depth);
    void endRow(int depth);
    void endTable(int depth);
    void endCellAt(bool nested);
    void endRowAt(bool nested);
    void takeBackNumberText();
    void forceParagraph()
    {
        blockPara_ = ParaState();
        blockPara_.leftIndent = INT_MIN; // no paragraph has it: the next one is applied
    }

    // Document text
    void addBytes(QByteArrayView bytes);
    void appendBytes(QByteArrayView bytes);
    bool extendsStretch() const;
    void takeGlyphText();
    void addChar(char16_t ch);
    void addUnicode(int value);
    bool skipFallback();
    void paragraph();
    void switchRun(const CharState &chars);
    void beginOutput();
    void flushBytes();
    void flushRun();
    void applyParagraph(const ParaState &para);
    int paragraphFormatOf(const ParaState &para);
    QTextBlockFormat makeParagraphFormat(const ParaState &para) const;
    void finish();
    void addEdit(Edit::Kind kind, int value, qsizetype from = 0, qsizetype length = 0);
    int formatOf(const CharState &chars);
    // Before the font or colour table changes: the text read so far takes
    // its format from the tables as they were when it was decoded, so a
    // character and its font always agree.
    void tablesChanged()
    {
        flushRun();
        formats_.clear();
    }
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
    bool documentOpened_ = false; // the first group has begun
    bool ignorable_ = false; // \* seen: the next control word names a destination
    int fallbackLeft_ = 0;   // characters still to skip after \uN

    FontTable fonts_{decoder_};
    bool fontTableGiven_ = false; // sizes then default to RTF's 12 points
    ColorTable colors_;
    PictureState picture_;
    // Tab stop lists met so far, each kept once; paragraphs refer to them by number.
    std::vector<std::vector<TabStop>> tabLists_;
    QHash<QByteArray, int> tabListNumbers_; // by the list's bytes
    bool codepageGiven_ = false; // \ansicpg seen: \mac, \pc and \pca give way
    PageSetup page_;
    // The font and colour tables as RTF, for the documents of kept groups.
    QByteArray tablesRtf_;
    size_t tablesFrom_ = 0; // the depth of the table being copied there; 0: none
    void beginTablesRtf(const char *start)
    {
        if (tablesFrom_ > 0)
            return; // a table in a table is copied with it
        tablesRtf_ += start;
        tablesFrom_ = stack_.size();
    }
    KeptCapture capture_;
    int notesRead_ = 0;
    QByteArray annotationId_, annotationAuthor_; // for the annotation they come before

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

    QHash<ParaState, int> paragraphFormats_;
    int nextParagraphFormat_ = 0;

    bool pendingBreak_ = false; // a \par whose break waits for more content
    ParaState pendingPara_; // of the paragraph that \par ends
    const bool atDocumentEnd_; // the insertion is at the end of the document
    bool pendingCell_ = false;  // a \cell whose tab waits for the next cell
    bool breaksInserted_ = false;
    ParaState blockPara_; // of the paragraph being written, as the applier has it
    bool anyOutput_ = false;
    ParaState textPara_;  // of the text being written
    bool paragraphStarted_ = false; // the paragraph being written has content
    bool pageBreakNext_ = false;    // a \page: the next paragraph starts a page
    bool pageBreakHere_ = false;    // the paragraph being written starts a page
    const bool formatsWanted_ = true; // false on the text path

    RowProperties rowProperties_;
    TableNesting nesting_;
    bool holdTableLevel_ = false;
    // The last \pntext read: its edits and text in the batch.
    struct NumberText
    {
        size_t firstEdit = 0;
        qsizetype textStart = 0, textEnd = 0;
        int batch = -1; // handedOver_ when it was read
        bool closed = false;
    };
    NumberText numberText_;
    int handedOver_ = 0; // batches handed to the sink
    ListReader lists_;
};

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
            case Destination::ColorTable:
                tablesChanged();
                colors_.addBytes(token.text);
                break;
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
    if (leaving == Destination::FontTable) {
        fonts_.endFont();
        tablesChanged();
    } else if (leaving == Destination::Picture && stack_.back().destination != Destination::Picture) {
        finishPicture();
    } else if (leaving == Destination::Pn && stack_.back().destination != Destination::Pn) {
        ParaState &para = stack_.back().para;
        para.list = lists_.endPn(&para.listLevel);
        if (para.list != 0)
            takeBackNumberText();
    }
    if (leavingNumberText && !stack_.back().numberText) {
        flushRun();
        numberText_.textEnd = runText_.size();
        numberText_.closed = true;
    }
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
    case Destination::Lists:
        if (word.action == Action::List)
            lists_.tableControl(ListWord(word.character), token.hasParameter, token.parameter);
        else if (word.kind == Kind::Destination && word.action == Action::Skip)
            skipGroup();
        break;
    case Destination::Pn:
        if (word.action == Action::List)
            lists_.pnControl(ListWord(word.character), token.hasParameter, token.parameter);
        break;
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
    case Action::FontTable:
        state().destination = Destination::FontTable;
        fontTableGiven_ = true;
        tablesChanged();
        beginTablesRtf("{\\fonttbl ");
        break;
    case Action::Picture:
        state().destination = Destination::Picture;
        picture_ = PictureState();
        break;
    case Action::ColorTable:
        state().destination = Destination::ColorTable;
        beginTablesRtf("{\\colortbl ");
        break;
    case Action::Kept: beginKept(word.character); break;
    case Action::Skip: skipGroup(); break;
    case Action::UnicodePair: state().destination = Destination::UnicodePair; break;
    case Action::PicturesOnly: state().destination = Destination::PicturesOnly; break;
    case Action::ListTable:
        state().destination = Destination::Lists;
        lists_.setTableGiven();
        break;
    case Action::ListNumbering:
        state().destination = Destination::Pn;
        lists_.beginPn();
        break;
    case Action::ListText:
        // The number a list item shows is drawn by its list. Older
        // numbering often gives it before the \pn group that makes the
        // paragraph an item: it is read, and taken back when that follows.
        if ((word.character == 0 && lists_.tableGiven()) || state().para.list != 0) {
            skipGroup();
        } else if (word.character != 0) {
            beginOutput();
            flushRun();
            state().numberText = true;
            numberText_ = NumberText{batch_.edits.size(), runText_.size(), 0, handedOver_, false};
        }
        break;
    case Action::TableProperties: state().nestedTableProperties = true; break;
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
        if (!skipFallback())
            endCellAt(word.character != 0);
        break;
    case Action::Row: endRowAt(word.character != 0); break;
    case Action::Table: tableControl(word, token); break;
    case Action::List:
        if (word.character == ParagraphList)
            s.para.list = token.hasParameter ? qBound(0, p, kMaxLists) : 0;
        else if (word.character == ParagraphLevel)
            s.para.listLevel = qBound(0, p, kMaxListLevels - 1);
        break;
    case Action::Unicode: addUnicode(p); break;
    case Action::NoteNumber:
        if (!skipFallback())
            addNoteNumber();
        break;
    case Action::UnicodeSkip: s.unicodeSkip = qBound(0, p, kMaxUnicodeSkip); break;
    case Action::HexByte: skipFallback(); break;
    case Action::PageBreak:
        if (!skipFallback())
            pageBreak();
        break;
    case Action::Plain: s.chars = CharState(); break;
    case Action::Font: s.chars.font = p; break;
    case Action::FontSize: s.chars.halfPoints = p > 0 ? qMin(p, kMaxHalfPoints) : 0; break;
    case Action::Bold: s.chars.bold = on; break;
    case Action::Italic: s.chars.italic = on; break;
    case Action::Underline: s.chars.underline = on ? SingleUnderline : NoUnderline; break;
    case Action::UnderlineKind: s.chars.underline = on ? word.character : char16_t(NoUnderline); break;
    case Action::UnderlineNone: s.chars.underline = NoUnderline; break;
    case Action::Color: s.chars.color = colors_.at(p).isValid() ? p : 0; break;
    case Action::Background: s.chars.background = colors_.at(p).isValid() ? p : 0; break;
    case Action::Strike: s.chars.strike = on ? SingleStrike : NoStrike; break;
    case Action::StrikeDouble: s.chars.strike = on ? DoubleStrike_ : NoStrike; break;
    case Action::Superscript: s.chars.vertical = Superscript; break;
    case Action::Subscript: s.chars.vertical = Subscript; break;
    case Action::NoSuperSub: s.chars.vertical = Baseline; break;
    case Action::RaiseBy: s.chars.vertical = on ? Superscript : Baseline; break;
    case Action::LowerBy: s.chars.vertical = on ? Subscript : Baseline; break;
    case Action::Hidden: s.chars.hidden = on; break;
    case Action::ParagraphDefault:
        s.para = ParaState();
        s.nextTabKind = LeftTab;
        nesting_.rowExpected = false; // what follows is in a table only by its \intbl
        break;
    case Action::AlignLeft: s.para.alignment = Left; break;
    case Action::AlignRight: s.para.alignment = Right; break;
    case Action::AlignCenter: s.para.alignment = Center; break;
    case Action::AlignJustify: s.para.alignment = Justify; break;
    case Action::LeftIndent: s.para.leftIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::RightIndent: s.para.rightIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::FirstIndent: s.para.firstIndent = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::SpaceBefore: s.para.spaceBefore = qBound(0, p, kMaxTwips); break;
    case Action::SpaceAfter: s.para.spaceAfter = qBound(0, p, kMaxTwips); break;
    case Action::LineSpacing: s.para.lineSpacing = qBound(-kMaxTwips, p, kMaxTwips); break;
    case Action::LineMultiple: s.para.lineMultiple = p != 0; break;
    case Action::PageBreakBefore: s.para.pageBreakBefore = on; break;
    case Action::TabKind: s.nextTabKind = word.character; break;
    case Action::TabStop:
        if (p > 0)
            s.para.tabs = addTabStop(s.para.tabs, TabStop{qMin(p, kMaxTwips), s.nextTabKind});
        s.nextTabKind = LeftTab;
        break;
    case Action::DefaultFont:
        tablesChanged();
        fonts_.setDefaultFont(p);
        break;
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
    case Action::PageSetup: page_.set(PageValue(word.character), p); break;
    case Action::Landscape: page_.landscape = true; break;
    default: break;
    }
}

// ---- Tables and lists ----------------------------------------------------

#include "RtfReaderTables.inl"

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
    tablesChanged();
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
    tablesChanged();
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
    tablesChanged();
    switch (word.action) {
    case Action::Red: colors_.setRed(token.parameter); break;
    case Action::Green: colors_.setGreen(token.parameter); break;
    case Action::Blue: colors_.setBlue(token.parameter); break;
    default: break;
    }
}

// ---- Pictures ------------------------------------------------------------

void Reader::pictureControl(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        if (word.action == Action::Skip || word.action == Action::Picture)
            skipGroup();
        return;
    }
    const int p = qBound(0, token.parameter, kMaxTwips * 100);
    if (word.action == Action::PictureKind) {
        picture_.kind = word.character;
        return;
    }
    if (!token.hasParameter)
        return;
    switch (word.action) {
    case Action::PictureWidth: picture_.width = p; break;
    case Action::PictureHeight: picture_.height = p; break;
    case Action::PictureGoalWidth: picture_.goalWidth = p; break;
    case Action::PictureGoalHeight: picture_.goalHeight = p; break;
    case Action::PictureScaleX: picture_.scaleX = qMin(p, 10000); break;
    case Action::PictureScaleY: picture_.scaleY = qMin(p, 10000); break;
    default: break;
    }
}

// The picture's data as hex digits; white space and anything else between them is ignored.
void Reader::pictureHex(QByteArrayView text)
{
    if (picture_.bytes.size() >= kMaxPictureBytes)
        return;
    for (const char c : text) {
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            continue;
        if (picture_.highNibble < 0) {
            picture_.highNibble = value;
        } else {
            picture_.bytes += char(picture_.highNibble * 16 + value);
            picture_.highNibble = -1;
        }
    }
}

// PNG and JPEG pictures go into the document at the size the file gives
// them; other kinds, which Qt cannot show, and data Qt cannot read are dropped.
void Reader::finishPicture()
{
    PictureState picture = std::move(picture_);
    picture_ = PictureState();
    if (picture.kind == OtherPicture || picture.bytes.isEmpty() || picture.bytes.size() >= kMaxPictureBytes
        || (destination() != Destination::Text && destination() != Destination::PicturesOnly))
        return;
    QBuffer buffer(&picture.bytes); // this thread's own; only the header is read
    buffer.open(QIODevice::ReadOnly);
    QImageReader check(&buffer);
    const QSize pixels = check.size();
    if (!check.canRead() || pixels.isEmpty())
        return;
    if (skipFallback())
        return;
    Picture shown;
    if (picture.goalWidth > 0 && picture.goalHeight > 0) {
        shown.width = picture.goalWidth / kTwipsPerPixel * picture.scaleX / 100.0;
        shown.height = picture.goalHeight / kTwipsPerPixel * picture.scaleY / 100.0;
    } else if (picture.scaleX != 100 || picture.scaleY != 100) {
        shown.width = pixels.width() * picture.scaleX / 100.0;
        shown.height = pixels.height() * picture.scaleY / 100.0;
    }
    buffer.close();
    shown.bytes = std::move(picture.bytes);
    beginOutput();
    flushRun();
    if (!formatsWanted_) {
        // The text has no place for it, but it ends the run and takes waiting
        // breaks, and the text path is told where it stood.
        addEdit(Edit::Picture, 0, -1);
        return;
    }
    addEdit(Edit::Picture, formatOf(runChars_), qsizetype(batch_.pictures.size()));
    batch_.pictures.push_back(std::move(shown));
}

// ---- Notes, annotations, bookmarks, headers and footers -----------------

void Reader::beginKept(int kind)
{
    skipGroup(); // what the capture leaves, the closing brace, ends a skipped group
    if (keptNestingAllowed())
        capture_.begin(kind);
}

// The tokens of a kept group go to the capture; false for its closing brace.
bool Reader::keepToken(const Token &token)
{
    if (token.type == Token::ControlWord && token.text == "bin") {
        if (token.hasParameter)
            tokens_.skipBytes(token.parameter);
        return true;
    }
    if (capture_.take(token))
        return true;
    finishKept();
    return false;
}

void Reader::finishKept()
{
    KeptPart part{capture_.kind(), capture_.finish(), {}, {}};
    switch (part.kind) {
    // Names are kept as text, which other writers may have formatted.
    case AnnotationId: annotationId_ = nameRtf(nameText(part.rtf)); return;
    case AnnotationAuthor: annotationAuthor_ = nameRtf(nameText(part.rtf)); return;
    case BookmarkStart:
    case BookmarkEnd: part.rtf = nameRtf(nameText(part.rtf)); break;
    default: {
        // The group read as a document of its own, with this file's tables.
        QByteArray document = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(fonts_.documentCodepage());
        if (fonts_.defaultFont() >= 0)
            document += "\\deff" + QByteArray::number(fonts_.defaultFont());
        document += tablesRtf_ + part.rtf + '}';
        const int number = isNoteKind(part.kind) ? ++notesRead_ : 0;
        part.rtf = keptDocument(document, base_, number);
        if (part.kind == Annotation) {
            part.id = std::exchange(annotationId_, QByteArray());
            part.author = std::exchange(annotationAuthor_, QByteArray());
        }
    }
    }
    if (isPagePartKind(part.kind)) {
        addEdit(Edit::PagePart, 0, qsizetype(batch_.kept.size()));
    } else {
        beginOutput();
        flushRun();
        addEdit(Edit::Kept, formatOf(runChars_), qsizetype(batch_.kept.size()));
    }
    batch_.kept.push_back(std::move(part));
}

// \chftn: the number of the note that follows, or in a note its own. In
// hidden text it is plain text, as a save keeps it.
void Reader::addNoteNumber()
{
    const int number = currentNoteNumber() > 0 ? currentNoteNumber() : notesRead_ + 1;
    GroupState &s = state();
    const CharState outer = s.chars;
    s.chars.noteNumber = !s.chars.hidden;
    for (const QChar digit : QString::number(number))
        addChar(digit.unicode());
    s.chars = outer;
}

// ---- Document text -------------------------------------------------------

int Reader::formatOf(const CharState &chars)
{
    if (!formatsWanted_)
        return fonts_.isGlyphFont(chars.font) ? 1 : 0;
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
    // The file's default font and RTF's default size apply where the file
    // has a font table; without one, the base format's.
    QTextCharFormat format = base_;
    const QString family = fonts_.family(chars.font);
    if (!family.isEmpty())
        format.setFontFamilies({family});
    if (chars.halfPoints > 0)
        format.setFontPointSize(chars.halfPoints / 2.0);
    else if (fontTableGiven_)
        format.setFontPointSize(kRtfDefaultHalfPoints / 2.0);
    format.setFontWeight(chars.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(chars.italic);
    static const QTextCharFormat::UnderlineStyle kUnderlines[] = {
        QTextCharFormat::NoUnderline,      QTextCharFormat::SingleUnderline,  QTextCharFormat::SingleUnderline,
        QTextCharFormat::DotLine,          QTextCharFormat::DashUnderline,    QTextCharFormat::DashDotLine,
        QTextCharFormat::DashDotDotLine,   QTextCharFormat::WaveUnderline,    QTextCharFormat::SingleUnderline,
        QTextCharFormat::SingleUnderline,
    };
    format.setUnderlineStyle(kUnderlines[chars.underline]);
    if (chars.underline == DoubleUnderline || chars.underline == WordUnderline || chars.underline == ThickUnderline)
        format.setProperty(UnderlineKindProperty, int(chars.underline));
    if (chars.color > 0)
        format.setForeground(colors_.at(chars.color));
    if (chars.background > 0)
        format.setBackground(colors_.at(chars.background));
    if (chars.strike != NoStrike)
        format.setFontStrikeOut(true);
    if (chars.strike == DoubleStrike_)
        format.setProperty(DoubleStrike, true);
    if (chars.vertical != Baseline)
        format.setVerticalAlignment(chars.vertical == Superscript ? QTextCharFormat::AlignSuperScript
                                                                  : QTextCharFormat::AlignSubScript);
    if (chars.noteNumber)
        format.setProperty(NoteNumber, true);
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

void Reader::switchRun(const CharState &chars)
{
    if (chars != runChars_) {
        flushRun();
        runChars_ = chars;
    }
}

// Emits what earlier breaks left waiting, and starts a run in the current format.
void Reader::beginOutput()
{
    if (!holdTableLevel_)
        enterTableLevel(nesting_.levelFor(state().para.tableDepth));
    const CharState &chars = state().chars;
    if (pendingBreak_ || pendingCell_) {
        // Breaks go into the run's text: the new paragraph takes the format
        // of the one before, and the run's character format for its mark.
        // A paragraph mark and a cell's tab are shown even in hidden text.
        CharState shown = chars;
        shown.hidden = false;
        switchRun(shown);
        if (pendingBreak_) {
            pendingBreak_ = false;
            applyParagraph(pendingPara_);
            flushBytes();
            runText_ += QLatin1Char('\n');
            breaksInserted_ = true;
        }
        if (pendingCell_) {
            pendingCell_ = false;
            flushBytes();
            runText_ += QLatin1Char('\t');
        }
    }
    switchRun(chars);
    if (!paragraphStarted_) {
        paragraphStarted_ = true;
        pageBreakHere_ = pageBreakNext_;
        pageBreakNext_ = false;
    }
    textPara_ = state().para;
    textPara_.pageBreakBefore |= pageBreakHere_;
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
        && stack_.back().chars == runChars_ && stack_.back().para == textPara_;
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
    enterTableLevel(nesting_.levelFor(state().para.tableDepth));
    if (state().para.list == 0)
        lists_.paragraphWithoutList();
    pendingCell_ = false;
    if (pendingBreak_ || (!paragraphStarted_ && pageBreakNext_))
        beginOutput(); // the previous paragraph was empty, or this one starts a page
    pendingPara_ = state().para;
    pendingPara_.pageBreakBefore |= pageBreakHere_;
    pendingBreak_ = true;
    paragraphStarted_ = false;
    pageBreakHere_ = false;
}

// \page ends the paragraph it is in, unless that has no text yet, and the
// next one starts a page.
void Reader::pageBreak()
{
    if (paragraphStarted_)
        paragraph();
    pageBreakNext_ = true;
}

int Reader::addTabStop(int list, TabStop stop)
{
    std::vector<TabStop> stops = tabLists_[size_t(list)];
    if (int(stops.size()) >= kMaxTabStops)
        return list;
    const auto at = std::find_if(stops.begin(), stops.end(),
                                 [&](const TabStop &t) { return t.position >= stop.position; });
    if (at != stops.end() && at->position == stop.position)
        *at = stop;
    else
        stops.insert(at, stop);
    QByteArray key;
    for (const TabStop &t : stops)
        key += QByteArray::number(t.position) + char('a' + t.kind);
    const auto known = tabListNumbers_.constFind(key);
    if (known != tabListNumbers_.constEnd())
        return *known;
    if (int(tabLists_.size()) >= kMaxTableEntries)
        return list;
    const int number = int(tabLists_.size());
    tabLists_.push_back(std::move(stops));
    tabListNumbers_.insert(key, number);
    return number;
}

void Reader::applyParagraph(const ParaState &para)
{
    if (para == blockPara_)
        return;
    flushRun();
    if (formatsWanted_) {
        addEdit(Edit::Paragraph, paragraphFormatOf(para));
        if (para.list != 0) {
            addEdit(Edit::List, 0, qsizetype(batch_.lists.size()));
            batch_.lists.push_back(lists_.itemOf(para.list, para.listLevel));
        }
    }
    blockPara_ = para;
}

int Reader::paragraphFormatOf(const ParaState &para)
{
    const auto it = paragraphFormats_.constFind(para);
    if (it != paragraphFormats_.constEnd())
        return *it;
    if (nextParagraphFormat_ >= kMaxCachedFormats) {
        paragraphFormats_.clear();
        nextParagraphFormat_ = 0;
    }
    const int number = nextParagraphFormat_++;
    paragraphFormats_.insert(para, number);
    addEdit(Edit::DefineParagraph, number, qsizetype(batch_.paragraphs.size()));
    batch_.paragraphs.push_back(makeParagraphFormat(para));
    return number;
}

QTextBlockFormat Reader::makeParagraphFormat(const ParaState &para) const
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(para.alignment));
    const auto pixels = [](int twips) { return twips / kTwipsPerPixel; };
    if (para.leftIndent != 0)
        format.setLeftMargin(pixels(para.leftIndent));
    if (para.rightIndent != 0)
        format.setRightMargin(pixels(para.rightIndent));
    if (para.firstIndent != 0)
        format.setTextIndent(pixels(para.firstIndent));
    if (para.spaceBefore != 0)
        format.setTopMargin(pixels(para.spaceBefore));
    if (para.spaceAfter != 0)
        format.setBottomMargin(pixels(para.spaceAfter));
    if (para.lineSpacing != 0) {
        if (para.lineMultiple)
            format.setLineHeight(qAbs(para.lineSpacing) * 100.0 / 240, QTextBlockFormat::ProportionalHeight);
        else if (para.lineSpacing > 0)
            format.setLineHeight(pixels(para.lineSpacing), QTextBlockFormat::MinimumHeight);
        else
            format.setLineHeight(pixels(-para.lineSpacing), QTextBlockFormat::FixedHeight);
    }
    if (para.pageBreakBefore)
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (para.tabs != 0) {
        QList<QTextOption::Tab> tabs;
        for (const TabStop &stop : tabLists_[size_t(para.tabs)]) {
            static const QTextOption::TabType kTypes[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                          QTextOption::CenterTab, QTextOption::DelimiterTab};
            tabs.append(QTextOption::Tab(pixels(stop.position), kTypes[stop.kind],
                                         stop.kind == DecimalTab ? QChar('.') : QChar()));
        }
        format.setTabPositions(tabs);
    }
    return format;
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
    addEdit(runChars_.hidden ? Edit::Hidden : Edit::Text, format, runStart_, runText_.size() - runStart_);
    runStart_ = runText_.size();
    if (runStart_ >= kBatchChars && nesting_.rows == 0) { // a row goes whole: its definition comes at its end
        sink_.take(batch_);
        ++handedOver_;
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
    while (nesting_.rows > 0)
        endRow(nesting_.rows);
    enterTableLevel(0);
    flushRun();
    if (atDocumentEnd_) {
        if (pendingBreak_)
            applyParagraph(pendingPara_);
        else if (anyOutput_ && (breaksInserted_ || textPara_ != ParaState()))
            applyParagraph(textPara_);
    } else if (breaksInserted_ && formatsWanted_) {
        addEdit(Edit::HostFormat, 0);
    }
    if (!batch_.isEmpty())
        sink_.take(batch_);
}

// Runs `reader` on a second thread while `take` hands its batches on, on
// this one. False when no thread is to be had: nothing was read. What either
// thread throws (out of memory, a sink that stops the read) is rethrown here
// once both have ended; the reader is let run out, its batches dropped, so it
// can be joined.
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
    EditQueue queue(8); // batches waiting at most: bounds the memory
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
    if (mode == ReadMode::Auto)
        mode = size >= kTwoThreadsFrom ? ReadMode::TwoThreads : ReadMode::OneThread;
    if (mode != ReadMode::TwoThreads || !readOnTwoThreads(applier, cursor, tokens, baseFormat, page)) {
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
    read(cursor, tokens, device.isSequential() ? 0 : device.size() - device.pos(), baseFormat, mode);
}

void readRtfText(QIODevice &device, EditSink &sink, bool baseIsGlyphFont, ReadMode mode,
                 const StreamWindow &window)
{
    Tokenizer tokens(device, window.lowWater, window.chunk);
    if (mode == ReadMode::Auto)
        mode = !device.isSequential() && device.size() - device.pos() >= kTwoThreadsFrom ? ReadMode::TwoThreads
                                                                                         : ReadMode::OneThread;
    if (mode == ReadMode::TwoThreads) {
        // The reading thread reads and decodes; the sink's work (the text's
        // encoding and writing) overlaps with it on the calling one.
        EditQueue queue(8);
        Reader reader(queue, tokens, baseIsGlyphFont);
        if (runOnTwoThreads(reader, queue, [&](EditBatch &batch) { sink.take(batch); }))
            return;
    }
    Reader(sink, tokens, baseIsGlyphFont).run();
}

} // namespace rtf
