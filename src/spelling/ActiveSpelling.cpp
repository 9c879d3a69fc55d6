/*
 * Keeps the one spell checker of the program and opens it lazily: whatever needs it goes through
 * checker(), which calls ensureOpened(). Changes to the setting, the words, the dictionary or the
 * glyph map all end in the same changed() signal.
 */
#include "ActiveSpelling.h"

#include "ActiveGlyphMap.h"
#include "GlyphMapLocation.h"
#include "PersonalWords.h"

namespace spelling {

ActiveSpelling &ActiveSpelling::instance()
{
    static ActiveSpelling active;
    return active;
}

ActiveSpelling::ActiveSpelling()
{
    connect(&unicode::ActiveGlyphMap::instance(), &unicode::ActiveGlyphMap::changed, this, &ActiveSpelling::changed);
}

const unicode::GlyphMap *ActiveSpelling::map() const { return unicode::ActiveGlyphMap::instance().map(); }

void ActiveSpelling::ensureOpened()
{
    if (opened_)
        return;
    // Set before the search, so a failed attempt is remembered and not repeated on each call until
    // reload().
    opened_ = true;
    problem_.clear();
    const auto files = findMalayalamDictionary(dictionaryFolders());
    if (!files)
        return;
    checker_ = SpellChecker::open(*files, personalWordsPath(), &problem_);
}

SpellChecker *ActiveSpelling::checker()
{
    ensureOpened();
    return checker_.get();
}

QString ActiveSpelling::missing()
{
    QStringList missing;
    if (!map()) {
        const QString problem = unicode::ActiveGlyphMap::instance().problem();
        missing << QStringLiteral("Spelling needs the glyph map of the font. ")
                       + (problem.isEmpty() ? unicode::noGlyphMapText() : problem);
    }
    // An empty problem_ here means that no dictionary files were found or that opening gave no
    // reason.
    if (!checker())
        missing << (problem_.isEmpty() ? noDictionaryText() : problem_);
    return missing.join(QLatin1Char('\n'));
}

void ActiveSpelling::setWanted(bool on)
{
    if (on == wanted_)
        return;
    wanted_ = on;
    emit changed();
}

bool ActiveSpelling::addToDictionary(const QString &word, QString *error)
{
    SpellChecker *spelling = checker();
    // Without a checker this returns false and leaves `error` untouched.
    if (!spelling || !spelling->addToDictionary(word, error))
        return false;
    emit changed();
    return true;
}

void ActiveSpelling::ignoreAll(const QString &word)
{
    if (SpellChecker *spelling = checker()) {
        spelling->ignoreAll(word);
        emit changed();
    }
}

void ActiveSpelling::reload()
{
    opened_ = false;
    // Pointers obtained from checker() earlier dangle from here on.
    checker_.reset();
    ensureOpened();
    emit changed();
}

} // namespace spelling
