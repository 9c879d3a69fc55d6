#pragma once
// The glyph maps of a conversion: the map of the program's glyph font
// (glyphs.map, see GlyphMapLocation.h) and one map for each other legacy
// font, FONT.map in the maps folders, named after the font as a document's
// font table names it. A font is taken as a legacy font when it is the
// glyph font or has a map file there; its runs are converted through its
// own map. Font maps are read when a document first uses the font. The
// folders are those of defaultFontMapFolders() (GlyphMapLocation.h).

#include "GlyphMap.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

namespace unicode {

class GlyphMapSet
{
public:
    // Only `glyphFontMap` (which may be null), for the glyph font.
    explicit GlyphMapSet(const GlyphMap *glyphFontMap = nullptr);
    // With the font maps in `folders`; the first folder holding FONT.map wins.
    GlyphMapSet(const GlyphMap *glyphFontMap, const QStringList &folders);

    // Whether runs in `family` are glyph codes of a legacy font.
    bool isLegacyFont(const QString &family) const;
    // The map for runs in `family`, or null: no legacy font, or one whose
    // map is missing or cannot be read.
    const GlyphMap *mapFor(const QString &family) const;
    // Whether any map at all is there.
    bool empty() const;
    // Whether any font besides the glyph font has a map file.
    bool hasFontMaps() const { return !files_.isEmpty(); }
    // Why font maps read so far could not be used, one a line.
    QStringList problems() const { return problems_; }

private:
    const GlyphMap *glyphFontMap_ = nullptr;
    QHash<QString, QString> files_; // lower-case font name -> map file
    mutable QHash<QString, std::shared_ptr<const GlyphMap>> read_; // null for a broken one
    mutable QStringList problems_;
};

} // namespace unicode
