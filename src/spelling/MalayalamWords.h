#pragma once
// Words in Unicode text: a word is a run of Malayalam letters and signs
// between blanks, punctuation and anything else that is no letter. A run
// that holds a letter or digit of another script (a glyph code the map could
// not convert) or a Malayalam digit is a word that cannot be checked.

#include <QList>
#include <QStringView>

namespace spelling {

struct WordSpan
{
    qsizetype from = 0; // index of its first character
    qsizetype to = 0;   // index after its last
    bool checkable = true;
};

QList<WordSpan> wordSpans(QStringView text);

// Whether `c` can be part of a Malayalam word: a letter, a sign, or a joiner.
bool isWordLetter(char16_t c);

} // namespace spelling
