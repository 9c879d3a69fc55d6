#pragma once
class QPrinter;
class QTextDocument;

// Prints a whole document inside its page's margins (PageSetup.h), keeping
// its fonts, sizes, styles, colours and alignment. The one printing path of
// the program.
void printTextDocument(const QTextDocument &document, QPrinter *printer);
