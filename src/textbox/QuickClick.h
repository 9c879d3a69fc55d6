#pragma once
// A plain click in a long document, placed without Qt's own press handling.
// On every left press Qt's text control walks all paragraphs looking for a
// check-box mark under the mouse (a walk no layout can shorten), which made
// a click wait in proportion to the document: 40-58 ms at 100 MB. A press
// with no modifier in a document of many paragraphs (none holding such a
// mark, since the box never makes one) puts the caret where the layout hits,
// and a drag from it selects; double and triple clicks, a press in the
// selection (a drag of the text), a press with Shift or another button, and
// every press in a short document go to Qt as before.

class QTextEdit;

void installQuickClick(QTextEdit *edit);

// Paragraphs from which a press is placed here rather than by Qt.
constexpr int kQuickClickBlocks = 20000;
