#pragma once
// `tulivo --check-spelling [--glyph-map FILE] FILE...`: checks the spelling
// of the glyph-font text of each document without opening a window, one
// line on stdout per misspelt word, "FILE:PARAGRAPH:COLUMN: WORD" (both
// counted from 1, the column in the paragraph's characters, glyph codes;
// the word in Unicode). The user's own word list counts as correct.

#include <QStringList>

bool isSpellingCheckInvocation(const QStringList &arguments);
// Needs a QApplication (offscreen will do). Returns 0 when nothing is
// misspelt, 1 when something is, 2 on an error: wrong usage, no glyph map
// (the places it is looked for are named), no Malayalam dictionary (the
// package is named), a file that cannot be read (named); the other files
// are still checked.
int runSpellingCheck(const QStringList &arguments);
