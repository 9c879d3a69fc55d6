#pragma once
// What the reader puts into a document beyond Qt's own character and
// paragraph properties, and the units, shared with the writer.

#include <QString>
#include <QTextFormat>

namespace rtf {

// Hidden text is one zero-width object character; the text it hides is a
// property of its format, so it is neither shown nor found, and is saved
// back as hidden text.
constexpr int kHiddenTextObject = QTextFormat::UserObject + 0x7101;

// A note, an annotation or a bookmark's start or end: one zero-width object
// character that keeps what the file said there (see RtfNotes.h).
constexpr int kKeptObject = QTextFormat::UserObject + 0x7102;

enum Property : int {
    HiddenText = QTextFormat::UserProperty + 0x7100, // QString
    // An underline Qt draws as a single line but RTF names otherwise
    // (double, word, thick): its UnderlineKind, written back by that name.
    UnderlineKindProperty,
    DoubleStrike, // bool: \striked1, drawn as a single line
    KeptKindProperty, // int, a KeptKind: what a kept object is
    KeptRtf,          // QByteArray: a note's document as RTF, a bookmark's name
    AnnotationIdProperty,     // QByteArray: an annotation's \atnid, as RTF
    AnnotationAuthorProperty, // QByteArray: its \atnauthor, as RTF
    NoteNumber, // bool: the run is the number a \chftn stands for
    ParagraphStyleProperty, // int, of a block: its style's number in the style sheet (\sN)
};

// The document's style sheet as its file gave it (a QByteArray: the inside
// of the \stylesheet group, without its font and colour numbers, which are
// the file's), so other programs find their paragraphs' styles again.
constexpr const char *kStyleSheetProperty = "rtfStyleSheet";

// The document's headers and footers: a QVariantMap from their control word
// ("header", "footerl", ...) to their document as RTF (a QByteArray).
constexpr const char *kPagePartsProperty = "rtfPageParts";

constexpr int kMaxFontNameLength = 256;

// A font name as the reader keeps it and the writer writes it: without
// control characters, line and paragraph separators (written as \line, which
// no name holds) and RTF's markup, which cannot be part of one, and ';',
// which ends it; trimmed, and bounded. Applied twice it changes nothing,
// so a name read back from a saved file is the name saved.
inline QString normalFontName(QString name)
{
    name.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')
            || c == QLatin1Char('\\');
    });
    return name.trimmed().left(kMaxFontNameLength).trimmed();
}

// Twips to the document's pixels, which are 1/96 inch.
constexpr double kTwipsPerPixel = 15.0;

// Names of the pictures the reader adds to a document as resources.
constexpr const char *kPictureScheme = "tulivo-picture";

} // namespace rtf
