#include "GlyphToUnicode.h"

#include "MalayalamText.h"

#include <algorithm>

namespace unicode {

GlyphToUnicode::GlyphToUnicode(const GlyphMap &map) : map_(map)
{
    for (char16_t c = 0; c < 256; ++c) {
        const QList<int> &candidates = map_.startingWithGlyph(c);
        direct_[c] = 0;
        if (candidates.isEmpty()) {
            if (normaliser_.passesUnheld(c))
                direct_[c] = kDirect | c | (isGlyphCode(c) && !map_.sharesWithUnicode(c) ? kUnmapped : 0);
            continue;
        }
        const GlyphMapEntry &entry = map_.entries().at(candidates.first());
        if (entry.glyphs.size() == 1 && !entry.preBase && entry.unicode.size() == 1
            && normaliser_.passesUnheld(entry.unicode.at(0).unicode()))
            direct_[c] = kDirect | entry.unicode.at(0).unicode();
    }
}

QString GlyphToUnicode::convert(const GlyphMap &map, QStringView glyphs, qint64 *unmapped)
{
    GlyphToUnicode converter(map);
    QString out;
    out.reserve(glyphs.size() + glyphs.size() / 2);
    converter.feed(glyphs, out);
    converter.finish(out);
    if (unmapped)
        *unmapped = converter.unmappedCount();
    return out;
}

void GlyphToUnicode::feed(QStringView glyphs, QString &out, QList<qint64> *positions)
{
    positions_ = positions;
    // A document read through Windows-1252 (a legacy font other than the
    // program's own) holds codes 128 to 159 as that code page's characters.
    QString translated;
    if (std::any_of(glyphs.begin(), glyphs.end(), [](QChar c) {
            return c.unicode() >= 0x100 && glyphCodeOfWindows1252(c.unicode()) != c.unicode();
        })) {
        translated = glyphs.toString();
        for (QChar &c : translated)
            c = QChar(glyphCodeOfWindows1252(c.unicode()));
        glyphs = translated;
    }
    // A match can only need the next longestGlyphs() - 1 codes, which are
    // held until the next piece.
    if (input_.isEmpty()) {
        const qsizetype used = convert(glyphs, false, out);
        input_ = glyphs.mid(used).toString();
        inputFrom_ += used;
        return;
    }
    input_.append(glyphs);
    const qsizetype used = convert(input_, false, out);
    input_.remove(0, used);
    inputFrom_ += used;
}

void GlyphToUnicode::finish(QString &out, QList<qint64> *positions)
{
    positions_ = positions;
    // The order is that of the stages: matching may add to the cluster, and the cluster goes into
    // the normaliser. inputFrom_ keeps counting, so positions go on across finish().
    inputFrom_ += convert(input_, true, out);
    input_.clear();
    endCluster(out);
    normaliser_.finish(out, positions_);
}

qsizetype GlyphToUnicode::convert(QStringView input, bool all, QString &out)
{
    const qsizetype n = input.size();
    const qsizetype keep = all ? 0 : map_.longestGlyphs() - 1;
    const QChar *text = input.data();
    qsizetype i = 0;
    while (i < n - keep) {
        if (!positions_ && signs_.isEmpty() && normaliser_.holdsNothing()) {
            // Codes that stand for one character no rule touches go straight
            // out, as many in a row as there are.
            qsizetype end = i;
            while (end < n - keep && text[end].unicode() < 256 && (direct_[text[end].unicode()] & kDirect))
                ++end;
            if (end > i) {
                const qsizetype at = out.size();
                out.resize(at + (end - i));
                char16_t *to = reinterpret_cast<char16_t *>(out.data()) + at;
                for (; i < end; ++i) {
                    const quint32 d = direct_[text[i].unicode()];
                    *to++ = char16_t(d);
                    if (d & kUnmapped)
                        unmapped_.add(char16_t(d), paragraph_);
                }
                if (i >= n - keep)
                    break;
            }
        }
        const char16_t c = text[i].unicode();
        const QList<int> &candidates = map_.startingWithGlyph(c);
        int matched = -1;
        for (const int index : candidates) {
            const QString &glyphs = map_.entries().at(index).glyphs;
            // Entries of one code start with c; longer ones come first.
            if (glyphs.size() == 1 || (glyphs.size() <= n - i && QStringView(text + i, glyphs.size()) == glyphs)) {
                matched = index;
                break;
            }
        }
        if (matched >= 0) {
            const GlyphMapEntry &entry = map_.entries().at(matched);
            emitToken(entry.unicode, entry.preBase, inputFrom_ + i, out);
            i += entry.glyphs.size();
        } else {
            if (isGlyphCode(c) && !map_.sharesWithUnicode(c))
                unmapped_.add(c, paragraph_);
            emitChar(c, inputFrom_ + i, out);
            ++i;
        }
    }
    return i;
}

void GlyphToUnicode::emitToken(QStringView unicode, bool preBase, qint64 from, QString &out)
{
    if (preBase) {
        // A sign after a cluster already begun belongs to the next one.
        if (!cluster_.isEmpty())
            endCluster(out);
        if (signs_.isEmpty())
            syllableFrom_ = from;
        signs_.append(unicode.toString());
        return;
    }
    if (signs_.isEmpty()) {
        normaliser_.push(unicode, out, from, positions_);
        return;
    }
    // One character at a time, because a token can hold a whole cluster and more, and the signs
    // must go in right where the cluster ends.
    for (const QChar c : unicode)
        emitChar(c.unicode(), from, out);
}

namespace {

const QString raSignText = QString(QChar(virama)) + QChar(letterRa);
const QString oldChilluN = QString(QChar(letterNa)) + QChar(virama) + QChar(zwj);

bool endsInChilluN(const QString &cluster)
{
    return cluster.endsWith(QChar(chilluN)) || cluster.endsWith(oldChilluN);
}

} // namespace

void GlyphToUnicode::emitChar(char16_t c, qint64 from, QString &out)
{
    if (signs_.isEmpty()) {
        normaliser_.push(c, out, from, positions_);
        return;
    }
    if (cluster_.isEmpty()) {
        if (isConsonant(c) || isChillu(c)) {
            cluster_.append(QChar(c));
            clusterFrom_ = from;
            chilluHeld_ = isChillu(c);
        } else {
            endCluster(out); // signs with no consonant stay where they were
            normaliser_.push(c, out, from, positions_);
        }
        return;
    }
    if (chilluHeld_) {
        // A sign before ൻറ belongs to ന്റ; a chillu takes no other.
        if (c == letterRra && endsInChilluN(cluster_)) {
            chilluHeld_ = false;
            cluster_.append(QChar(c));
            return;
        }
        endCluster(out);
        normaliser_.push(c, out, from, positions_);
        return;
    }
    if (viramaHeld_) {
        viramaHeld_ = false;
        if (isConsonant(c)) {
            cluster_.append(QChar(virama));
            cluster_.append(QChar(c));
            return;
        }
        if (c == zwj) { // consonant, virama and ZWJ: the old form of a chillu
            cluster_.append(QChar(virama));
            cluster_.append(QChar(zwj));
            chilluHeld_ = true;
            return;
        }
        const qint64 viramaFrom = clusterFrom_;
        endCluster(out);
        normaliser_.push(virama, out, viramaFrom, positions_);
        normaliser_.push(c, out, from, positions_);
        return;
    }
    if (c == virama) {
        viramaHeld_ = true;
        return;
    }
    endCluster(out);
    normaliser_.push(c, out, from, positions_);
}

void GlyphToUnicode::endCluster(QString &out)
{
    if (signs_.isEmpty())
        return;
    if (cluster_.isEmpty() || chilluHeld_) {
        // No cluster to go after: the signs stay as they were.
        for (const QString &sign : std::as_const(signs_))
            normaliser_.push(sign, out, syllableFrom_, positions_);
        normaliser_.push(cluster_, out, clusterFrom_, positions_);
    } else {
        // The whole syllable goes with its first consonant.
        normaliser_.push(cluster_, out, clusterFrom_, positions_);
        // The ra sign joins the cluster before any vowel sign (Xek and eXk
        // are both ക്രെ); of each kind, the sign nearest the cluster in
        // glyph order comes first after it.
        for (const bool ra : {true, false})
            for (qsizetype i = signs_.size() - 1; i >= 0; --i)
                if ((signs_.at(i) == raSignText) == ra)
                    normaliser_.push(signs_.at(i), out, clusterFrom_, positions_);
    }
    signs_.clear();
    cluster_.clear();
    chilluHeld_ = false;
    if (viramaHeld_) {
        viramaHeld_ = false;
        normaliser_.push(virama, out, clusterFrom_, positions_);
    }
}

} // namespace unicode
