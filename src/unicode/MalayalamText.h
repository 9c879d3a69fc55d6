#pragma once
// Character classes of Unicode Malayalam that the glyph conversions need.

#include <QChar>

namespace unicode {

constexpr char16_t virama = 0x0D4D;
constexpr char16_t letterRa = 0x0D30;
constexpr char16_t zwnj = 0x200C;
constexpr char16_t zwj = 0x200D;

inline bool isMalayalam(char16_t c) { return c >= 0x0D00 && c <= 0x0D7F; }
// Consonants, which a virama joins into a cluster.
inline bool isConsonant(char16_t c) { return c >= 0x0D15 && c <= 0x0D3A; }
// The vowel signs that the glyph font sets before their consonant.
inline bool isPreBaseVowelSign(char16_t c) { return c == 0x0D46 || c == 0x0D47 || c == 0x0D48; }
// The codes a glyph font may hold: 33 to 126, and 161 to 255 as Latin-1.
inline bool isGlyphCode(char16_t c) { return (c >= 33 && c <= 126) || (c >= 161 && c <= 255); }
// What the Unicode side of a map may hold.
inline bool isMapUnicode(char16_t c) { return isMalayalam(c) || c == zwj || c == zwnj; }
// Blanks that go with the text around them, in either direction.
inline bool isNeutral(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0; }

} // namespace unicode
