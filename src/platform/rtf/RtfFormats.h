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

enum Property : int {
    HiddenText = QTextFormat::UserProperty + 0x7100, // QString
    // An underline Qt draws as a single line but RTF names otherwise
    // (double, word, thick): its UnderlineKind, written back by that name.
    UnderlineKindProperty,
    DoubleStrike, // bool: \striked1, drawn as a single line
};

constexpr int kMaxFontNameLength = 256;

// A font name as the reader keeps it and the writer writes it: without
// control characters and RTF's markup, which cannot be part of one, and
// ';', which ends it; trimmed, and bounded. Applied twice it changes nothing,
// so a name read back from a saved file is the name saved.
inline QString normalFontName(QString name)
{
    name.removeIf([](QChar c) {
        return c.unicode() < 0x20 || c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}')
            || c == QLatin1Char('\\');
    });
    return name.trimmed().left(kMaxFontNameLength).trimmed();
}

// Twips to the document's pixels, which are 1/96 inch.
constexpr double kTwipsPerPixel = 15.0;

// Names of the pictures the reader adds to a document as resources.
constexpr const char *kPictureScheme = "tulivo-picture";

} // namespace rtf
