/*
 * Builds the font and colour tables from pieces handed over in file order, then answers lookups by
 * number. A font entry is opened, described and given its name in raw bytes, which are decoded
 * once the name ends or a ready character follows them. Lookups share one cached entry, so changes
 * to an entry drop that cache first. Colours gather in three components until a semicolon stores
 * them and starts afresh.
 */
#include "RtfTables.h"

#include "RtfCodepages.h"
#include "RtfFormats.h"

namespace rtf {

namespace {

constexpr int kSymbolCharset = 2;

bool isGlyphFontName(const QString &name)
{
    return name.compare(QLatin1String("Ombrita"), Qt::CaseInsensitive) == 0;
}

} // namespace

FontTable::Font *FontTable::defining()
{
    forgetShown(); // the entry is about to change
    if (defining_ < 0)
        return nullptr;
    auto it = fonts_.find(defining_);
    return it == fonts_.end() ? nullptr : &*it;
}

void FontTable::beginFont(int number)
{
    endFont();
    forgetShown();
    // A number already in the table may be defined again even when the table is full; a new one
    // then leaves no entry open, so its charset and name are ignored.
    if (fonts_.contains(number) || fonts_.size() < kMaxTableEntries) {
        defining_ = number;
        fonts_[number] = Font();
    } else {
        defining_ = -1;
    }
}

void FontTable::setCharset(int charset)
{
    if (Font *font = defining())
        font->charset = charset;
}

void FontTable::setCodepage(int codepage)
{
    if (Font *font = defining())
        font->codepage = codepage;
}

void FontTable::addNameBytes(QByteArrayView bytes)
{
    Font *font = defining();
    if (!font || font->nameDone)
        return;
    const qsizetype end = bytes.indexOf(';');
    const QByteArrayView part = end < 0 ? bytes : bytes.first(end);
    // Undecoded bytes and decoded characters count together against the limit, so a name arriving
    // in many pieces stays bounded.
    const qsizetype room = kMaxFontNameLength - font->pendingName.size() - font->name.size();
    if (room > 0)
        font->pendingName += part.first(qMin(part.size(), room));
    if (end >= 0)
        endFont();
}

void FontTable::addNameChar(char16_t ch)
{
    Font *font = defining();
    if (!font || font->nameDone || font->name.size() >= kMaxFontNameLength)
        return;
    // Earlier bytes must be decoded first, or this character would land ahead of them.
    decodePendingName(*font);
    font->name += QChar(ch);
}

void FontTable::endFont()
{
    Font *font = defining();
    // Both the semicolon and the next beginFont lead here; nameDone makes the second call
    // harmless.
    if (!font || font->nameDone)
        return;
    decodePendingName(*font);
    font->name = normalFontName(font->name);
    font->nameDone = true;
    font->glyphName = isGlyphFontName(font->name);
}

// Text is read with its fonts ended, so the name is compared once per font,
// not at every run; a name still being read is compared as it stands.
bool FontTable::hasGlyphName(const Font &font) const
{
    return font.nameDone ? font.glyphName : isGlyphFontName(font.name);
}

// Names are decoded with the font's own code page, but a symbol font's name
// is ordinary text.
void FontTable::decodePendingName(Font &font)
{
    int codepage = font.codepage > 0 ? font.codepage : codepageOfCharset(font.charset);
    if (codepage == kDocumentCodepage)
        codepage = documentCodepage_;
    if (codepage == kBytesAsGlyphs)
        codepage = 1252;
    decoder_.decode(font.pendingName, codepage, font.name);
    font.pendingName.clear();
}

// Tries the number, then the default font, passing over entries without a name. A failed search is
// cached too, as null.
const FontTable::Font *FontTable::shown(int number) const
{
    if (number == shownNumber_)
        return shownFont_;
    const Font *found = nullptr;
    for (const int candidate : {number, defaultFont_}) {
        const auto it = fonts_.constFind(candidate);
        if (candidate >= 0 && it != fonts_.constEnd() && !it->name.isEmpty()) {
            found = &*it;
            break;
        }
    }
    shownNumber_ = number;
    shownFont_ = found;
    return found;
}

int FontTable::codepageOf(int number) const
{
    const Font *font = shown(number);
    if (!font)
        return baseIsGlyphFont_ ? kBytesAsGlyphs : documentCodepage_;
    // Tested before the code page, so a symbol font that also gives \cpg still yields glyph codes.
    if (font->charset == kSymbolCharset || hasGlyphName(*font))
        return kBytesAsGlyphs;
    if (font->codepage > 0)
        return font->codepage;
    const int codepage = codepageOfCharset(font->charset);
    return codepage == kDocumentCodepage ? documentCodepage_ : codepage;
}

bool FontTable::isGlyphFont(int number) const
{
    const Font *font = shown(number);
    return font ? hasGlyphName(*font) : baseIsGlyphFont_;
}

QString FontTable::family(int number) const
{
    const Font *font = shown(number);
    return font ? font->name : QString();
}

void ColorTable::set(int &component, int value)
{
    component = qBound(0, value, 255);
    // Set even for a value of 0, which keeps an explicit black apart from an automatic entry.
    given_ = true;
}

void ColorTable::addBytes(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (c != ';')
            continue;
        // For ";\red255;" entry 0 becomes an invalid colour and entry 1 is (255, 0, 0).
        if (int(colors_.size()) < kMaxTableEntries)
            colors_.push_back(given_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        given_ = false;
    }
}

QColor ColorTable::at(int index) const
{
    // Index 0 gives an invalid colour even if that entry had components.
    return index > 0 && index < int(colors_.size()) ? colors_[size_t(index)] : QColor();
}

} // namespace rtf
