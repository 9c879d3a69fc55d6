#pragma once
// How a dictionary spells the letters Unicode Malayalam can write in more
// than one way, and a word's spellings in that form. The glyph map's
// conversion writes chillu as the atomic letters (ൻ) and ന്റ as ന, virama,
// റ; an older word list writes chillu as consonant, virama and ZWJ (ന്‍),
// and ന്റ as chillu n followed by റ. A word is looked up as the dictionary
// writes it, so a correct word passes whichever form the list uses.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace spelling {

enum class ChilluForm { Atomic, Joiner };
enum class NtaForm { Virama, ChilluRa };

struct DictionaryForm
{
    ChilluForm chillu = ChilluForm::Atomic;
    NtaForm nta = NtaForm::Virama;
};

// The form most of the words in a dictionary's word list (its .dic bytes,
// UTF-8) are written in.
DictionaryForm detectDictionaryForm(const QByteArray &wordList);

// `word`, written as the glyph map's conversion writes it, in `form`.
QString inDictionaryForm(QStringView word, const DictionaryForm &form);
// The spellings to look `word` up under: the dictionary's own form first,
// then, for a word with ന്റ, the other spelling of ന്റ (lists hold both).
QStringList dictionarySpellings(QStringView word, const DictionaryForm &form);
// A word from the dictionary written as the glyph map's conversion writes it.
QString inMapForm(QStringView dictionaryWord);

} // namespace spelling
