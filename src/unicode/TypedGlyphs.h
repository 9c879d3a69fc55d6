#pragma once
// Text typed or pasted into a one-line field that holds glyph codes (a
// search word): the Unicode Malayalam in it becomes glyph codes as it would
// in a document, each run converted with the glyphs just before it, so a
// sign typed after its consonant goes before it.

#include "GlyphMap.h"

#include <QString>

namespace unicode {

// `field` with its Malayalam runs as glyph codes. `cursor`, a position in
// `field`, is moved to the same place in the result.
QString glyphCodesOfField(const GlyphMap &map, const QString &field, int *cursor = nullptr);

} // namespace unicode
