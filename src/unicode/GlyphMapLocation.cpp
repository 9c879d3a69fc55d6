/*
 * Works out where a glyph map may lie, reads the first one that exists, and copies a checked map
 * into the user's place. Search, font maps folder, help text and installation all derive the
 * user's place from userGlyphMapPath(), so they cannot disagree about it. A search returns path,
 * map and error together, and the caller tells the outcomes apart by which of them are filled.
 */
#include "GlyphMapLocation.h"
#include "CheckedFileRead.h"

#include "SaveFileCommit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef TULIVO_MAP_FROM_BIN
#define TULIVO_MAP_FROM_BIN "../share/tulivo"
#endif

namespace unicode {

namespace {
const QString mapFileName = QStringLiteral("glyphs.map");
}

QString userGlyphMapPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tulivo/")
           + mapFileName;
}

namespace {
QString installedFolder()
{
    // An executable in /opt/app/bin gives /opt/app/share/tulivo with the default above, as
    // cleanPath() folds the "..". applicationDirPath() needs the application object to exist
    // first.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TULIVO_MAP_FROM_BIN));
}
} // namespace

QStringList defaultFontMapFolders()
{
    return {QFileInfo(userGlyphMapPath()).absolutePath() + QStringLiteral("/maps"),
            installedFolder() + QStringLiteral("/maps")};
}

GlyphMapPlaces defaultGlyphMapPlaces(const QString &given)
{
    GlyphMapPlaces places;
    places.given = given;
    places.userFile = userGlyphMapPath();
    places.installed << installedFolder() + QStringLiteral("/") + mapFileName;
    return places;
}

FoundGlyphMap findGlyphMap(const GlyphMapPlaces &places)
{
    FoundGlyphMap found;
    QStringList candidates;
    if (!places.given.isEmpty())
        candidates << places.given; // given on purpose: a missing file is an error
    else
        candidates << places.userFile << places.installed;
    for (const QString &path : std::as_const(candidates)) {
        if (path.isEmpty() || (places.given.isEmpty() && !QFileInfo::exists(path)))
            continue;
        found.path = path;
        found.map = GlyphMap::readFile(path, &found.error);
        return found;
    }
    // Reached when no candidate exists: the path is still empty here, whereas a map that was found
    // but could not be read leaves its path set.
    return found;
}

QString noGlyphMapText()
{
    return QStringLiteral(
               "No glyph map is installed. Converting to and from Unicode needs the map of the glyph font: "
               "a UTF-8 text file of lines \"glyphs=unicode\", which the font's maker or a Malayalam "
               "font converter provides. Choose it with File > Glyph Map..., put it at %1, "
               "or give it to the converter with --glyph-map FILE.")
        .arg(QDir::toNativeSeparators(userGlyphMapPath()));
}

std::optional<GlyphMap> installUserGlyphMap(const QString &source, QString *error)
{
    // Read once, so the bytes checked are the very bytes written below, even if the source changes
    // meanwhile.
    QByteArray bytes;
    if (const QString reason = readWholeFile(source, &bytes); !reason.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(source, reason);
        return std::nullopt;
    }
    auto map = GlyphMap::fromBytes(bytes, source, error);
    if (!map)
        return std::nullopt;
    const QString target = userGlyphMapPath();
    // Canonical paths see through links. A target that does not exist yet gives an empty path,
    // which cannot equal that of the source just read. Going on with the same file would overwrite
    // the older backup with a copy of the current map.
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return map; // already the user's map
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("%1: the folder cannot be created").arg(QFileInfo(target).absolutePath());
        return std::nullopt;
    }
    // The map there now is kept beside it; the new one replaces it whole.
    if (QFileInfo::exists(target)) {
        const QString backup = target + QStringLiteral(".bak");
        // QFile::copy() refuses to overwrite, so the earlier backup has to go first; only one
        // generation is kept.
        QFile::remove(backup);
        if (!QFile::copy(target, backup)) {
            *error = QStringLiteral("%1: the installed map cannot be kept as %2").arg(target, QFileInfo(backup).fileName());
            return std::nullopt;
        }
    }
    // QSaveFile collects the bytes in a temporary file, so a failed open or short write leaves the
    // target untouched.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !commitWhole(out)) {
        *error = QStringLiteral("%1: %2").arg(target, out.errorString());
        return std::nullopt;
    }
    return map;
}

} // namespace unicode
