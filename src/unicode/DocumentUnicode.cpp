/*
 * Converts whole documents in both directions by walking their blocks and fragments in order.
 * Toward Unicode, RunMaps picks the glyph map of each run and Converters keeps one GlyphToUnicode
 * per map, which is fed run after run and finished where a cluster must end. Toward glyph codes,
 * the runs between pictures are gathered and converted together. The functions that change the
 * document only collect Replacements during the walk and apply them after it, because an edit
 * would upset the fragments and positions still being read.
 */
#include "DocumentUnicode.h"

#include "DocumentNotes.h"
#include "GlyphFont.h"
#include "GlyphToUnicode.h"
#include "MalayalamText.h"
#include "UnicodeToGlyph.h"

#include <QHash>
#include <map>
#include <memory>
#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace unicode {

namespace {

bool holdsObject(const QTextFragment &fragment)
{
    return fragment.text().contains(QChar::ObjectReplacementCharacter);
}

// The map of each run, by its format's index (a document has few formats
// and many runs): null for runs that are no legacy font's glyph codes, and
// for a legacy font with no usable map, whose name is then noted.
class RunMaps
{
public:
    RunMaps(const QTextDocument &document, const GlyphMapSet &maps) : document_(document), maps_(maps) {}
    const GlyphMap *operator()(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        auto found = known_.constFind(index);
        if (found == known_.cend()) {
            const QTextCharFormat format = fragment.charFormat();
            const GlyphMap *map = nullptr;
            // Pictures and other text objects get no map, whatever font their format names.
            if (!format.isImageFormat() && format.objectType() == QTextFormat::NoObject) {
                const QString family = familyOf(format, document_);
                if (maps_.isLegacyFont(family)) {
                    map = maps_.mapFor(family);
                    if (!map && !withoutMap_.contains(family, Qt::CaseInsensitive))
                        withoutMap_ << family;
                }
            }
            // A null map is stored too, so the font of each format index is looked up once. The
            // indexes belong to this document's formats, so the object must not outlive a change
            // to them.
            found = known_.insert(index, map);
        }
        return *found;
    }
    const QStringList &withoutMap() const { return withoutMap_; }

private:
    const QTextDocument &document_;
    const GlyphMapSet &maps_;
    QHash<int, const GlyphMap *> known_;
    QStringList withoutMap_;
};

// One converter for each map a document's runs use.
class Converters
{
public:
    // `map` must not be null. Fonts that share a map share its converter, so a cluster can go on
    // from one to the other. A converter stays at its address when others are added, which lets
    // callers keep pointers to it and compare them.
    GlyphToUnicode &of(const GlyphMap *map)
    {
        auto &slot = converters_[map];
        if (!slot)
            slot = std::make_unique<GlyphToUnicode>(*map);
        return *slot;
    }
    UnmappedCodes unmapped() const
    {
        UnmappedCodes codes;
        for (const auto &[map, converter] : converters_)
            codes.merge(converter->unmappedCodes());
        return codes;
    }

private:
    std::map<const GlyphMap *, std::unique_ptr<GlyphToUnicode>> converters_;
};

void noteFonts(QStringList *into, const QStringList &fonts)
{
    if (!into)
        return;
    for (const QString &font : fonts)
        if (!into->contains(font, Qt::CaseInsensitive))
            into->append(font);
}

// A stretch of the document and what takes its place. The position is the one before any edit, and
// the parts go in one after the other, each in its own format; if they hold no text, the stretch
// is just removed.
struct Replacement
{
    int position;
    int length;
    QList<std::pair<QString, QTextCharFormat>> parts;
};

// Replaces from the last to the first, so earlier positions stay valid.
void apply(QTextDocument &document, const QList<Replacement> &replacements)
{
    QTextCursor cursor(&document);
    // This needs the list in document order without overlaps. With stretches at 0 and 10, the one
    // at 10 is replaced first, and whatever length it gains or loses leaves position 0 alone.
    for (qsizetype i = replacements.size() - 1; i >= 0; --i) {
        const Replacement &r = replacements.at(i);
        cursor.setPosition(r.position);
        cursor.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        for (const auto &[text, format] : r.parts)
            cursor.insertText(text, format);
    }
}

} // namespace

QString familyOf(const QTextCharFormat &format, const QTextDocument &document)
{
    const QStringList families = format.fontFamilies().toStringList();
    // Only the first family counts; those after it are fallbacks.
    return families.isEmpty() ? document.defaultFont().family() : families.first();
}

