#pragma once
// The glyph map the running program uses: looked for once in the usual
// places (see GlyphMapLocation.h), replaced when the user installs another.

#include "GlyphMap.h"
#include "GlyphMapSet.h"

#include <QObject>
#include <optional>

namespace unicode {

class ActiveGlyphMap : public QObject
{
    Q_OBJECT
public:
    static ActiveGlyphMap &instance();

    // The map, or nullptr when there is none (or the one found is broken).
    const GlyphMap *map();
    // The map with the maps of the other legacy fonts (see GlyphMapSet.h).
    const GlyphMapSet &maps();
    // Why the map found could not be used; empty when there was none or it is fine.
    QString problem();

    // Checks `source`, copies it to the user's place and uses it from now on.
    bool install(const QString &source, QString *error);
    // The map named on the command line, looked for before the user's own;
    // empty for none. Takes effect at the next use.
    void setGivenMap(const QString &path);
    // Looks in the places again (tests, after moving the user's folder).
    void reload();

signals:
    void changed();

private:
    void ensureLoaded();

    bool loaded_ = false;
    QString given_;
    std::optional<GlyphMap> map_;
    std::optional<GlyphMapSet> maps_;
    QString problem_;
};

} // namespace unicode
