#pragma once
// Finding and replacing text in a rich-text box, as the Replace dialog does
// it. Searches run over the raw text, whose indexes are caret positions.
// A word is a run of characters between blanks (and paragraph ends), so
// "Whole word" asks for a blank, or an end of the text, on both sides.

#include <QString>
#include <QStringView>

class RichTextBox;

struct SearchOptions
{
    // Each glyph is its own letter ("a" and "A" are different letters of
    // the glyph font), so letter case counts unless asked otherwise.
    bool matchCase = true;
    bool wholeWord = false;
};

// Where `what` next occurs in `text` at or after `from`, or -1.
qsizetype findInText(QStringView text, QStringView what, qsizetype from, SearchOptions options);

// Selects the next match after the selection, wrapping around to the start;
// returns its position, or -1 with the selection left alone.
int findNextMatch(RichTextBox &box, const QString &what, SearchOptions options);

// When the selection is a match, replaces it (one undo step) and returns
// true; the caret is then after the new text.
bool replaceSelectedMatch(RichTextBox &box, const QString &what, const QString &with, SearchOptions options);

// Replaces every match in the document as one undo step and returns how
// many there were. Each replacement takes the format of the text it
// replaces. The document changes in one edit block, so its layout and
// those who follow its changes hear of it once.
qsizetype replaceAllMatches(RichTextBox &box, const QString &what, const QString &with, SearchOptions options);
