#include "UnicodeToGlyph.h"

#include "MalayalamText.h"
#include "Normalisation.h"

#include <algorithm>

namespace unicode {

namespace {

void appendPiece(QList<ConvertedPiece> &pieces, QStringView text, bool glyphs, const GlyphMap &map)
{
    if (text.isEmpty())
        return;
    // A first piece of blanks (digits, punctuation) alone takes the kind of
    // what follows.
    if (pieces.size() == 1 && !pieces.back().glyphs
        && std::all_of(pieces.back().text.cbegin(), pieces.back().text.cend(), [&map](QChar c) {
               return isNeutral(c.unicode()) || map.sharesWithUnicode(c.unicode());
           }))
        pieces.back().glyphs = glyphs;
    if (!pieces.isEmpty() && pieces.back().glyphs == glyphs) {
        pieces.back().text.append(text);
        return;
    }
    pieces.append({text.toString(), glyphs});
}

const QString raSign = QString(QChar(virama)) + QChar(letterRa);

} // namespace

UnicodeToGlyph::UnicodeToGlyph(const GlyphMap &map) : map_(map)
{
    raSign_ = map_.entryForUnicode(raSign) >= 0 && map_.entries().at(map_.entryForUnicode(raSign)).preBase;
    for (const NormalisationRule &rule : normalisationRules()) {
        if (map_.entryForUnicode(rule.written) >= 0)
            continue; // the map has a glyph of its own for it
        decompositions_.append({rule.written, rule.typed});
    }
    std::stable_sort(decompositions_.begin(), decompositions_.end(),
                     [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
}

bool UnicodeToGlyph::holdsMalayalam(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isMalayalam(c.unicode()); });
}

// Undoes the normalisation rules the map has no glyph for, where the parts
// they were made of can be expressed.
QString UnicodeToGlyph::takeApart(QStringView normalised) const
{
    QString out;
    out.reserve(normalised.size() + 8);
    qsizetype i = 0;
    while (i < normalised.size()) {
        bool replaced = false;
        if (isMalayalam(normalised[i].unicode())) {
            for (const auto &[written, typed] : decompositions_) {
                if (normalised.mid(i).startsWith(written)) {
                    out += takeApart(typed); // ൻറ's ൻ may itself need taking apart
                    i += written.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += normalised[i++];
    }
    return out;
}

int UnicodeToGlyph::longestMatch(QStringView text, qsizetype at, qsizetype end) const
{
    for (const int index : map_.startingWithUnicode(text[at].unicode())) {
        const QString &key = map_.entries().at(index).normalised;
        if (key.size() <= end - at && text.mid(at, key.size()) == key)
            return index;
    }
    return -1;
}

QList<ConvertedPiece> UnicodeToGlyph::convert(QStringView unicode, qint64 *unexpressed) const
{
    const QString text = takeApart(normalise(unicode));
    const qsizetype n = text.size();
    QList<ConvertedPiece> pieces;
    qint64 missing = 0;

    // One longest match at text[at], limited to text[at, to); returns where it ends.
    auto convertOne = [&](qsizetype at, qsizetype to) {
        const int index = longestMatch(text, at, to);
        if (index >= 0) {
            appendPiece(pieces, map_.entries().at(index).glyphs, true, map_);
            return at + map_.entries().at(index).normalised.size();
        }
        const char16_t c = text[at].unicode();
        if ((c == zwj || c == zwnj) && at > 0 && isMalayalam(text[at - 1].unicode())) {
            // A joiner no entry holds: the glyph font draws the virama or
            // the conjunct as its glyphs say, and has no use for it.
        } else if (isNeutral(c) || map_.sharesWithUnicode(c)) {
            // Blanks, and digits and punctuation that mean the same in the
            // glyph font, go with the piece before them, or with the first piece.
            if (pieces.isEmpty())
                pieces.append({QString(), false});
            pieces.back().text.append(QChar(c));
        } else {
            if (isMalayalam(c))
                ++missing;
            appendPiece(pieces, QStringView(text).mid(at, 1), false, map_);
        }
        return at + 1;
    };

    // The cluster at text[at] (a consonant): where it ends, without a ra
    // sign split off, and the pre-base signs after it, in Unicode order.
    struct Cluster
    {
        qsizetype end = 0;
        qsizetype after = 0;
        QList<int> signs;
    };
    auto clusterAt = [&](qsizetype at) {
        Cluster cluster;
        qsizetype end = at + 1;
        while (end + 1 < n && text[end].unicode() == virama && isConsonant(text[end + 1].unicode()))
            end += 2;
        cluster.end = end;
        if (raSign_ && end - at >= 3 && QStringView(text).mid(end - 2, 2) == raSign
            && map_.entryForUnicode(text.mid(at, end - at)) < 0) {
            cluster.end = end - 2;
            cluster.signs.append(map_.entryForUnicode(raSign));
        }
        cluster.after = end;
        while (cluster.after < n && cluster.signs.size() < 3 && isPreBaseVowelSign(text[cluster.after].unicode())) {
            const int sign = map_.entryForUnicode(text.mid(cluster.after, 1));
            if (sign < 0 || !map_.entries().at(sign).preBase)
                break;
            cluster.signs.append(sign);
            ++cluster.after;
        }
        return cluster;
    };

    qsizetype i = 0;
    while (i < n) {
        if (!isConsonant(text[i].unicode())) {
            // A virama before a ra that starts a cluster of its own with signs
            // is no ra sign.
            const bool viramaAlone = text[i].unicode() == virama && i + 1 < n
                                     && text[i + 1].unicode() == letterRa && !clusterAt(i + 1).signs.isEmpty();
            i = convertOne(i, viramaAlone ? i + 1 : n);
            continue;
        }
        const Cluster cluster = clusterAt(i);
        if (cluster.signs.isEmpty()) {
            i = convertOne(i, n);
            continue;
        }
        for (qsizetype s = cluster.signs.size() - 1; s >= 0; --s)
            appendPiece(pieces, map_.entries().at(cluster.signs.at(s)).glyphs, true, map_);
        for (qsizetype k = i; k < cluster.end;)
            k = convertOne(k, cluster.end);
        i = cluster.after;
    }
    if (unexpressed)
        *unexpressed = missing;
    return pieces;
}

QString UnicodeToGlyph::convertText(QStringView unicode, qint64 *unexpressed) const
{
    QString out;
    for (const ConvertedPiece &piece : convert(unicode, unexpressed))
        out += piece.text;
    return out;
}

} // namespace unicode
