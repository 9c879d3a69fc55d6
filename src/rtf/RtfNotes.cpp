/*
 * Carries notes, annotations, bookmarks, headers and footers between an RTF file and a document as
 * pieces of RTF. On reading, KeptCapture rebuilds a group's source from its tokens, and
 * keptDocument passes such a source through a read and a write of its own, so that what is kept
 * has the form writeRtf gives. On writing, keptGroup wraps the piece in its control words, while
 * BodyWriter takes off the piece's own tables and maps its font and colour numbers to those of the
 * file around it. The nesting depth and the current note number are shared per thread by reads
 * within reads.
 */
#include "RtfNotes.h"

#include <QRegularExpression>

#include "Rtf.h"
#include "RtfFormats.h"
#include "RtfReader.h"

#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

namespace {

// The order must be that of the kinds from Header to FooterFirst, since both lookups below index
// by kind - Header.
constexpr const char *kPagePartWords[] = {"header", "headerl", "headerr", "headerf",
                                          "footer", "footerl", "footerr", "footerf"};

// Notes in notes in notes: deeper ones are skipped, so the reading that
// each level starts stays bounded.
constexpr int kMaxKeptNesting = 3;
// Each thread has its own copy of these two, so what keptDocument sets reaches just the code that
// runs on the same thread.
thread_local int keptNesting = 0;
thread_local int noteNumber = 0;

// The field PAGE as other readers take it, with its last result.
const char kPageField[] = "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
// How the writer writes kPageNumberCharacter: \u with its fallback.
constexpr int kPageNumberEscape = int(qint16(kPageNumberCharacter));
// Font numbers beyond this are not renumbered (writeRtf's never reach it).
constexpr int kMaxFontNumbers = 65536;

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isPageInstruction(QByteArrayView text)
{
    text = text.trimmed();
    // The letter test tells PAGE \* MERGEFORMAT, which is a page number, from PAGEREF, which is
    // not.
    return text.startsWith("PAGE") && (text.size() == 4 || !isLetter(text[4]));
}

void appendWord(QByteArray &out, QByteArrayView name, bool hasParameter, int parameter)
{
    out += '\\';
    out += name;
    if (hasParameter)
        out += QByteArray::number(parameter);
    // The space ends the word, so that text after it is not read as part of it: \b and the text 1
    // would otherwise become \b1.
    out += ' ';
}

} // namespace

const char *pagePartWord(int kind)
{
    return isPagePartKind(kind) ? kPagePartWords[kind - Header] : "";
}

int pagePartKind(QStringView word)
{
    for (int kind = Header; kind <= FooterFirst; ++kind) {
        if (word == QLatin1String(kPagePartWords[kind - Header]))
            return kind;
    }
    return NotKept;
}

// Writes a token back as RTF source, so a run of tokens gives an equivalent of what was read,
// though not always the same bytes: each control word gets a space after it, and hex digits come
// out in lower case.
void appendToken(QByteArray &out, const Token &token)
{
    static const char digits[] = "0123456789abcdef";
    switch (token.type) {
    case Token::GroupStart: out += '{'; break;
    case Token::GroupEnd: out += '}'; break;
    case Token::Text: out += token.text; break;
    case Token::HexByte:
        out += "\\'";
        out += digits[token.byte >> 4];
        out += digits[token.byte & 15];
        break;
    case Token::ControlWord:
        // \binN announces N bytes of raw data; written without them, it would make a reader
        // swallow the RTF that follows.
        if (token.text != "bin")
            appendWord(out, token.text, token.hasParameter, token.parameter);
        break;
    case Token::ControlSymbol:
        // A backslash before a line end is RTF's other spelling of \par.
        if (token.symbol == '\n')
            out += "\\par ";
        else if (token.symbol != '\'') { // a damaged \' stands for nothing
            out += '\\';
            out += token.symbol;
        }
        break;
    case Token::End: break;
    }
}

