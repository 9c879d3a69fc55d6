#pragma once
// Whole documents between the glyph font and Unicode: the runs in the glyph
// font become Unicode Malayalam and every other run stays as it is, or
// Unicode Malayalam becomes glyph codes in the glyph font.

#include "GlyphMap.h"
#include "GlyphMapSet.h"
#include "UnmappedCodes.h"

#include <QString>
#include <QTextCharFormat>

class QTextDocument;

namespace unicode {

// The Unicode font glyph-font runs are written in unless another is named.
inline QString defaultUnicodeFont() { return QStringLiteral("Manjari"); }

// The font of a run in `format` (a run naming no font is in the document's
// default font), and whether that is the glyph font.
QString familyOf(const QTextCharFormat &format, const QTextDocument &document);
bool isGlyphFontRun(const QTextCharFormat &format, const QTextDocument &document);

// The document's text, one line per paragraph, with the glyph-font runs as
// Unicode; pictures and hidden text (object characters) are left out, and
// a cluster ends at them.
QString unicodeText(const QTextDocument &document, const GlyphMap &map, UnmappedCodes *unmapped);
QString unicodeText(const QTextDocument &document, const GlyphMap &map, qint64 *unmapped);
// The same followed by the foot- and endnotes, numbered, as the plain text
// conversion writes them, their glyph-font runs converted as well; the
// count covers both.
QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMap &map, UnmappedCodes *unmapped);
QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMap &map, qint64 *unmapped);

// Turns the glyph-font runs of `document` into Unicode text in `font`,
// every other format kept. A syllable whose glyphs stand in runs of
// different formats takes the format of its first consonant. Returns the
// glyph codes the map has no entry for (kept as they are).
UnmappedCodes convertGlyphRunsToUnicode(QTextDocument &document, const GlyphMap &map, const QString &font);

// The same with a map for each legacy font: each font's runs go through its
// own map; the runs of a legacy font with no usable map are kept as they
// are, and its name is added to *fontsWithoutMap (once).
QString unicodeText(const QTextDocument &document, const GlyphMapSet &maps, UnmappedCodes *unmapped,
                    QStringList *fontsWithoutMap);
QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMapSet &maps, UnmappedCodes *unmapped,
                             QStringList *fontsWithoutMap);
UnmappedCodes convertGlyphRunsToUnicode(QTextDocument &document, const GlyphMapSet &maps, const QString &font,
                                        QStringList *fontsWithoutMap);

// Turns Unicode Malayalam in `document` into glyph codes in `glyphFormat`'s
// font (its other formats those of the run); what the map cannot express
// stays as it was. A syllable whose letters stand in runs of different
// formats takes the format of its first letter. Returns the number of
// Malayalam characters kept.
qint64 convertUnicodeRunsToGlyphs(QTextDocument &document, const GlyphMap &map, const QString &glyphFont);

// The Malayalam characters of `document` outside the glyph font (what a
// map could not express), one line each in the order of the characters:
// "U+0D60 ൠ (2 times, first in paragraph 3)".
QStringList keptMalayalam(const QTextDocument &document);

} // namespace unicode