bool isGlyphFontRun(const QTextCharFormat &format, const QTextDocument &document)
{
    return familyOf(format, document).compare(glyphFontName(), Qt::CaseInsensitive) == 0;
}

QString unicodeText(const QTextDocument &document, const GlyphMap &map, qint64 *unmapped)
{
    UnmappedCodes codes;
    QString text = unicodeText(document, map, &codes);
    if (unmapped)
        *unmapped = codes.total();
    return text;
}

QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMap &map, qint64 *unmapped)
{
    UnmappedCodes codes;
    QString text = unicodeTextWithNotes(document, map, &codes);
    if (unmapped)
        *unmapped = codes.total();
    return text;
}

QString unicodeText(const QTextDocument &document, const GlyphMap &map, UnmappedCodes *unmapped)
{
    return unicodeText(document, GlyphMapSet(&map), unmapped, nullptr);
}

QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMap &map, UnmappedCodes *unmapped)
{
    return unicodeTextWithNotes(document, GlyphMapSet(&map), unmapped, nullptr);
}

UnmappedCodes convertGlyphRunsToUnicode(QTextDocument &document, const GlyphMap &map, const QString &font)
{
    return convertGlyphRunsToUnicode(document, GlyphMapSet(&map), font, nullptr);
}

QString unicodeText(const QTextDocument &document, const GlyphMapSet &maps, UnmappedCodes *unmapped,
                    QStringList *fontsWithoutMap)
{
    Converters converters;
    GlyphToUnicode *converter = nullptr; // of the glyph runs in a row
    // Writes out what the open converter still holds back and marks the row as ended; does nothing
    // when no row is open.
    auto finish = [&](QString &out) {
        if (converter)
            converter->finish(out);
        converter = nullptr;
    };
    QString out;
    out.reserve(document.characterCount() + document.characterCount() / 4);
    // One copy of the text, read in place run by run.
    const QString raw = document.toRawText();
    RunMaps mapOf(document, maps);
    int position = 0; // kept by counting: each block's text, then its separator
    qint64 paragraph = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        ++paragraph;
        // Tests the position and not the text written, so an empty first paragraph keeps its line:
        // its separator has already moved the position to 1 when the second block begins.
        if (position > 0)
            out += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The raw text has one character per document position, so the running position and
            // the fragment's length cut out exactly this run.
            const QStringView text = QStringView(raw).mid(position, fragment.length());
            position += fragment.length();
            if (const GlyphMap *map = mapOf(fragment)) {
                // A cluster goes on across runs of one font, not into another's.
                GlyphToUnicode &wanted = converters.of(map);
                // Must come before the new converter is taken up, because finish() acts on the old
                // one and then clears the pointer.
                if (converter != &wanted)
                    finish(out);
                converter = &wanted;
                converter->setParagraph(paragraph);
                // An object character in glyph text is left out and ends a
                // cluster, as a picture does.
                qsizetype start = 0;
                for (qsizetype object; (object = text.indexOf(QChar::ObjectReplacementCharacter, start)) >= 0;
                     start = object + 1) {
                    // For two glyphs, an object and two more glyphs, this feeds the first two and
                    // closes their cluster; the last two are fed after the loop as a new one.
                    converter->feed(text.sliced(start, object - start), out);
                    converter->finish(out);
                }
                converter->feed(text.sliced(start), out);
                continue;
            }
            finish(out);
            for (const QChar c : text) {
                if (c == QChar::ObjectReplacementCharacter)
                    continue;
                out += (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(u'\n') : c;
            }
        }
        // No cluster goes on into the next paragraph.
        finish(out);
        ++position;
    }
    // A line break inside a glyph run passes the converter unchanged.
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (unmapped)
        *unmapped = converters.unmapped();
    noteFonts(fontsWithoutMap, mapOf.withoutMap());
    return out;
}

QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMapSet &maps, UnmappedCodes *unmapped,
                             QStringList *fontsWithoutMap)
{
    UnmappedCodes codes;
    QString text = unicodeText(document, maps, &codes, fontsWithoutMap);
    // A note's paragraphs are counted after the body's.
    qint64 paragraphs = document.blockCount();
    text += notesAfterBody(document, [&](const QTextDocument &note) {
        UnmappedCodes inNote;
        QString noteText = unicodeText(note, maps, &inNote, fontsWithoutMap);
        // Each note is converted as a document of its own, numbered from 1, so its numbers are
        // shifted here. With a body of 10 paragraphs and a first note of 2, a code in the first
        // paragraph of the second note counts as being in paragraph 13.
        codes.merge(inNote, paragraphs);
        paragraphs += note.blockCount();
        return noteText;
    });
    if (unmapped)
        *unmapped = codes;
    return text;
}

