#include "BlockSpelling.h"

#include "DocumentUnicode.h"
#include "MalayalamWords.h"
#include "SpellChecker.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace spelling {

namespace {
// Stands in the converted text for whatever ends a word without being
// converted: text in another font, a picture, the paragraph's end.
constexpr QChar kBoundary = QChar(0x0001);
} // namespace

BlockSpelling::BlockSpelling(const QTextDocument &document, const unicode::GlyphMap &map, SpellChecker &checker)
    : document_(document), checker_(checker), converter_(map)
{
}

bool BlockSpelling::isGlyphRun(int formatIndex, const QTextBlock &block)
{
    auto found = glyphFormats_.constFind(formatIndex);
    if (found != glyphFormats_.cend())
        return *found;
    const QTextCharFormat format = document_.allFormats().value(formatIndex).toCharFormat();
    const bool glyph = unicode::isGlyphFontRun(format, *block.document()) && !format.isImageFormat()
                       && format.objectType() == QTextFormat::NoObject;
    glyphFormats_.insert(formatIndex, glyph);
    return glyph;
}

// The paragraph's text with its glyph-font runs converted, and for each of
// its characters the place in the paragraph it came from.
void BlockSpelling::convert(const QTextBlock &block, QString &text, QList<int> &places)
{
    const qint64 fedAtStart = fed_;
    fedPlaces_.clear();
    placeKinds_.assign(size_t(std::max(0, block.length())), NoGlyph);
    // The characters the converter just wrote, placed through what was fed.
    auto take = [&] {
        for (const qint64 fed : std::as_const(positions_)) {
            const int place = fedPlaces_.at(int(fed - fedAtStart));
            places.append(place);
            placeKinds_[size_t(place)] = Written;
        }
    };
    auto boundary = [&](int place) {
        positions_.clear();
        converter_.finish(text, &positions_);
        take();
        text.append(kBoundary);
        places.append(place);
    };
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const int place = fragment.position() - blockStart;
        const QString glyphs = fragment.text();
        if (!isGlyphRun(fragment.charFormatIndex(), block)) {
            boundary(place);
            continue;
        }
        for (int i = 0; i < glyphs.size(); ++i) {
            fedPlaces_.append(place + i);
            if (placeKinds_[size_t(place + i)] == NoGlyph)
                placeKinds_[size_t(place + i)] = GlyphOnly;
        }
        positions_.clear();
        converter_.feed(glyphs, text, &positions_);
        fed_ += glyphs.size();
        take();
    }
    boundary(block.length() - 1);
}

QList<CheckedWord> BlockSpelling::words(const QTextBlock &block)
{
    QList<CheckedWord> found;
    QString text;
    QList<int> places;
    convert(block, text, places);
    for (const WordSpan &span : wordSpans(text)) {
        if (!span.checkable)
            continue;
        CheckedWord word;
        // A syllable's characters stand where its base consonant does: a
        // sign drawn before the consonant gives no character of its own
        // place, and the word begins at it. The word ends at what ends it.
        int start = *std::min_element(places.begin() + span.from, places.begin() + span.to);
        while (start > 0 && placeKinds_.at(start - 1) == GlyphOnly)
            --start;
        word.start = start;
        word.length = places.at(span.to) - word.start;
        word.word = text.mid(span.from, span.to - span.from);
        word.correct = checker_.isCorrect(word.word);
        found.append(word);
    }
    return found;
}

QList<CheckedWord> BlockSpelling::misspellings(const QTextBlock &block)
{
    QList<CheckedWord> wrong;
    for (const CheckedWord &word : words(block)) {
        if (!word.correct)
            wrong.append(word);
    }
    return wrong;
}

} // namespace spelling
