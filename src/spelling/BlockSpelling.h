#pragma once
// The words of a document's paragraphs, checked: the runs in the glyph font
// are converted through the glyph map (a word may run across runs of other
// formats in the glyph font) and split into Malayalam words; text in any
// other font, pictures and hidden text end a word and are never checked.
// Places are counted in the paragraph's own characters, glyph codes.

#include "GlyphToUnicode.h"

#include <vector>

#include <QHash>
#include <QList>
#include <QString>

class QTextBlock;
class QTextDocument;

namespace unicode {
class GlyphMap;
}

namespace spelling {

class SpellChecker;

struct CheckedWord
{
    int start = 0;  // in the paragraph
    int length = 0; // glyph codes
    QString word;   // in Unicode, as the map writes it
    bool correct = true;
};

class BlockSpelling
{
public:
    BlockSpelling(const QTextDocument &document, const unicode::GlyphMap &map, SpellChecker &checker);

    // Every word of `block` that can be checked, in order.
    QList<CheckedWord> words(const QTextBlock &block);
    // Only the misspelt ones.
    QList<CheckedWord> misspellings(const QTextBlock &block);

private:
    bool isGlyphRun(int formatIndex, const QTextBlock &block);
    void convert(const QTextBlock &block, QString &text, QList<int> &places);

    const QTextDocument &document_;
    SpellChecker &checker_;
    unicode::GlyphToUnicode converter_;
    qint64 fed_ = 0; // glyphs fed to the converter so far
    QHash<int, bool> glyphFormats_;
    QList<qint64> positions_;
    QList<int> fedPlaces_;
    // Of each place in the paragraph being converted: no glyph, a glyph that
    // no character was written at (yet), or one a character was written at.
    enum PlaceKind : char { NoGlyph, GlyphOnly, Written };
    std::vector<PlaceKind> placeKinds_;
};

} // namespace spelling