UnmappedCodes convertGlyphRunsToUnicode(QTextDocument &document, const GlyphMapSet &maps, const QString &font,
                                        QStringList *fontsWithoutMap)
{
    Converters converters;
    // Kept for the whole document and not reset when a row closes, because the positions a
    // converter reports are compared with these running counts.
    std::map<const GlyphToUnicode *, qint64> fed; // glyphs fed to each converter so far
    GlyphToUnicode *converter = nullptr;
    QList<Replacement> replacements;
    // The glyph runs in a row that one converter is fed, each with where it
    // starts among the glyphs fed; a syllable goes to the run it starts in.
    QList<qint64> runStarts;
    QString out;
    QList<qint64> positions;
    RunMaps mapOf(document, maps);
    // Ends a row: the converter writes out its last cluster, and each character of the result is
    // handed to the replacement of the run its glyphs came from. It must run before `converter` is
    // changed.
    auto closeRow = [&] {
        if (runStarts.isEmpty())
            return;
        converter->finish(out, &positions);
        // Each run of the row added one replacement and one start, so the row's replacements are
        // the last ones. With 5 replacements and 2 runs, the row begins at index 3.
        const qsizetype first = replacements.size() - runStarts.size();
        qsizetype run = 0;
        // When the two sizes differ, the characters cannot be placed and the whole row's text goes
        // to its first run: no text is lost, only the later runs' formats.
        const bool placed = positions.size() == out.size(); // one position per character
        for (qsizetype i = 0; i < out.size(); ++i) {
            // With runs starting at 0 and 3, characters at positions 0, 0, 2 and 3 go three to the
            // first run and one to the second. The run only moves forward, so a character with a
            // smaller position than the one before stays in the later run.
            while (placed && run + 1 < runStarts.size() && positions.at(i) >= runStarts.at(run + 1))
                ++run;
            // Each replacement was made with one part of empty text. A run that receives no
            // character keeps it empty, and its glyphs are removed.
            replacements[first + run].parts.front().first.append(out.at(i));
        }
        runStarts.clear();
        out.clear();
        positions.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment with an object character is kept whole and ends the row, since replacing
            // its text would delete the object.
            const GlyphMap *map = holdsObject(fragment) ? nullptr : mapOf(fragment);
            if (!map) {
                closeRow();
                continue;
            }
            GlyphToUnicode &wanted = converters.of(map);
            if (converter != &wanted)
                closeRow();
            converter = &wanted;
            converter->setParagraph(block.blockNumber() + 1);
            QTextCharFormat format = fragment.charFormat();
            format.setFontFamilies({font});
            replacements.append({fragment.position(), fragment.length(), {{QString(), format}}});
            qint64 &count = fed[converter];
            // The start is noted before feeding and the count raised after it. Runs of 4 and 3
            // glyphs start at 0 and 4, and the converter's next run starts at 7, even in a later
            // row.
            runStarts.append(count);
            const QString text = fragment.text();
            converter->feed(text, out, &positions);
            count += text.size();
        }
        closeRow();
    }
    // The replacements were collected in document order, as apply() needs.
    apply(document, replacements);
    noteFonts(fontsWithoutMap, mapOf.withoutMap());
    return converters.unmapped();
}

namespace {

// Whether `c` after `previous` goes on the syllable `previous` stands in:
// signs after a letter, a consonant after a virama, റ after chillu ൻ.
bool continuesSyllable(char16_t previous, char16_t c)
{
    if (!isMalayalam(previous))
        return false;
    // The joiners count as signs, so a zwj or zwnj stays with the Malayalam character before it.
    const bool sign = (c >= 0x0D00 && c <= 0x0D03) || (c >= 0x0D3B && c <= 0x0D4D) || c == 0x0D57
                      || c == 0x0D62 || c == 0x0D63 || c == zwj || c == zwnj;
    // The caller tests one character after another, so a conjunct holds together link by link: in
    // ക്ഷ the virama goes on from ക as a sign, and ഷ goes on from the virama as a consonant.
    return sign || (previous == virama && isConsonant(c)) || (previous == chilluN && c == letterRra);
}

struct FormatRun
{
    QString text;
    QTextCharFormat format;
};

} // namespace

