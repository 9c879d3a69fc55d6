#pragma once
// Character classes of Unicode Malayalam that the glyph conversions need.

#include <QChar>

namespace unicode {

constexpr char16_t virama = 0x0D4D;
constexpr char16_t letterRa = 0x0D30;
constexpr char16_t letterRra = 0x0D31; // റ, which follows chillu ൻ in ന്റ
constexpr char16_t letterNa = 0x0D28;
constexpr char16_t chilluN = 0x0D7B;
constexpr char16_t zwnj = 0x200C;
constexpr char16_t zwj = 0x200D;

inline bool isMalayalam(char16_t c) { return c >= 0x0D00 && c <= 0x0D7F; }
// Consonants, which a virama joins into a cluster.
inline bool isConsonant(char16_t c) { return c >= 0x0D15 && c <= 0x0D3A; }
// The atomic chillu letters U+0D7A to U+0D7F.
inline bool isChillu(char16_t c) { return c >= 0x0D7A && c <= 0x0D7F; }
// The vowel signs that the glyph font sets before their consonant.
inline bool isPreBaseVowelSign(char16_t c) { return c == 0x0D46 || c == 0x0D47 || c == 0x0D48; }
// The codes a glyph font may hold: 33 to 126, and 128 to 159 and 161 to 255
// as the Latin-1 characters of those numbers.
inline bool isGlyphCode(char16_t c) { return (c >= 33 && c <= 126) || (c >= 128 && c <= 255 && c != 160); }
// The code a Windows-1252 character stands for in codes 128 to 159 (€ is
// 0x80, Ÿ is 0x9F), as community maps and documents read through that
// code page write them; any other character is returned as it is.
char16_t glyphCodeOfWindows1252(char16_t c);
// What the Unicode side of a map may hold.
inline bool isMapUnicode(char16_t c) { return isMalayalam(c) || c == zwj || c == zwnj; }
// Digits and ASCII punctuation: drawn the same in the glyph font as in any
// other, unless the map gives the code a meaning of its own.
inline bool isSharedAscii(char16_t c)
{
    return c >= 33 && c <= 126 && !(c >= u'A' && c <= u'Z') && !(c >= u'a' && c <= u'z');
}
// Blanks that go with the text around them, in either direction.
inline bool isNeutral(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == 0x00A0; }

} // namespace unicode
