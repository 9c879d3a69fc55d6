#pragma once
// How a document's tables read as plain text (Text, Find, --convert-to txt):
// each row is a line whose cells are separated by one tab, so a table reads
// as tab-separated lines. A cell's own paragraphs are separated by line
// breaks; a cell that a merged cell covers adds nothing. Each table mark
// stays one character, so positions in the text are document positions.
#include <QString>

class QTextDocument;

// In `text`, the document's raw text, puts a line break at the start of each
// row and at the end of each table, and a tab before every other cell.
void markTableText(const QTextDocument &document, QString &text);
