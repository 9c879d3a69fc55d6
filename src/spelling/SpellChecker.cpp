/*
 * Decides whether a word is correct by asking the cheapest sources first: the personal and ignored
 * sets, then the cache of earlier answers, then hunspell. Words come in and suggestions go out in
 * the map's form; they are put into the dictionary's form only on the way to hunspell, using the
 * form detected when the checker was opened. Accepting a word changes one of the sets and raises
 * the generation, by which callers can tell that earlier results are out of date.
 */
#include "SpellChecker.h"

#include "PersonalWords.h"

#include <QDir>
#include <QFile>

#include <hunspell/hunspell.hxx>

namespace spelling {

namespace {
// Words a dictionary gives back are looked at as the map would write them;
// the program's own cache is kept at a size a long document needs.
constexpr qsizetype kMostKnownWords = 1 << 20;
} // namespace

std::unique_ptr<SpellChecker> SpellChecker::open(const DictionaryFiles &files, const QString &personalList,
                                                 QString *error)
{
    QFile affix(files.affix);
    QFile words(files.words);
    // Hunspell's constructor does not report a file it cannot open, so both are tried here first.
    if (!affix.open(QIODevice::ReadOnly) || !words.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("The dictionary %1 cannot be read.").arg(QDir::toNativeSeparators(files.words));
        return nullptr;
    }
    const QByteArray wordList = words.readAll();
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<SpellChecker> checker(new SpellChecker);
    checker->hunspell_ = std::make_unique<Hunspell>(QFile::encodeName(files.affix).constData(),
                                                    QFile::encodeName(files.words).constData());
    // Malayalam can only be written in UTF-8 among hunspell's encodings.
    if (QString::fromStdString(checker->hunspell_->get_dict_encoding()).compare(QLatin1String("UTF-8"),
                                                                                 Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("The dictionary %1 is not written in UTF-8.").arg(QDir::toNativeSeparators(files.affix));
        return nullptr;
    }
    checker->form_ = detectDictionaryForm(wordList);
    checker->name_ = files.name;
    checker->personalList_ = personalList;
    checker->personal_ = readPersonalWords(personalList);
    return checker;
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the whole type to
// delete it.
SpellChecker::~SpellChecker() = default;

bool SpellChecker::lookUp(const QString &word)
{
    for (const QString &spelling : dictionarySpellings(word, form_)) {
        if (hunspell_->spell(spelling.toStdString()))
            return true;
    }
    return false;
}

bool SpellChecker::isCorrect(const QString &word)
{
    // Asked before the cache, so a word cached as wrong becomes right once it is added or ignored,
    // with no need to touch its entry.
    if (personal_.contains(word) || ignored_.contains(word))
        return true;
    auto known = known_.constFind(word);
    if (known != known_.cend())
        return *known;
    // The cache is emptied as a whole at 1,048,576 words; that costs repeated lookups but changes
    // no answer.
    if (known_.size() >= kMostKnownWords)
        known_.clear();
    const bool correct = lookUp(word);
    known_.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString &word, int most)
{
    QStringList found;
    for (const std::string &suggested : hunspell_->suggest(inDictionaryForm(word, form_).toStdString())) {
        const QString inMap = inMapForm(QString::fromStdString(suggested));
        // Two spellings from hunspell can become the same word in the map's form, so duplicates
        // are dropped after the conversion, keeping the first.
        if (inMap != word && !found.contains(inMap))
            found << inMap;
        if (found.size() >= most)
            break;
    }
    return found;
}

bool SpellChecker::addToDictionary(const QString &word, QString *error)
{
    // The file comes first: when it cannot be written, the set and the generation stay as they
    // were.
    if (!addPersonalWord(personalList_, word, error))
        return false;
    personal_.insert(word);
    ++generation_;
    return true;
}

void SpellChecker::ignoreAll(const QString &word)
{
    ignored_.insert(word);
    ++generation_;
}

} // namespace spelling
