#pragma once
// The user's own word list, $XDG_DATA_HOME/Tulivo/words.txt: one Unicode
// word a line, UTF-8, created on the first word added. Both the document
// windows and the command line take its words as correct.

#include <QSet>
#include <QString>

namespace spelling {

QString personalWordsPath();

// The words of the list at `path`, in the glyph map's written form; none
// when there is no list yet.
QSet<QString> readPersonalWords(const QString &path);
// Adds `word` as a line at the end of the list, writing the whole list
// anew so a failed write leaves the old one. False with *error on failure.
bool addPersonalWord(const QString &path, const QString &word, QString *error);

} // namespace spelling
