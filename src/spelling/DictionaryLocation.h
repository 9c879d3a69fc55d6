#pragma once
// Where the Malayalam hunspell dictionary is found: the system's dictionary
// folders (those of DICPATH, then hunspell/ and myspell/ under each of the
// data folders: ~/.local/share, /usr/local/share, /usr/share), none bundled.
// TULIVO_DICTIONARY_PATH, folders apart by ':' (';' on Windows), replaces
// that list, for the tests and for a dictionary kept elsewhere.

#include <QString>
#include <QStringList>
#include <optional>

namespace spelling {

struct DictionaryFiles
{
    QString name; // "ml_IN"
    QString affix; // the .aff file
    QString words; // the .dic file
};

QStringList dictionaryFolders();
// The first Malayalam dictionary (ml_IN, then ml, then any ml_XX) in `folders`.
std::optional<DictionaryFiles> findMalayalamDictionary(const QStringList &folders);

// The Debian package that holds the Malayalam dictionary.
inline QString dictionaryPackage() { return QStringLiteral("hunspell-ml"); }
// What to tell the user when there is none.
QString noDictionaryText();

} // namespace spelling
