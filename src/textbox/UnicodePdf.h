#pragma once
// The PDF of a document in Unicode Malayalam, printed as the program prints
// (DocumentPrinter.h), whose text layer reads back as the document's text:
// search and copy in a PDF viewer find its words. Qt's own PDF writer maps
// each drawn glyph back to one character, which loses conjuncts and moves
// the signs drawn before their consonant; built with pango and cairo, the
// text is shaped and written cluster by cluster instead. Without them it is
// Qt's PDF, drawn the same and with that poorer text layer.
#include "DocumentPrinter.h"

class QTextDocument;

PrintOutcome printUnicodePdf(const QTextDocument &document, const QString &path);

// Whether printUnicodePdf writes the text of every cluster (pango and cairo).
bool unicodePdfKeepsText();
