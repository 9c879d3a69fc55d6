#pragma once
// What the Find panel Frame2 of a document window does: Text1 is mirrored
// into the hidden Text2, from which the word is read; Find (or Enter in
// Text1) searches the window's T1 and closes the panel; Cancel closes it.
// Both boxes are emptied on closing, so the panel keeps nothing.

class Form1;
class QFont;
class QString;

// Label1's own font: the panel's 12 pt bold is too wide for the caption's
// place, and would run it under Text1. "Times New Roman" bold, 9.75 pt, or
// less where this system's face is wider, so that `caption` fits `width`
// pixels.
QFont findLabelFont(const QString &caption, int width);

// Wires the panel's controls; called once when the window builds them.
void connectFindPanel(Form1 *window);
// Edit > Find: shows the panel with the text it holds and puts the focus in Text1.
void showFindPanel(Form1 *window);
// Command104 and Enter in Text1.
void findWord(Form1 *window);
// Command105.
void cancelFind(Form1 *window);
