/*
 * Rewrites words from the spelling the conversion produces into the one a word list uses, so that
 * the two can be compared as plain strings. The list's form is judged by counting byte sequences
 * in it, and the caller hands that form back in for the rewriting, as no state is kept here. The
 * rewriting walks the word once, replaces chillu letters and the ന്റ cluster and copies the rest;
 * the way back goes through the shared normalisation.
 */
#include "DictionaryForm.h"

#include "MalayalamText.h"
#include "Normalisation.h"

namespace spelling {

namespace {

constexpr char16_t letterNa = 0x0D28;
constexpr char16_t letterRra = 0x0D31;
constexpr char16_t chilluN = 0x0D7B;

// The consonant each atomic chillu U+0D7A..U+0D7F stands for.
char16_t chilluBase(char16_t c)
{
    switch (c) {
    case 0x0D7A: return 0x0D23; // ൺ ണ
    case 0x0D7B: return 0x0D28; // ൻ ന
    case 0x0D7C: return 0x0D30; // ർ ര
    case 0x0D7D: return 0x0D32; // ൽ ല
    case 0x0D7E: return 0x0D33; // ൾ ള
    case 0x0D7F: return 0x0D15; // ൿ ക
    default: return 0;
    }
}

// The bound is tested first, so a ന with fewer than two characters after it is no match and
// nothing past the end is read.
bool isNta(QStringView word, qsizetype i)
{
    return i + 2 < word.size() && word[i] == QChar(letterNa) && word[i + 1] == QChar(unicode::virama)
           && word[i + 2] == QChar(letterRra);
}

void appendChillu(char16_t chillu, ChilluForm form, QString &out)
{
    if (form == ChilluForm::Atomic) {
        out.append(QChar(chillu));
        return;
    }
    out.append(QChar(chilluBase(chillu)));
    out.append(QChar(unicode::virama));
    out.append(QChar(unicode::zwj));
}

// Expects ന്റ with virama in `word`: NtaForm::Virama has no branch because the three characters
// are then simply copied. The two forms combine, so ChilluRa with Joiner writes ന, virama, ZWJ, റ,
// and ChilluRa with Atomic writes ൻ, റ.
QString spelt(QStringView word, ChilluForm chillu, NtaForm nta)
{
    QString out;
    out.reserve(word.size() + 4);
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (nta == NtaForm::ChilluRa && isNta(word, i)) {
            appendChillu(chilluN, chillu, out);
            out.append(QChar(letterRra));
            // With the loop's own ++i this passes all three characters of the cluster.
            i += 2;
        } else if (chilluBase(c)) {
            appendChillu(c, chillu, out);
        } else {
            out.append(QChar(c));
        }
    }
    return out;
}

qsizetype occurrences(const QByteArray &haystack, QStringView needle)
{
    return haystack.count(needle.toUtf8());
}

} // namespace

DictionaryForm detectDictionaryForm(const QByteArray &wordList)
{
    DictionaryForm form;
    qsizetype atomic = 0;
    for (char16_t c = 0x0D7A; c <= 0x0D7F; ++c)
        atomic += occurrences(wordList, QStringView(&c, 1));
    const char16_t joiner[] = {unicode::virama, unicode::zwj};
    // Every virama-ZWJ pair in a Malayalam word list is a chillu.
    const qsizetype joined = occurrences(wordList, QStringView(joiner, 2));
    // A tie keeps the atomic form, so a list with no chillu at all, or an empty one, gets the
    // defaults. With 10 atomic letters and 12 joined ones the form is Joiner.
    form.chillu = joined > atomic ? ChilluForm::Joiner : ChilluForm::Atomic;

    const char16_t viramaNta[] = {letterNa, unicode::virama, letterRra};
    const char16_t atomicNta[] = {chilluN, letterRra};
    const char16_t joinerNta[] = {letterNa, unicode::virama, unicode::zwj, letterRra};
    // The ZWJ in joinerNta stands between virama and റ, so no cluster is counted on both sides.
    const qsizetype withVirama = occurrences(wordList, QStringView(viramaNta, 3));
    const qsizetype withChillu = occurrences(wordList, QStringView(atomicNta, 2))
                                 + occurrences(wordList, QStringView(joinerNta, 4));
    form.nta = withChillu > withVirama ? NtaForm::ChilluRa : NtaForm::Virama;
    return form;
}

QString inDictionaryForm(QStringView word, const DictionaryForm &form)
{
    return spelt(word, form.chillu, form.nta);
}

// Gives one spelling, or two when ന്റ occurs. Each spelling writes every ന്റ in the word the same
// way; mixtures within one word are not tried.
QStringList dictionarySpellings(QStringView word, const DictionaryForm &form)
{
    QStringList spellings{inDictionaryForm(word, form)};
    bool hasNta = false;
    for (qsizetype i = 0; i < word.size() && !hasNta; ++i)
        hasNta = isNta(word, i);
    if (hasNta)
        spellings << spelt(word, form.chillu, form.nta == NtaForm::Virama ? NtaForm::ChilluRa : NtaForm::Virama);
    return spellings;
}

QString inMapForm(QStringView dictionaryWord)
{
    // The conversion's normalisation writes chillu atomic and ന്റ with virama.
    return unicode::normalise(dictionaryWord);
}

} // namespace spelling
