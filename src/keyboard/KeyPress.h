#pragma once
// What a click on the on-screen keyboard does to the window's text box.

#include "KeyTable.h"

class QPushButton;
class QTextDocument;
class QWidget;
class RichTextBox;

// Appends `code` at the very end of the document in the box's base format,
// leaving the formatting already there as it is, then puts the caret by
// `rule` with nothing selected and gives the box the focus. Costs the same
// whatever the size of the document.
void pressKey(RichTextBox *box, int code, CaretRule rule);

// The caret position the rule asks for, in caret positions (a paragraph
// break counts as one).
int caretPositionFor(const QTextDocument *document, CaretRule rule);

// Shows or hides `panel` by the caption of `toggle` ("Advanced" shows it and
// turns the caption to "Close", anything else hides it again), then puts the
// focus and the caret at the end of the box.
void toggleAdvancedPanel(QPushButton *toggle, QWidget *panel, RichTextBox *box);
