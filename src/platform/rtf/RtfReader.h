#pragma once
// Reads an RTF document into a QTextDocument at a cursor.

#include <QByteArrayView>
#include <QTextCharFormat>

class QTextCursor;

namespace rtf {

// Reads `data` (which begins with "{\rtf") at `cursor`, which must have no
// selection. Text the file leaves unformatted takes `baseFormat`.
void readRtf(QTextCursor &cursor, QByteArrayView data, const QTextCharFormat &baseFormat);

} // namespace rtf
