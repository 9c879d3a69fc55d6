#pragma once
// A glyph map: for each glyph code, or sequence of codes, of the glyph font
// the Unicode Malayalam it stands for, read from a UTF-8 file of lines
// "glyphs=unicode". The map also holds what both conversion directions look
// up: the entries by their first glyph, and by their first Unicode character
// in the normalised form the conversion writes.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace unicode {

struct GlyphMapEntry
{
    QString glyphs;  // as the glyph font holds them
    QString unicode; // as written in the file
    QString normalised; // `unicode` in the form the conversion writes
    bool preBase = false; // a sign the glyph font sets before its cluster
    int line = 0;
};

class GlyphMap
{
public:
    // The map in `path`, or std::nullopt with *error naming the file and
    // line of every line that cannot be read, one a line.
    static std::optional<GlyphMap> readFile(const QString &path, QString *error);
    // The same for bytes already read; `name` is what errors call the file.
    static std::optional<GlyphMap> fromBytes(const QByteArray &bytes, const QString &name, QString *error);

    const QList<GlyphMapEntry> &entries() const { return entries_; }
    int longestGlyphs() const { return longestGlyphs_; }
    // Whether any entry's glyphs hold `code`.
    bool claims(char16_t code) const { return code < 256 && claimed_[code]; }
    // Whether `c` (digits, ASCII punctuation) means itself in the glyph
    // font as well: no entry holds it.
    bool sharesWithUnicode(char16_t c) const;
    // The consonant-and-virama texts (ന്) the map gives a code of its own
    // where it has no atomic chillu (ൻ): an older way of writing chillu,
    // which conversion to Unicode then writes too.
    QStringList chillusInOlderForm() const;

    // Entries whose glyphs start with `code`, longest first.
    const QList<int> &startingWithGlyph(char16_t code) const { return code < 256 ? byGlyph_[code] : none_; }
    // Entries chosen for the reverse direction (the first of a repeated
    // Unicode side) whose normalised text starts with `c`, longest first.
    QList<int> startingWithUnicode(char16_t c) const { return byUnicode_.value(c); }
    // The entry chosen for this exact normalised text, or -1.
    int entryForUnicode(const QString &normalised) const { return exactUnicode_.value(normalised, -1); }

private:
    void index();

    QList<GlyphMapEntry> entries_;
    QList<int> byGlyph_[256];
    QList<int> none_;
    bool claimed_[256] = {};
    QHash<char16_t, QList<int>> byUnicode_;
    QHash<QString, int> exactUnicode_;
    int longestGlyphs_ = 1;
};

} // namespace unicode
