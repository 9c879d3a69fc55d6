#pragma once
// The RTF reader's state and its steps, shared by the files that hold them:
// one file for the dispatch and each destination's entering, words, bytes
// and closing (font and colour tables, pictures, kept groups, tables and
// lists), one for the document text. Not for use outside the reader.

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

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <climits>
#include <vector>

namespace rtf::reading {

// Deeper groups than any writer produces are counted but share their
// parent's state, so the stack stays small whatever the input.
constexpr int kMaxGroupDepth = 1000;
constexpr int kMaxUnicodeSkip = 255;
constexpr int kMaxHalfPoints = 3276;
// Text gathered before a batch of edits is handed on: large enough that the
// hand-over costs nothing, small enough to stay in the cache.
constexpr qsizetype kBatchChars = 32 * 1024;
// Inside a table the batch grows further, so that the applier knows how
// many rows are coming and makes them together (each time rows are added Qt
// rebuilds the table's grid); bounded in text and in edits (a cell of one
// letter is a few edits), so a long table costs little memory.
constexpr qsizetype kTableBatchChars = 2 * 1024 * 1024;
constexpr size_t kTableBatchEdits = 512 * 1024;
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

inline size_t qHash(const CharState &c, size_t seed = 0)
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
    int style = 0; // \sN; 0 is the normal style, as when none is given

    bool operator==(const ParaState &o) const
    {
        return alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent
            && firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter
            && lineSpacing == o.lineSpacing && lineMultiple == o.lineMultiple
            && pageBreakBefore == o.pageBreakBefore && tabs == o.tabs && tableDepth == o.tableDepth
            && list == o.list && listLevel == o.listLevel && style == o.style;
    }
    bool operator!=(const ParaState &o) const { return !(*this == o); }
};

inline size_t qHash(const ParaState &p, size_t seed = 0)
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
    void enterDestination(const ControlWord &word);
    // Font and colour tables
    bool isTableValue(const ControlWord &word, const Token &token);
    void enterFontTable();
    void fontTableControl(const ControlWord &word, const Token &token);
    void fontTableBytes(QByteArrayView bytes);
    void fontTableClosed();
    void enterColorTable();
    void colorTableControl(const ControlWord &word, const Token &token);
    void colorTableBytes(QByteArrayView bytes);
    // Pictures
    void enterPicture();
    void pictureControl(const ControlWord &word, const Token &token);
    void pictureHex(QByteArrayView text);
    void finishPicture();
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
    void enterListTable();
    void listTableControl(const ControlWord &word, const Token &token);
    void enterPn();
    void pnControl(const ControlWord &word, const Token &token);
    void pnClosed();
    void enterListText(const ControlWord &word);
    void numberTextClosed();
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

} // namespace rtf::reading