QString nameText(QByteArrayView rtf)
{
    QString text;
    Tokenizer tokens(rtf);
    int fallback = 0;
    const auto add = [&](char16_t c) {
        if (fallback > 0)
            --fallback;
        else
            text += QChar(c);
    };
    for (Token token = tokens.next(); token.type != Token::End; token = tokens.next()) {
        if (token.type == Token::Text) {
            for (const char c : token.text)
                add(uchar(c));
        } else if (token.type == Token::HexByte) {
            add(token.byte);
        } else if (token.type == Token::ControlWord && token.text == "u" && token.hasParameter) {
            fallback = 0;
            add(char16_t(token.parameter));
            fallback = 1;
        } else if (token.type == Token::ControlSymbol
                   && (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}')) {
            add(uchar(token.symbol));
        }
    }
    return text;
}

QByteArray nameRtf(QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    QByteArray rtf;
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            rtf += '\\';
            rtf += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            rtf += char(c);
        } else if (c <= 0xFF) {
            rtf += "\\'";
            rtf += digits[c >> 4];
            rtf += digits[c & 15];
        } else if (c != kPageNumberCharacter) {
            rtf += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
    return rtf;
}

void KeptCapture::begin(int kind)
{
    kind_ = kind;
    bytes_.clear();
    // The first entry stands for the captured group itself, whose opening brace is not among the
    // tokens taken; so groups_ has an entry to look at from the start.
    groups_.assign(1, Group());
    instruction_.clear();
    instructionDepth_ = 0;
    pageResultDepth_ = 0;
}

// Takes the tokens after the group's opening brace one by one. It returns false at the brace that
// closes the captured group, which is not stored; finish then hands over the bytes.
bool KeptCapture::take(const Token &token)
{
    switch (token.type) {
    case Token::GroupStart:
        groups_.emplace_back();
        // Within the result of a page field groups are still counted, to find its end, but nothing
        // is written.
        if (pageResultDepth_ == 0)
            bytes_ += '{';
        return true;
    case Token::GroupEnd: {
        if (groups_.size() <= 1)
            return false;
        const Group closing = groups_.back();
        groups_.pop_back();
        if (closing.role == 'i') {
            instructionDepth_ = 0;
            // The instruction is judged when its group closes, because its text may come in
            // several pieces or inner groups. The answer is left on the field's group, where the
            // result that follows finds it.
            if (groups_.back().role == 'f')
                groups_.back().page = isPageInstruction(instruction_);
        }
        // The closed group is already off the stack. With the result at depth 3, an inner group's
        // end leaves 3 entries and changes nothing, while the result's own end leaves 2. Clearing
        // the depth before the check below lets the closing brace be written.
        if (pageResultDepth_ > groups_.size()) {
            // The result of a PAGE field: its text is the character that
            // printing replaces with the page's number.
            pageResultDepth_ = 0;
            bytes_ += "\\uc1\\u";
            bytes_ += QByteArray::number(kPageNumberEscape);
            bytes_ += '?';
        }
        if (pageResultDepth_ == 0)
            bytes_ += '}';
        return true;
    }
    case Token::ControlWord:
        word(token);
        break;
    case Token::Text:
        if (instructionDepth_ > 0 && groups_.size() >= instructionDepth_)
            instruction_ += token.text;
        break;
    default: break;
    }
    if (pageResultDepth_ == 0)
        appendToken(bytes_, token);
    return true;
}

void KeptCapture::word(const Token &token)
{
    // \ftnalt counts at the note's own level alone; in an inner group it leaves the kind as it is.
    if (kind_ == Footnote && groups_.size() == 1 && token.text == "ftnalt") {
        kind_ = Endnote;
        return;
    }
    // Fields are followed in headers and footers alone; in other kinds they pass through as they
    // stand.
    if (!isPagePartKind(kind_) || pageResultDepth_ > 0)
        return;
    Group &group = groups_.back();
    if (token.text == "field") {
        group = Group{'f', false};
    } else if (token.text == "fldinst") {
        group.role = 'i';
        instruction_.clear();
        instructionDepth_ = groups_.size();
    } else if (token.text == "fldrslt") {
        group.role = 'r';
        // The entry before the last is the enclosing field. Its flag is set by then if the
        // instruction came before the result.
        if (groups_.size() >= 2 && groups_[groups_.size() - 2].page) {
            // Written here because take writes nothing more once the depth below is set.
            appendToken(bytes_, token);
            pageResultDepth_ = groups_.size();
        }
    }
}

