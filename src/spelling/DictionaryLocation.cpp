/*
 * Turns environment variables and the system's data locations into an ordered list of folders,
 * then searches such a list for a matching pair of .aff and .dic files. The order of the list is
 * the order of preference between folders, and the result is a set of paths only: no dictionary is
 * opened here.
 */
#include "DictionaryLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace spelling {

namespace {

#ifdef _WIN32
constexpr QChar listSeparator = QLatin1Char(';');
#else
constexpr QChar listSeparator = QLatin1Char(':');
#endif

// Both files must be there under the same name; a .dic without its .aff counts as not found and
// the search goes on.
std::optional<DictionaryFiles> filesNamed(const QDir &folder, const QString &name)
{
    const QString affix = folder.filePath(name + QStringLiteral(".aff"));
    const QString words = folder.filePath(name + QStringLiteral(".dic"));
    if (QFileInfo(affix).isFile() && QFileInfo(words).isFile())
        return DictionaryFiles{name, affix, words};
    return std::nullopt;
}

} // namespace

QStringList dictionaryFolders()
{
    const QString given = qEnvironmentVariable("TULIVO_DICTIONARY_PATH");
    if (!given.isEmpty())
        return given.split(listSeparator, Qt::SkipEmptyParts);
    QStringList folders = qEnvironmentVariable("DICPATH").split(listSeparator, Qt::SkipEmptyParts);
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        folders << data + QStringLiteral("/hunspell") << data + QStringLiteral("/myspell")
                << data + QStringLiteral("/myspell/dicts");
    }
    // The first of two equal folders stays, so the order of preference is unchanged.
    folders.removeDuplicates();
    return folders;
}

std::optional<DictionaryFiles> findMalayalamDictionary(const QStringList &folders)
{
    // The name is the outer loop, so ml_IN in the last folder is preferred to ml in the first.
    for (const QString &name : {QStringLiteral("ml_IN"), QStringLiteral("ml")}) {
        for (const QString &path : folders) {
            if (auto found = filesNamed(QDir(path), name))
                return found;
        }
    }
    for (const QString &path : folders) {
        const QDir folder(path);
        // Sorted by name, so the choice among several regional dictionaries in a folder does not
        // depend on the order the disk lists them in.
        for (const QString &file : folder.entryList({QStringLiteral("ml_*.dic"), QStringLiteral("ml-*.dic")},
                                                    QDir::Files, QDir::Name)) {
            if (auto found = filesNamed(folder, QFileInfo(file).completeBaseName()))
                return found;
        }
    }
    return std::nullopt;
}

QString noDictionaryText()
{
    // Both texts go in with one arg() call, so a percent sign in a folder's name is not taken for
    // a place marker.
    return QStringLiteral("No Malayalam spelling dictionary is installed. Install the package %1 "
                          "(sudo apt install %1); it is looked for in %2.")
        .arg(dictionaryPackage(), dictionaryFolders().join(QStringLiteral(", ")));
}

} // namespace spelling