// Gathers the text of each stretch between pictures into runs, moving the characters that go on a
// syllable back into the run where it began, and then converts run by run. Each syllable is thus
// converted whole, even where the format changes inside it.
qint64 convertUnicodeRunsToGlyphs(QTextDocument &document, const GlyphMap &map, const QString &glyphFont)
{
    const UnicodeToGlyph reverse(map);
    qint64 kept = 0;
    QList<Replacement> replacements;
    // The runs between two pictures (or the paragraph's ends), with each
    // syllable in the format of its first letter; replaced as a whole when
    // they hold Malayalam.
    QList<FormatRun> runs;
    int segmentStart = -1;
    int segmentLength = 0;
    bool malayalam = false;
    auto flush = [&] {
        // A stretch without Malayalam gets no replacement and stays untouched. One that holds some
        // is rewritten from end to end, other text included, because letters may have moved from
        // one run to another.
        if (malayalam) {
            Replacement replacement{segmentStart, segmentLength, {}};
            for (const FormatRun &run : std::as_const(runs)) {
                if (!UnicodeToGlyph::holdsMalayalam(run.text)) {
                    replacement.parts.append({run.text, run.format});
                    continue;
                }
                qint64 missing = 0;
                QTextCharFormat glyphFormat = run.format;
                glyphFormat.setFontFamilies({glyphFont});
                // Pieces that did not become glyph codes keep the run's own format, and so their
                // Unicode font.
                for (const ConvertedPiece &piece : reverse.convert(run.text, &missing))
                    replacement.parts.append({piece.text, piece.glyphs ? glyphFormat : run.format});
                kept += missing;
            }
            replacements.append(replacement);
        }
        runs.clear();
        segmentStart = -1;
        segmentLength = 0;
        malayalam = false;
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The picture stays outside every replacement, so rewriting the text around it does
            // not touch it.
            if (fragment.charFormat().isImageFormat() || holdsObject(fragment)) {
                flush();
                continue;
            }
            const QString text = fragment.text();
            // The fragments of a stretch follow each other without a gap, so the first position
            // and the sum of the lengths describe it.
            if (segmentStart < 0)
                segmentStart = fragment.position();
            segmentLength += fragment.length();
            malayalam = malayalam || UnicodeToGlyph::holdsMalayalam(text);
            qsizetype moved = 0;
            if (!runs.isEmpty() && !runs.back().text.isEmpty()) {
                char16_t previous = runs.back().text.back().unicode();
                // `previous` moves along with each character taken. After a run ending in ക, the
                // fragment ്ഷമ gives up its virama and then ഷ, while മ begins a new syllable:
                // `moved` ends at 2 and only മ keeps the fragment's format.
                while (moved < text.size() && continuesSyllable(previous, text.at(moved).unicode()))
                    previous = text.at(moved++).unicode();
                runs.back().text += text.left(moved);
            }
            // A fragment that was moved entirely into the run before it leaves no run of its own.
            if (moved < text.size())
                runs.append({text.mid(moved), fragment.charFormat()});
        }
        // Flushing at each paragraph's end keeps the separator out of the replaced stretch;
        // otherwise paragraphs would be joined.
        flush();
    }
    apply(document, replacements);
    return kept;
}

QStringList keptMalayalam(const QTextDocument &document)
{
    struct Seen
    {
        qint64 count = 0;
        int paragraph = 0;
    };
    // A QMap iterates by key, which puts the lines in code order.
    QMap<char16_t, Seen> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (isGlyphFontRun(fragment.charFormat(), document))
                continue;
            for (const QChar c : fragment.text()) {
                if (!isMalayalam(c.unicode()))
                    continue;
                Seen &one = seen[c.unicode()];
                // The count is compared before it is raised, so the paragraph is set at the first
                // occurrence only.
                if (one.count++ == 0)
                    one.paragraph = block.blockNumber() + 1;
            }
        }
    }
    // The first arg() takes two strings and fills %1 and %2 together; each later one fills the
    // lowest place left. The code 0xD60 becomes "D60" and is padded to "0D60".
    QStringList lines;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        lines << QStringLiteral("U+%1 %2 (%3 %4, first in paragraph %5)")
                     .arg(QString::number(it.key(), 16).toUpper().rightJustified(4, QLatin1Char('0')), QString(QChar(it.key())))
                     .arg(it->count)
                     .arg(it->count == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                     .arg(it->paragraph);
    return lines;
}

} // namespace unicode
