#pragma once
class QPrinter;
class QTextDocument;

// Prints a whole document, keeping its fonts, sizes, styles, colours and
// alignment. The one printing path of the program.
void printTextDocument(const QTextDocument &document, QPrinter *printer);
