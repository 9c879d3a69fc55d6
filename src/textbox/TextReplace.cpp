#include "TextReplace.h"

#include "RichTextBox.h"

#include <QTextCursor>
#include <QTextDocument>

#include <vector>

namespace {

bool isBlank(QChar c)
{
    // Paragraph ends, tabs, blanks (160 too), pictures and table cells part words.
    return c.isSpace() || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1;
}

bool standsAlone(QStringView text, qsizetype at, qsizetype length)
{
    const bool before = at == 0 || isBlank(text.at(at - 1));
    const bool after = at + length >= text.size() || isBlank(text.at(at + length));
    return before && after;
}

// Inserts `with` over the selection of `cursor` in the format of the first
// character it replaces.
void replaceSelection(QTextCursor &cursor, const QString &with)
{
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    const QTextCharFormat format = first.charFormat();
    cursor.insertText(with, format);
}

} // namespace

qsizetype findInText(QStringView text, QStringView what, qsizetype from, SearchOptions options)
{
    if (what.isEmpty())
        return -1;
    const Qt::CaseSensitivity cs = options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype at = text.indexOf(what, from, cs); at >= 0; at = text.indexOf(what, at + 1, cs)) {
        if (!options.wholeWord || standsAlone(text, at, what.size()))
            return at;
    }
    return -1;
}

int findNextMatch(RichTextBox &box, const QString &what, SearchOptions options)
{
    const QString all = box.Text();
    qsizetype found = findInText(all, what, box.textCursor().selectionEnd(), options);
    if (found < 0)
        found = findInText(all, what, 0, options);
    if (found < 0)
        return -1;
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(int(found));
    cursor.setPosition(int(found + what.size()), QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    return int(found);
}

bool replaceSelectedMatch(RichTextBox &box, const QString &what, const QString &with, SearchOptions options)
{
    QTextCursor cursor = box.textCursor();
    if (box.isReadOnly() || !cursor.hasSelection() || cursor.selectionEnd() - cursor.selectionStart() != what.size())
        return false;
    // The selection is a match when it is one in the text around it.
    const QString all = box.Text();
    const int start = cursor.selectionStart();
    if (findInText(all, what, start, options) != start)
        return false;
    cursor.beginEditBlock();
    replaceSelection(cursor, with);
    cursor.endEditBlock();
    box.setTextCursor(cursor);
    return true;
}

qsizetype replaceAllMatches(RichTextBox &box, const QString &what, const QString &with, SearchOptions options)
{
    if (box.isReadOnly() || what.isEmpty())
        return 0;
    const QString all = box.Text();
    std::vector<qsizetype> matches;
    for (qsizetype at = findInText(all, what, 0, options); at >= 0;
         at = findInText(all, what, at + what.size(), options))
        matches.push_back(at);
    if (matches.empty())
        return 0;
    // From the last match back, so the positions before it stay as found.
    QTextCursor cursor(box.document());
    cursor.beginEditBlock();
    for (auto it = matches.rbegin(); it != matches.rend(); ++it) {
        cursor.setPosition(int(*it));
        cursor.setPosition(int(*it + what.size()), QTextCursor::KeepAnchor);
        replaceSelection(cursor, with);
    }
    cursor.endEditBlock(); // the box's caret moved with the text around it
    return qsizetype(matches.size());
}
