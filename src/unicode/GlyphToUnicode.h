#pragma once
// Glyph codes to Unicode Malayalam through a glyph map, longest match first.
// The signs the glyph font sets before a consonant (െ, േ, ൈ and ്ര) are
// written after the cluster they belong to (consonants joined by virama),
// and the result is normalised.
//
// The converter takes its text a piece at a time: a cluster, or a match,
// that a piece leaves open is completed by the next piece, so the runs of a
// document can be fed one by one (also runs in another format of the same
// glyph font). Characters that are no glyph codes (blanks, paragraph
// breaks) pass unchanged and end a cluster, and so do digits and ASCII
// punctuation the map gives no meaning; other glyph codes the map has no
// entry for pass unchanged and are counted.
//
// A syllable whose signs are moved is given the position of its first
// consonant, so it takes that consonant's format where the glyphs of one
// syllable stand in runs of different formats.

#include "GlyphMap.h"
#include "Normalisation.h"
#include "UnmappedCodes.h"

#include <QString>
#include <QStringView>

namespace unicode {

class GlyphToUnicode
{
public:
    explicit GlyphToUnicode(const GlyphMap &map);

    // Converts `glyphs`, appending to `out` what is ready; a few characters
    // may stay held for the next piece. With `positions`, each character
    // appended has there the position of the glyph it came from, counted
    // over everything fed (a syllable whose signs were moved has the
    // position of its first glyph), so a caller can tell which piece the
    // output belongs to.
    void feed(QStringView glyphs, QString &out, QList<qint64> *positions = nullptr);
    // Appends everything still held; the converter then starts afresh.
    void finish(QString &out, QList<qint64> *positions = nullptr);

    // The paragraph (from 1) the next glyphs stand in, for the unmapped codes.
    void setParagraph(qint64 paragraph) { paragraph_ = paragraph; }

    // Glyph codes met so far that the map has no entry for.
    qint64 unmappedCount() const { return unmapped_.total(); }
    const UnmappedCodes &unmappedCodes() const { return unmapped_; }

    // The whole conversion of one text.
    static QString convert(const GlyphMap &map, QStringView glyphs, qint64 *unmapped = nullptr);

private:
    // Converts `input` up to where a match may need more; returns how much was used.
    qsizetype convert(QStringView input, bool all, QString &out);
    void emitToken(QStringView unicode, bool preBase, qint64 from, QString &out);
    void emitChar(char16_t c, qint64 from, QString &out);
    void endCluster(QString &out);

    // What a code gives when it stands alone and nothing is held: the one
    // character it is written as (kDirect set), and whether it is a code the
    // map has no entry for (kUnmapped); 0 when it takes the long way.
    static constexpr quint32 kDirect = 0x10000;
    static constexpr quint32 kUnmapped = 0x20000;
    quint32 direct_[256];

    const GlyphMap &map_;
    Normaliser normaliser_;
    QString input_;       // glyphs not yet matched
    qint64 inputFrom_ = 0; // the position of input_'s first glyph
    qint64 syllableFrom_ = 0; // the position of the first waiting sign
    qint64 clusterFrom_ = 0;  // the position of the cluster's first consonant
    QList<qint64> *positions_ = nullptr; // of the call in progress
    QList<QString> signs_; // pre-base signs waiting for their cluster, in glyph order
    QString cluster_;     // the cluster after them so far
    bool viramaHeld_ = false; // the cluster's last virama, not yet known to join
    bool chilluHeld_ = false; // the cluster is a chillu, which only റ may follow (ന്റ)
    qint64 paragraph_ = 1;
    UnmappedCodes unmapped_;
};

} // namespace unicode
