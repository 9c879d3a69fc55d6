#include "TypedGlyphs.h"

#include "GlyphToUnicode.h"
#include "MalayalamText.h"
#include "UnicodeToGlyph.h"

namespace unicode {

namespace {
// The glyphs before a run taken into its conversion: enough for the longest syllable.
constexpr qsizetype contextLength = 12;
bool isRunCharacter(char16_t c) { return isMapUnicode(c); }
} // namespace

QString glyphCodesOfField(const GlyphMap &map, const QString &field, int *cursor)
{
    QString out;
    qsizetype at = 0;
    int mapped = -1; // where the cursor lands in `out`
    while (at < field.size()) {
        if (!isRunCharacter(field.at(at).unicode())) {
            if (cursor && mapped < 0 && *cursor == at)
                mapped = int(out.size());
            out += field.at(at++);
            continue;
        }
        qsizetype end = at;
        while (end < field.size() && isRunCharacter(field.at(end).unicode()))
            ++end;
        // The glyph codes just before the run, already in `out`.
        qsizetype from = out.size();
        while (from > 0 && out.size() - from < contextLength && isGlyphCode(out.at(from - 1).unicode()))
            --from;
        const QString before = out.mid(from);
        const QString joined = GlyphToUnicode::convert(map, before) + field.mid(at, end - at);
        out.truncate(from);
        out += UnicodeToGlyph(map).convertText(joined);
        // A cursor in or at the end of the run goes after what it became.
        if (cursor && mapped < 0 && *cursor > at && *cursor <= end)
            mapped = int(out.size());
        at = end;
    }
    if (cursor)
        *cursor = mapped < 0 ? int(out.size()) : mapped;
    return out;
}

} // namespace unicode
