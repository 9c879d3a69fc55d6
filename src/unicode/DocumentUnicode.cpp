#include "DocumentUnicode.h"

#include "DocumentNotes.h"
#include "GlyphFont.h"
#include "GlyphToUnicode.h"
#include "MalayalamText.h"
#include "UnicodeToGlyph.h"

#include <QHash>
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

// Whether runs are in the glyph font, by their format's index: a document
// has few formats and many runs.
class GlyphRunTest
{
public:
    explicit GlyphRunTest(const QTextDocument &document) : document_(document) {}
    bool operator()(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        auto found = known_.constFind(index);
        if (found == known_.cend()) {
            const QTextCharFormat format = fragment.charFormat();
            found = known_.insert(index, isGlyphFontRun(format, document_) && !format.isImageFormat()
                                             && format.objectType() == QTextFormat::NoObject);
        }
        return *found;
    }

private:
    const QTextDocument &document_;
    QHash<int, bool> known_;
};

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

bool isGlyphFontRun(const QTextCharFormat &format, const QTextDocument &document)
{
    const QStringList families = format.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? document.defaultFont().family() : families.first();
    return family.compare(glyphFontName(), Qt::CaseInsensitive) == 0;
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
    GlyphToUnicode converter(map);
    QString out;
    out.reserve(document.characterCount() + document.characterCount() / 4);
    // One copy of the text, read in place run by run.
    const QString raw = document.toRawText();
    GlyphRunTest isGlyphRun(document);
    int position = 0; // kept by counting: each block's text, then its separator
    qint64 paragraph = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        converter.setParagraph(++paragraph);
        if (position > 0)
            out += QLatin1Char('\n');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QStringView text = QStringView(raw).mid(position, fragment.length());
            position += fragment.length();
            if (isGlyphRun(fragment)) {
                // An object character in glyph text is left out and ends a
                // cluster, as a picture does.
                qsizetype start = 0;
                for (qsizetype object; (object = text.indexOf(QChar::ObjectReplacementCharacter, start)) >= 0;
                     start = object + 1) {
                    converter.feed(text.sliced(start, object - start), out);
                    converter.finish(out);
                }
                converter.feed(text.sliced(start), out);
                continue;
            }
            converter.finish(out);
            for (const QChar c : text) {
                if (c == QChar::ObjectReplacementCharacter)
                    continue;
                out += (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) ? QChar(u'\n') : c;
            }
        }
        converter.finish(out);
        ++position;
    }
    // A line break inside a glyph run passes the converter unchanged.
    out.replace(QChar::LineSeparator, QLatin1Char('\n'));
    if (unmapped)
        *unmapped = converter.unmappedCodes();
    return out;
}

QString unicodeTextWithNotes(const QTextDocument &document, const GlyphMap &map, UnmappedCodes *unmapped)
{
    UnmappedCodes codes;
    QString text = unicodeText(document, map, &codes);
    // A note's paragraphs are counted after the body's.
    qint64 paragraphs = document.blockCount();
    text += notesAfterBody(document, [&](const QTextDocument &note) {
        UnmappedCodes inNote;
        QString noteText = unicodeText(note, map, &inNote);
        codes.merge(inNote, paragraphs);
        paragraphs += note.blockCount();
        return noteText;
    });
    if (unmapped)
        *unmapped = codes;
    return text;
}

UnmappedCodes convertGlyphRunsToUnicode(QTextDocument &document, const GlyphMap &map, const QString &font)
{
    GlyphToUnicode converter(map);
    QList<Replacement> replacements;
    // The glyph runs in a row that the converter is fed, each with where it
    // starts among the glyphs fed; a syllable goes to the run it starts in.
    QList<qint64> runStarts;
    qint64 fed = 0;
    QString out;
    QList<qint64> positions;
    GlyphRunTest isGlyphRun(document);
    auto closeRow = [&] {
        if (runStarts.isEmpty())
            return;
        converter.finish(out, &positions);
        const qsizetype first = replacements.size() - runStarts.size();
        qsizetype run = 0;
        const bool placed = positions.size() == out.size(); // one position per character
        for (qsizetype i = 0; i < out.size(); ++i) {
            while (placed && run + 1 < runStarts.size() && positions.at(i) >= runStarts.at(run + 1))
                ++run;
            replacements[first + run].parts.front().first.append(out.at(i));
        }
        runStarts.clear();
        out.clear();
        positions.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        converter.setParagraph(block.blockNumber() + 1);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isGlyphRun(fragment) || holdsObject(fragment)) {
                closeRow();
                continue;
            }
            QTextCharFormat format = fragment.charFormat();
            format.setFontFamilies({font});
            replacements.append({fragment.position(), fragment.length(), {{QString(), format}}});
            runStarts.append(fed);
            const QString text = fragment.text();
            converter.feed(text, out, &positions);
            fed += text.size();
        }
        closeRow();
    }
    apply(document, replacements);
    return converter.unmappedCodes();
}

namespace {

// Whether `c` after `previous` goes on the syllable `previous` stands in:
// signs after a letter, a consonant after a virama, റ after chillu ൻ.
bool continuesSyllable(char16_t previous, char16_t c)
{
    if (!isMalayalam(previous))
        return false;
    const bool sign = (c >= 0x0D00 && c <= 0x0D03) || (c >= 0x0D3B && c <= 0x0D4D) || c == 0x0D57
                      || c == 0x0D62 || c == 0x0D63 || c == zwj || c == zwnj;
    return sign || (previous == virama && isConsonant(c)) || (previous == chilluN && c == letterRra);
}

struct FormatRun
{
    QString text;
    QTextCharFormat format;
};

} // namespace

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
            if (fragment.charFormat().isImageFormat() || holdsObject(fragment)) {
                flush();
                continue;
            }
            const QString text = fragment.text();
            if (segmentStart < 0)
                segmentStart = fragment.position();
            segmentLength += fragment.length();
            malayalam = malayalam || UnicodeToGlyph::holdsMalayalam(text);
            qsizetype moved = 0;
            if (!runs.isEmpty() && !runs.back().text.isEmpty()) {
                char16_t previous = runs.back().text.back().unicode();
                while (moved < text.size() && continuesSyllable(previous, text.at(moved).unicode()))
                    previous = text.at(moved++).unicode();
                runs.back().text += text.left(moved);
            }
            if (moved < text.size())
                runs.append({text.mid(moved), fragment.charFormat()});
        }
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
                if (one.count++ == 0)
                    one.paragraph = block.blockNumber() + 1;
            }
        }
    }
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
