#pragma once
// A document as an OpenDocument text file (.odt), written by Qt's own
// OpenDocument writer: text, fonts, sizes, bold, italic, colours,
// alignment, tables and pictures, as other office programs read them.

#include <QString>

class QTextDocument;

// Writes `document` to `path` whole or not at all; false with *error set.
bool writeOdt(const QTextDocument &document, const QString &path, QString *error);
