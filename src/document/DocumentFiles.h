#pragma once
// Open, Save and Print of a document window, and the save prompt of a
// closing one. Each does nothing when given no document.

class CommonDialog;
class Form1;

void openDocument(Form1 *document);
void saveDocument(Form1 *document);
// Prints through `dialog`: the menu passes the document's own, the toolbar the frame's.
void printDocument(Form1 *document, CommonDialog *dialog);
// Asks whether to save before the window closes; true when it may close.
bool confirmClose(Form1 *document);