QByteArray KeptCapture::finish()
{
    kind_ = NotKept;
    groups_.clear();
    return std::move(bytes_);
}

// To be asked before keptDocument, which counts the levels but does not refuse one.
bool keptNestingAllowed() { return keptNesting < kMaxKeptNesting; }

int currentNoteNumber() { return noteNumber; }

// Reads a captured source into a document of its own and returns it as writeRtf writes it. The
// number is the current note number for the time of both steps, and the outer one is put back
// afterwards, so a note within a note does not disturb the one around it.
QByteArray keptDocument(const QByteArray &rtf, const QTextCharFormat &base, int number)
{
    const int outerNumber = noteNumber;
    ++keptNesting;
    noteNumber = number;
    QTextDocument document;
    QTextCursor cursor(&document);
    readRtf(cursor, rtf, base, ReadMode::OneThread);
    QByteArray written = writeRtf(document);
    noteNumber = outerNumber;
    --keptNesting;
    return written;
}

namespace {

// The body of a document as writeRtf makes it, after its tables, with its
// fonts and colours renumbered.
class BodyWriter
{
public:
    BodyWriter(const FontNumber &font, const ColorNumber &color, bool pageFields)
        : font_(font), color_(color), pageFields_(pageFields)
    {
    }

    QByteArray write(const QByteArray &rtf);

private:
    void fontTableToken(const Token &token);
    void colorTableToken(const Token &token);
    void bodyToken(const Token &token);

