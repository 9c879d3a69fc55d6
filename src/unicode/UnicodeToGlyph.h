#pragma once
// Unicode Malayalam to glyph codes through the reverse of a glyph map,
// longest match on the Unicode side. The text is normalised first; where the
// map has no glyph for a normalised form (ൊ, ന്റ, ൈ, ഈ), the form is taken
// apart as the normalisation table built it, so the glyphs the font types
// it with are found. Signs the glyph font sets before their cluster are
// moved back before it.

#include "GlyphMap.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace unicode {

struct ConvertedPiece
{
    QString text;
    bool glyphs = false; // glyph codes; otherwise Unicode kept as it came
};

class UnicodeToGlyph
{
public:
    explicit UnicodeToGlyph(const GlyphMap &map);

    // `unicode` as pieces of glyph codes and of kept text, in order. Blanks
    // and line breaks go with the piece before them. Malayalam the map cannot
    // express is kept and counted in *unexpressed.
    QList<ConvertedPiece> convert(QStringView unicode, qint64 *unexpressed = nullptr) const;
    // Only the text, the pieces joined.
    QString convertText(QStringView unicode, qint64 *unexpressed = nullptr) const;

    // Whether the text holds anything this conversion would change.
    static bool holdsMalayalam(QStringView text);

private:
    QString takeApart(QStringView normalised) const;
    int longestMatch(QStringView text, qsizetype at, qsizetype end) const;

    const GlyphMap &map_;
    QList<std::pair<QString, QString>> decompositions_; // written -> typed, longest written first
    bool raSign_ = false;
};

} // namespace unicode
