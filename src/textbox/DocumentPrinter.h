#pragma once
#include <QString>

class QPrinter;
class QTextDocument;

struct PrintOutcome
{
    bool printed = false;
    int pages = 0;
    bool outputBegun = false; // the printer's output was opened (a file truncated)
    QString error; // why nothing (or not everything) was printed
};

// How much of the document is laid out at once, in characters. Tests make
// it small to print across many pieces. A piece keeps its glyphs until it is
// drawn, about 100 bytes a character; pieces of this size take as long as
// larger ones, and keep printing within the memory allowed for a load.
constexpr int kPrintPieceCharacters = 50000;

// Prints a whole document inside its page's margins (PageSetup.h), keeping
// its fonts, sizes, styles, colours and alignment. The one printing path of
// the program. The text is laid out and drawn a piece at a time, so memory
// does not grow with the document and no page lies beyond what a text
// layout can measure. Never throws: running out of memory is an outcome.
PrintOutcome printTextDocument(const QTextDocument &document, QPrinter *printer,
                               int pieceCharacters = kPrintPieceCharacters);
