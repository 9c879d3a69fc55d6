#pragma once
// RTF reading and writing for QTextDocument.

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace rtf {

// Inserts the document held in `data` at the cursor (replacing its selection).
// Data that does not begin with "{\rtf" is inserted as plain text, one glyph
// code per byte, in `baseFormat`. Text of the RTF takes `baseFormat` where
// the file sets nothing else. Never fails: damaged input gives the text read
// up to the damage.
void insertRtf(QTextCursor &cursor, const QByteArray &data, const QTextCharFormat &baseFormat);

// The RTF for the characters from `from` to `to` (document positions) of
// `document`; the whole document when from == 0 and to == -1. Character
// formats not set explicitly resolve against the document's default font.
QByteArray writeRtf(const QTextDocument &document, int from = 0, int to = -1);

} // namespace rtf
