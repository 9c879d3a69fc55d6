#include "MalayalamWords.h"

#include "MalayalamText.h"

#include <QChar>

namespace spelling {

namespace {

bool isMalayalamDigit(char16_t c) { return c >= 0x0D66 && c <= 0x0D6F; }

// What a word may not hold but does not end it either: a letter or digit
// that is no Malayalam letter.
bool isForeignLetter(char16_t c)
{
    if (isMalayalamDigit(c))
        return true;
    const QChar ch(c);
    return !unicode::isMalayalam(c) && (ch.isLetterOrNumber() || ch.isMark());
}

} // namespace

bool isWordLetter(char16_t c)
{
    if (c == unicode::zwj || c == unicode::zwnj)
        return true;
    if (!unicode::isMalayalam(c) || isMalayalamDigit(c))
        return false;
    // Malayalam fractions and signs that stand alone are no letters.
    return c < 0x0D58 || c > 0x0D5E ? (c < 0x0D70 || c > 0x0D79) : false;
}

QList<WordSpan> wordSpans(QStringView text)
{
    QList<WordSpan> words;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = text[i].unicode();
        if (!isWordLetter(c) && !isForeignLetter(c)) {
            ++i;
            continue;
        }
        WordSpan word;
        word.from = i;
        bool malayalam = false;
        while (i < n) {
            const char16_t d = text[i].unicode();
            if (isWordLetter(d))
                malayalam = malayalam || (d != unicode::zwj && d != unicode::zwnj);
            else if (isForeignLetter(d))
                word.checkable = false;
            else
                break;
            ++i;
        }
        word.to = i;
        if (malayalam)
            words.append(word);
    }
    return words;
}

} // namespace spelling
