#pragma once
// Destinations the reader keeps whole: footnotes and endnotes, annotations
// with their author, bookmarks' names, headers and footers. A note or a
// header is read into a document of its own and kept as the RTF this
// program writes for that document, so the writer can put it back, with its
// formats, under the font and colour numbers of the file it writes.

#include "RtfTokenizer.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class QTextCharFormat;

namespace rtf {

enum KeptKind : char16_t {
    NotKept,
    Footnote,
    Endnote,
    Annotation,
    AnnotationId,     // \atnid: the initials of an annotation's author
    AnnotationAuthor, // \atnauthor
    BookmarkStart,
    BookmarkEnd,
    Header,
    HeaderLeft,
    HeaderRight,
    HeaderFirst,
    Footer,
    FooterLeft,
    FooterRight,
    FooterFirst,
    StyleSheet, // the document's \stylesheet, kept as it is
};

inline bool isNoteKind(int kind) { return kind == Footnote || kind == Endnote; }
inline bool isPagePartKind(int kind) { return kind >= Header && kind <= FooterFirst; }
// The control word of a header or footer kind ("header", "footerl", ...).
const char *pagePartWord(int kind);
// The kind a page part's control word names; NotKept for any other word.
int pagePartKind(QStringView word);

// Where a header or footer uses the field PAGE, its document holds this
// character in the field's place; it is printed as the page's number.
constexpr char16_t kPageNumberCharacter = 0xE000;

// Collects the tokens of a kept destination's group as RTF again.
class KeptCapture
{
public:
    void begin(int kind);
    bool active() const { return kind_ != NotKept; }
    int kind() const { return kind_; }
    // Takes a token of the group; false for the brace that closes the
    // group, which is left to the caller.
    bool take(const Token &token);
    // The group's content, and the capture ends.
    QByteArray finish();

private:
    struct Group
    {
        char role = 0; // 'f' \field, 'i' \fldinst, 'r' \fldrslt
        bool page = false; // a field whose instruction is PAGE
    };
    void word(const Token &token);

    int kind_ = NotKept;
    QByteArray bytes_;
    std::vector<Group> groups_;
    QByteArray instruction_;    // the text of a field's instruction
    size_t instructionDepth_ = 0; // the depth of its group; 0: none
    size_t pageResultDepth_ = 0; // the depth of a PAGE field's result being replaced; 0: none
};

// The text a name's RTF (a bookmark's, an annotation author's) stands for:
// its characters and bytes (each as the character of its code), nothing
// of its groups and control words.
QString nameText(QByteArrayView rtf);
// That text as RTF again, which nameText reads back the same.
QByteArray nameRtf(QStringView text);

// A style sheet's RTF without the words that number the file's fonts,
// colours and lists (\f, \af, \cf, \cb, \highlight, \ls, ...), whose
// numbers another writer's tables do not share.
QByteArray styleSheetWithoutNumbers(const QByteArray &rtf);

// Appends a token as RTF; \bin and its data are left out.
void appendToken(QByteArray &out, const Token &token);

// The RTF this program writes for the document `rtf` holds (the tables of
// the file it came from, and a kept group's content), read with `base`.
// `noteNumber` is the number of the note it is, which its \chftn shows.
QByteArray keptDocument(const QByteArray &rtf, const QTextCharFormat &base, int noteNumber);
// Notes in notes are kept to a few levels; deeper ones are skipped.
bool keptNestingAllowed();
// The number \chftn stands for in the note being read or written; 0 outside notes.
int currentNoteNumber();

using FontNumber = std::function<int(const QString &)>;
using ColorNumber = std::function<int(const QColor &)>;

// The group that writes a kept object back: {\footnote ...}, {\*\bkmkstart
// ...}, an annotation with its author, {\headerl ...}. `rtf` is its kept
// RTF; fonts and colours are numbered through `font` and `color`, which
// see every one the group uses, so calling this registers them.
QByteArray keptGroup(int kind, const QByteArray &rtf, const QByteArray &id, const QByteArray &author,
                     const FontNumber &font, const ColorNumber &color);

// Numbers \chftn back where a note's mark shows the number it stands for.
class NoteNumbering
{
public:
    // Whether `text`, a run read from \chftn, is the number of the next note
    // and no \chftn has stood for it yet: a second one would read back
    // joined to the first, as one run that is no number.
    bool isNextNumber(QStringView text) const;
    void numberWritten() { numberWritten_ = true; }
    void noteWritten()
    {
        ++written_;
        numberWritten_ = false;
    }

private:
    int written_ = 0;
    bool numberWritten_ = false;
};

} // namespace rtf
