/*
 * Chooses the glyph map for a font family, ignoring case. Construction only lists the map files;
 * mapFor() reads one on first request and keeps the result. That cache changes inside const
 * methods without a lock, so threads must not share a set unguarded. The glyph font's map is not
 * owned and must outlive the set.
 */
#include "GlyphMapSet.h"

#include "GlyphFont.h"

#include <QDir>
#include <QFileInfo>

namespace unicode {

GlyphMapSet::GlyphMapSet(const GlyphMap *glyphFontMap) : glyphFontMap_(glyphFontMap) {}

GlyphMapSet::GlyphMapSet(const GlyphMap *glyphFontMap, const QStringList &folders) : glyphFontMap_(glyphFontMap)
{
    for (const QString &folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo &file : dir.entryInfoList({QStringLiteral("*.map")}, QDir::Files | QDir::Readable)) {
            // Only the last suffix is cut: "Abc.Bold.map" serves the font "abc.bold".
            const QString font = file.completeBaseName().toLower();
            // The glyph font's map keeps its own places.
            if (font != glyphFontName().toLower() && !files_.contains(font))
                files_.insert(font, file.filePath());
        }
    }
}

bool GlyphMapSet::isLegacyFont(const QString &family) const
{
    // True for the glyph font even when its map is null, so callers must still check mapFor().
    return family.compare(glyphFontName(), Qt::CaseInsensitive) == 0 || files_.contains(family.toLower());
}

const GlyphMap *GlyphMapSet::mapFor(const QString &family) const
{
    if (family.compare(glyphFontName(), Qt::CaseInsensitive) == 0)
        return glyphFontMap_;
    const QString font = family.toLower();
    const auto file = files_.constFind(font);
    if (file == files_.cend())
        return nullptr;
    auto found = read_.constFind(font);
    if (found == read_.cend()) {
        QString error;
        auto map = GlyphMap::readFile(*file, &error);
        if (!map)
            problems_ << error;
        // A failure is stored as null, so the file is not read again and its problem is listed
        // once.
        found = read_.insert(font, map ? std::make_shared<const GlyphMap>(std::move(*map)) : nullptr);
    }
    return found->get();
}

bool GlyphMapSet::empty() const { return !glyphFontMap_ && files_.isEmpty(); }

} // namespace unicode
