#pragma once
// Open, Save and Print of a document window, and the save prompt of a
// closing one. Each does nothing when given no document.

#include <functional>

class CommonDialog;
class Form1;
class QString;

void openDocument(Form1 *document);
// Reads `path` into the document, as Open does after its dialog: the error
// message when it cannot be read. True when it was read.
bool openDocumentFile(Form1 *document, const QString &path);
// The same with a large file read in the background (BackgroundOpen.h):
// `done` is called once the open is over, true when the file is in the
// window, after the message of a failed open and after fileLoaded; it is
// called before this returns for a small file or one that cannot be opened.
// A cancelled open says nothing more and leaves the window as it was.
// `beforeSwap` runs just before a file read whole takes the box's place.
void openDocumentFileThen(Form1 *document, const QString &path, std::function<void(bool loaded)> done = {},
                          std::function<void()> beforeSwap = {});
void saveDocument(Form1 *document);
// Prints through `dialog`: the menu passes the document's own, the toolbar the frame's.
void printDocument(Form1 *document, CommonDialog *dialog);
// Shows the pages as Print would print them, and prints from there through
// the document's own dialog when the user asks.
void previewDocument(Form1 *document);
// Asks whether to save before the window closes; true when it may close.
bool confirmClose(Form1 *document);