    // Both functions are held by reference and must outlive the writer.
    const FontNumber &font_;
    const ColorNumber &color_;
    const bool pageFields_;
    QByteArray out_;
    std::vector<int> fonts_;  // the file's font numbers to the written ones
    std::vector<int> colors_; // the same for colours; entry 0 is automatic
    // -1 while no font entry is open.
    int fontNumber_ = -1;
    QString fontName_;
    int fallback_ = 0;
    int red_ = 0, green_ = 0, blue_ = 0;
    // Set after a page field is written: the escape's fallback is still to come and must not be
    // copied.
    bool dropFallback_ = false;
};

// Returns what stands inside the document's outer group, without its header words and tables. It
// works in one pass, so a font or colour must be defined before the body uses its number; the
// tables are therefore expected first.
QByteArray BodyWriter::write(const QByteArray &rtf)
{
    Tokenizer tokens(rtf);
    int depth = 0;
    char table = 0; // 'f' or 'c' while in a table, with its depth
    int tableDepth = 0;
    bool groupOpened = false; // a '{' at the body's level waits for its first word
    for (Token token = tokens.next(); token.type != Token::End; token = tokens.next()) {
        if (token.type == Token::GroupStart) {
            if (++depth == 1)
                continue; // the document's own group
            // The brace is held back until the next token shows whether it opens a table, which is
            // dropped, or belongs to the body and is written below.
            if (depth == 2 && !table) {
                groupOpened = true;
                continue;
            }
        } else if (token.type == Token::GroupEnd) {
            --depth;
            // A table opens at depth 2. The end of a font entry inside it comes back to 2 and is
            // passed on; the end of the table comes to 1 and closes it.
            if (table && depth < tableDepth) {
                table = 0;
                continue;
            }
            // The outer group's closing brace is not written, as keptGroup adds the one that
            // closes its own group.
            if (depth == 0)
                break;
        }
        if (groupOpened) {
            groupOpened = false;
            if (token.type == Token::ControlWord && (token.text == "fonttbl" || token.text == "colortbl")) {
                table = token.text == "fonttbl" ? 'f' : 'c';
                tableDepth = depth;
                continue;
            }
            out_ += '{';
        }
        if (table == 'f') {
            fontTableToken(token);
        } else if (table == 'c') {
            colorTableToken(token);
        } else if (depth == 1 && token.type == Token::ControlWord
                   && (token.text == "rtf" || token.text == "ansi" || token.text == "ansicpg"
                       || token.text == "deff" || token.text == "uc")) {
            continue; // the header of the document
        } else if (depth >= 1) {
            bodyToken(token);
        }
    }
    return std::move(out_);
}

// Entries as writeRtf writes them: {\fN\fnil\fcharsetN name;}
void BodyWriter::fontTableToken(const Token &token)
{
    const auto addChar = [&](char16_t c) {
        if (fallback_ > 0)
            --fallback_;
        else
            fontName_ += QChar(c);
    };
    switch (token.type) {
    case Token::ControlWord:
        if (token.text == "f" && token.hasParameter) {
            fontNumber_ = token.parameter;
            fontName_.clear();
        } else if (token.text == "u" && token.hasParameter) {
            fontName_ += QChar(char16_t(token.parameter));
            fallback_ = 1;
        }
        break;
    case Token::HexByte: addChar(token.byte); break;
    case Token::Text:
        for (const char c : token.text) {
            // The semicolon completes an entry: after \f2 and the name Arial, fonts_[2] holds the
            // number font_ gives Arial, and \f2 in the body is written with that number.
            if (c == ';') {
                if (fontNumber_ >= 0 && fontNumber_ < kMaxFontNumbers) {
                    // Numbers skipped by the table get font 0.
                    if (size_t(fontNumber_) >= fonts_.size())
                        fonts_.resize(size_t(fontNumber_) + 1, 0);
                    fonts_[size_t(fontNumber_)] = font_(normalFontName(fontName_));
                }
                fontNumber_ = -1;
                fontName_.clear();
            } else {
                addChar(uchar(c));
            }
        }
        break;
    default: break;
    }
}

// {\colortbl ;\redN\greenN\blueN;...}: entry 0 is automatic.
void BodyWriter::colorTableToken(const Token &token)
{
    if (token.type == Token::ControlWord && token.hasParameter) {
        const int value = qBound(0, token.parameter, 255);
        if (token.text == "red")
            red_ = value;
        else if (token.text == "green")
            green_ = value;
        else if (token.text == "blue")
            blue_ = value;
    } else if (token.type == Token::Text) {
        for (const char c : token.text) {
            if (c != ';')
                continue;
            // The first semicolon ends the empty automatic entry, which stays 0. For
            // ;\red255\green0\blue0; the second one adds the number color_ gives red, and \cf1
            // maps to it. The components then go back to 0 for an entry that leaves some out.
            colors_.push_back(colors_.empty() ? 0 : color_(QColor(red_, green_, blue_)));
            red_ = green_ = blue_ = 0;
        }
    }
}

void BodyWriter::bodyToken(const Token &token)
{
    // The fallback is one character of text or one hex byte. Text may run on after it, so just the
    // first character is cut off: ?abc leaves abc.
    if (dropFallback_) {
        dropFallback_ = false;
        if (token.type == Token::Text) {
            Token rest = token;
            rest.text = token.text.sliced(1);
            appendToken(out_, rest);
            return;
        }
        if (token.type == Token::HexByte)
            return;
    }
    if (token.type != Token::ControlWord || !token.hasParameter) {
        appendToken(out_, token);
        return;
    }
    // A number the tables do not define becomes 0, the first font or the automatic colour, rather
    // than pointing at an unrelated entry of the outer file.
    const auto mapped = [](const std::vector<int> &table, int number) {
        return number >= 0 && size_t(number) < table.size() ? table[size_t(number)] : 0;
    };
    Token word = token;
    if (token.text == "f")
        word.parameter = mapped(fonts_, token.parameter);
    else if (token.text == "cf" || token.text == "highlight" || token.text == "brdrcf" || token.text == "clcbpat")
        word.parameter = mapped(colors_, token.parameter); // every colour word the writer writes, tables' too
    else if (pageFields_ && token.text == "u" && token.parameter == kPageNumberEscape) {
        // In a header or footer the escaped page character becomes a real field again, which other
        // programs number on each page.
        out_ += kPageField;
        dropFallback_ = true;
        return;
    }
    appendToken(out_, word);
}

} // namespace

