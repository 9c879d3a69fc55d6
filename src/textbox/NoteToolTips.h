#pragma once
// Shows the text of a footnote, endnote or annotation as a tooltip over
// its mark in a text box.

class QTextEdit;

void installNoteToolTips(QTextEdit *edit);
