#pragma once
// Spell checking as the running program has it: the active glyph map, the
// Malayalam dictionary found in the system's folders (opened on first use),
// the user's word list, and whether the user wants checking (Edit > "Check
// Spelling", on unless turned off). Without a map or a dictionary checking
// is unavailable and missing() says which one and how to get it.

#include "SpellChecker.h"

#include <QObject>
#include <memory>

namespace unicode {
class GlyphMap;
}

namespace spelling {

class ActiveSpelling : public QObject
{
    Q_OBJECT
public:
    static ActiveSpelling &instance();

    const unicode::GlyphMap *map() const;
    // The checker, or nullptr without a usable dictionary.
    SpellChecker *checker();
    // Empty when checking is available; else what is missing (the map, the
    // dictionary or both) and how to get it.
    QString missing();
    bool available() { return missing().isEmpty(); }

    bool wanted() const { return wanted_; }
    void setWanted(bool on);
    // Checking is wanted and available: what the document windows follow.
    bool active() { return wanted_ && map() && checker(); }

    // Both change what is underlined everywhere.
    bool addToDictionary(const QString &word, QString *error);
    void ignoreAll(const QString &word);

    // Looks for the dictionary and the user's list again (tests).
    void reload();

signals:
    // Checking turned on or off, a word became correct, or another map.
    void changed();

private:
    ActiveSpelling();
    void ensureOpened();

    bool opened_ = false;
    bool wanted_ = true;
    std::unique_ptr<SpellChecker> checker_;
    QString problem_; // why the dictionary found cannot be used
};

} // namespace spelling
