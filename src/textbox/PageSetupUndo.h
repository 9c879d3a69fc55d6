#pragma once
// Changing a document's page (PageSetup.h) as one step of its undo: Undo
// puts the earlier page back, Redo the new one. Each change is told as a
// change of the document's content, so the recovery copy is written again.

class QTextDocument;
struct PageSetup;

// Sets `page` as the document's page; does nothing when it is the same.
void changePageSetup(QTextDocument &document, const PageSetup &page);
