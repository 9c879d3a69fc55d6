#pragma once
// Where the glyph map is found: the file given on the command line
// (--glyph-map FILE); else the user's own, $XDG_DATA_HOME/Tulivo/glyphs.map
// (~/.local/share by default); else share/tulivo/glyphs.map of the
// installation, found from the executable's folder. A map that is there but
// cannot be read is reported and not used; no other place is tried then.

#include "GlyphMap.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace unicode {

struct GlyphMapPlaces
{
    QString given;          // from the command line, or empty
    QString userFile;       // the user's own map
    QStringList installed;  // the installation's maps, first found wins
};

struct FoundGlyphMap
{
    std::optional<GlyphMap> map;
    QString path;  // the file read, or empty when there was none
    QString error; // why a file found could not be used
};

GlyphMapPlaces defaultGlyphMapPlaces(const QString &given = QString());
// The folders of the other legacy fonts' maps (FONT.map): the user's
// $XDG_DATA_HOME/Tulivo/maps, then share/tulivo/maps of the installation.
QStringList defaultFontMapFolders();
QString userGlyphMapPath();
FoundGlyphMap findGlyphMap(const GlyphMapPlaces &places);

// What to tell the user when there is no map.
QString noGlyphMapText();

// Checks the map in `source` and copies it to the user's place, atomically;
// a map already there is kept as glyphs.map.bak first. Returns the map, or
// std::nullopt with *error set; the user's map is then as it was.
std::optional<GlyphMap> installUserGlyphMap(const QString &source, QString *error);

} // namespace unicode
