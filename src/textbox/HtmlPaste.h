#pragma once
// Text offered on the clipboard only as HTML (a browser, a mail program):
// its text, with the bold, italic and size of each run, in the box's own
// format otherwise. Runs holding Malayalam are set in the Unicode font, so
// they show whether or not a glyph map turns them into glyph codes next.

#include <QString>
#include <QTextCharFormat>
#include <memory>

class QTextDocument;

std::unique_ptr<QTextDocument> htmlForPaste(const QString &html, const QTextCharFormat &base,
                                            const QString &unicodeFont);
