#pragma once
// Checks Malayalam words, written as the glyph map's conversion writes them,
// against a hunspell dictionary in the dictionary's own form, the user's own
// word list and the words ignored for this run.

#include "DictionaryForm.h"
#include "DictionaryLocation.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class Hunspell;

namespace spelling {

class SpellChecker
{
public:
    // Opens the dictionary; nullptr with *error when it cannot be used.
    // `personalList`: the user's word list file (may not exist yet).
    static std::unique_ptr<SpellChecker> open(const DictionaryFiles &files, const QString &personalList,
                                              QString *error);
    ~SpellChecker();

    bool isCorrect(const QString &word);
    // Up to `most` corrections in the map's form, best first, `word` left out.
    QStringList suggestions(const QString &word, int most = 8);

    // Adds `word` to the user's list (written at once); false with *error.
    bool addToDictionary(const QString &word, QString *error);
    // Takes `word` as correct until the program ends.
    void ignoreAll(const QString &word);

    const DictionaryForm &form() const { return form_; }
    const QString &dictionaryName() const { return name_; }
    // Changes whenever a word that was wrong became right.
    int generation() const { return generation_; }

private:
    SpellChecker() = default;
    bool lookUp(const QString &word);

    std::unique_ptr<Hunspell> hunspell_;
    DictionaryForm form_;
    QString name_;
    QString personalList_;
    QSet<QString> personal_;
    QSet<QString> ignored_;
    QHash<QString, bool> known_; // words already looked up
    int generation_ = 0;
};

} // namespace spelling
