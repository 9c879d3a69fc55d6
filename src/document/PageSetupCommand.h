#pragma once
class Form1;

// File > Page Setup: shows the active document's paper, orientation and
// margins as they print, and gives the document the page chosen, as one
// step of undo. Does nothing when given no document.
void pageSetUpDocument(Form1 *document);