// Builds the group that goes into the outer file. \pard\plain at the start keeps the formatting
// around a note from reaching into it. A bookmark's rtf is a name and not a document, so it is
// written as it is, without BodyWriter. A kind that is none of these gives an empty result.
QByteArray keptGroup(int kind, const QByteArray &rtf, const QByteArray &id, const QByteArray &author,
                     const FontNumber &font, const ColorNumber &color)
{
    const auto body = [&] { return BodyWriter(font, color, isPagePartKind(kind)).write(rtf); };
    switch (kind) {
    case Footnote: return "{\\footnote\\pard\\plain " + body() + '}';
    case Endnote: return "{\\footnote\\ftnalt\\pard\\plain " + body() + '}';
    case Annotation: {
        QByteArray group;
        if (!id.isEmpty())
            group += "{\\*\\atnid " + id + '}';
        if (!author.isEmpty())
            group += "{\\*\\atnauthor " + author + '}';
        return group + "\\chatn {\\*\\annotation\\pard\\plain " + body() + '}';
    }
    case BookmarkStart: return "{\\*\\bkmkstart " + rtf + '}';
    case BookmarkEnd: return "{\\*\\bkmkend " + rtf + '}';
    default: break;
    }
    if (isPagePartKind(kind))
        return QByteArray("{\\") + pagePartWord(kind) + "\\pard\\plain " + body() + "}\r\n";
    return QByteArray();
}

bool NoteNumbering::isNextNumber(QStringView text) const
{
    if (numberWritten_)
        return false;
    // Inside a note the expected number is the note's own; elsewhere it is one more than the notes
    // written, so after two notes the text 3 matches.
    const int number = noteNumber > 0 ? noteNumber : written_ + 1;
    return text == QString::number(number);
}

// Takes font, colour and list numbers out of a style sheet, since they refer to tables of the file
// it came from. \fs24\f1 Normal; becomes \fs24 Normal; where the space removed with \f1 is put
// back to part 24 from the name. Latin-1 both ways keeps each byte as it was.
QByteArray styleSheetWithoutNumbers(const QByteArray &rtf)
{
    // The digits must follow the listed words directly, so \fs24 and \fi-360 are not mistaken for
    // \f. The optional space at the end is the word's delimiter and goes with it.
    static const QRegularExpression numbered(
        QStringLiteral("\\\\(?:f|af|cf|cb|highlight|chcbpat|chcfpat|cbpat|cfpat|ls)-?[0-9]+ ?"));
    const QString text = QString::fromLatin1(rtf);
    QString kept;
    kept.reserve(text.size());
    qsizetype at = 0;
    for (auto it = numbered.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        kept += QStringView(text).sliced(at, m.capturedStart() - at);
        at = m.capturedEnd();
        // A word before that would run into the text after needs its space.
        const bool wordBefore = !kept.isEmpty() && (kept.back().isLetterOrNumber() || kept.back() == QLatin1Char('-'));
        if (wordBefore && at < text.size() && text.at(at) != QLatin1Char('\\') && text.at(at) != QLatin1Char('{')
            && text.at(at) != QLatin1Char('}') && text.at(at) != QLatin1Char(' '))
            kept += QLatin1Char(' ');
    }
    kept += QStringView(text).sliced(at);
    return kept.toLatin1();
}

} // namespace rtf
