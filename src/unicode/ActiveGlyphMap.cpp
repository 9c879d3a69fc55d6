/*
 * Holds the one glyph map in use, loaded at first use, and the set of maps built around it. The
 * set is given the address of the map inside map_, so map_ is filled before maps_ and the two are
 * replaced or reset together.
 */
#include "ActiveGlyphMap.h"

#include "GlyphMapLocation.h"

namespace unicode {

ActiveGlyphMap &ActiveGlyphMap::instance()
{
    static ActiveGlyphMap active;
    return active;
}

void ActiveGlyphMap::ensureLoaded()
{
    if (loaded_)
        return;
    // Set before the search, so a missing or broken map is not looked for again at each call.
    loaded_ = true;
    FoundGlyphMap found = findGlyphMap(defaultGlyphMapPlaces(given_));
    map_ = std::move(found.map);
    problem_ = found.error;
    maps_.emplace(map_ ? &*map_ : nullptr, defaultFontMapFolders());
}

const GlyphMapSet &ActiveGlyphMap::maps()
{
    ensureLoaded();
    return *maps_;
}

const GlyphMap *ActiveGlyphMap::map()
{
    ensureLoaded();
    return map_ ? &*map_ : nullptr;
}

QString ActiveGlyphMap::problem()
{
    ensureLoaded();
    return problem_;
}

bool ActiveGlyphMap::install(const QString &source, QString *error)
{
    auto map = installUserGlyphMap(source, error);
    // A failed install leaves the map in use as it was.
    if (!map)
        return false;
    loaded_ = true;
    map_ = std::move(map);
    maps_.emplace(&*map_, defaultFontMapFolders());
    problem_.clear();
    emit changed();
    return true;
}

void ActiveGlyphMap::setGivenMap(const QString &path)
{
    if (path == given_)
        return;
    given_ = path;
    loaded_ = false;
    maps_.reset();
    map_.reset();
    problem_.clear();
}

void ActiveGlyphMap::reload()
{
    loaded_ = false;
    maps_.reset();
    map_.reset();
    problem_.clear();
    ensureLoaded();
    emit changed();
}

} // namespace unicode
