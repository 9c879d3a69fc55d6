/*
 * Reads lines of the form glyphs=unicode into a map and builds the lookups for both directions.
 * fromBytes() gathers the errors of the line reader and its own about conflicting lines, and
 * returns a map only when there are none and at least one entry was read. index() comes last
 * because its tables hold positions in entries_: adding or reordering entries afterwards would
 * leave them wrong.
 */
#include "GlyphMap.h"
#include "CheckedFileRead.h"

#include "MalayalamText.h"
#include "Normalisation.h"
#include "PairLines.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace unicode {

namespace {

// Returns a message about the first character that does not fit, or an empty string when the side
// is good.
QString checkGlyphs(const QString &side)
{
    for (const QChar c : side) {
        if (!isGlyphCode(glyphCodeOfWindows1252(c.unicode())))
            return QStringLiteral("\"%1\" (U+%2) on the left is no glyph code (33 to 126, 128 to 255 but 160)")
                .arg(QString(c))
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

QString checkUnicode(const QString &side)
{
    for (const QChar c : side) {
        if (!isMapUnicode(c.unicode()))
            return QStringLiteral("\"%1\" (U+%2) on the right is no Unicode Malayalam")
                .arg(QString(c))
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

// Takes the normalised text: a single vowel sign that stands before its consonant, or virama and
// ra.
bool isPreBaseSign(const QString &unicode)
{
    if (unicode.size() == 1)
        return isPreBaseVowelSign(unicode.at(0).unicode());
    return unicode.size() == 2 && unicode.at(0) == QChar(virama) && unicode.at(1) == QChar(letterRa);
}

} // namespace

std::optional<GlyphMap> GlyphMap::readFile(const QString &path, QString *error)
{
    QByteArray bytes;
    if (const QString reason = readWholeFile(path, &bytes); !reason.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, reason);
        return std::nullopt;
    }
    return fromBytes(bytes, path, error);
}

std::optional<GlyphMap> GlyphMap::fromBytes(const QByteArray &bytes, const QString &name, QString *error)
{
    QList<PairLineError> errors;
    const QList<PairLine> lines = readPairLines(bytes, name, checkGlyphs, checkUnicode, &errors);
    GlyphMap map;
    QHash<QString, int> seen; // glyphs -> entry
    for (const PairLine &line : lines) {
        // Codes 128 to 159 may be written as their Windows-1252 characters.
        QString glyphs = line.left;
        // Done before the search for duplicates, so both spellings of a code meet: a line with €
        // and one with code 128 have the same glyphs.
        for (QChar &c : glyphs)
            c = QChar(glyphCodeOfWindows1252(c.unicode()));
        if (const int earlier = seen.value(glyphs, -1); earlier >= 0) {
            // Compares the right sides as written, not normalised, so two spellings of the same
            // text are reported as a conflict.
            if (map.entries_.at(earlier).unicode == line.right)
                continue; // the same line twice says nothing new
            errors.append({line.line, QStringLiteral("%1:%2: \"%3\" was already given another meaning on line %4")
                                          .arg(name)
                                          .arg(line.line)
                                          .arg(line.left)
                                          .arg(map.entries_.at(earlier).line)});
            // Goes on reading, so all conflicts are reported at once.
            continue;
        }
        GlyphMapEntry entry;
        entry.glyphs = glyphs;
        entry.unicode = line.right;
        entry.normalised = normalise(line.right);
        entry.preBase = isPreBaseSign(entry.normalised);
        entry.line = line.line;
        // The size before the append is the index the new entry will have.
        seen.insert(entry.glyphs, int(map.entries_.size()));
        map.entries_.append(entry);
    }
    // A single bad line rejects the whole file; no partly read map is handed out.
    if (!errors.isEmpty()) {
        if (error)
            *error = joinPairLineErrors(errors);
        return std::nullopt;
    }
    if (map.entries_.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: the file holds no line \"glyphs=unicode\"").arg(name);
        return std::nullopt;
    }
    map.index();
    return map;
}

QStringList GlyphMap::chillusInOlderForm() const
{
    // ണ ന ര ല ള ക with a virama, for a code of its own, where the map has
    // no atomic chillu of that consonant.
    static const QString consonants = QStringLiteral("\u0D23\u0D28\u0D30\u0D32\u0D33\u0D15");
    // Runs parallel to `consonants`: ന is at index 1 there, and so is its chillu ൻ here. The two
    // strings must keep the same order.
    static const QString chillus = QStringLiteral("\u0D7A\u0D7B\u0D7C\u0D7D\u0D7E\u0D7F");
    QStringList found;
    for (const GlyphMapEntry &entry : entries_) {
        const QString &u = entry.unicode;
        if (u.size() != 2 || u.at(1) != QChar(virama) || !consonants.contains(u.at(0)))
            continue;
        const QChar chillu = chillus.at(consonants.indexOf(u.at(0)));
        if (entryForUnicode(QString(chillu)) < 0 && !found.contains(u))
            found << u;
    }
    return found;
}

bool GlyphMap::sharesWithUnicode(char16_t c) const { return isSharedAscii(c) && !claims(c); }

// Reads the first character of both sides of each entry, so neither side may be empty.
void GlyphMap::index()
{
    for (int i = 0; i < entries_.size(); ++i) {
        const GlyphMapEntry &entry = entries_.at(i);
        // Each code of a sequence is claimed, not just its first.
        for (const QChar code : entry.glyphs)
            claimed_[code.unicode() & 0xFF] = true;
        byGlyph_[entry.glyphs.at(0).unicode()].append(i);
        longestGlyphs_ = std::max(longestGlyphs_, int(entry.glyphs.size()));
        // Where several glyph sequences give the same text, the earliest in the file is used for
        // the way back to glyphs; the others still serve for reading glyphs.
        if (!exactUnicode_.contains(entry.normalised)) {
            exactUnicode_.insert(entry.normalised, i);
            byUnicode_[entry.normalised.at(0).unicode()].append(i);
        }
    }
    auto longerGlyphs = [this](int a, int b) { return entries_.at(a).glyphs.size() > entries_.at(b).glyphs.size(); };
    // Puts longer sequences first, so a search from the front meets the longest match before its
    // own beginnings. The stable sort keeps entries of equal length in file order.
    for (QList<int> &list : byGlyph_)
        std::stable_sort(list.begin(), list.end(), longerGlyphs);
    auto longerUnicode = [this](int a, int b) {
        return entries_.at(a).normalised.size() > entries_.at(b).normalised.size();
    };
    for (QList<int> &list : byUnicode_)
        std::stable_sort(list.begin(), list.end(), longerUnicode);
}

} // namespace unicode
