#pragma once
// RTF reading and writing for QTextDocument.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>

class QIODevice;
class QTextCursor;
class QTextDocument;

namespace rtf {

// Inserts the document held in `data` at the cursor (replacing its selection).
// Data that is no RTF (see rtfStart) is inserted as plain text, one glyph
// code per byte, in `baseFormat`. Text of the RTF takes the file's default
// font and RTF's 12 points where it names none; `baseFormat` where the file
// has no font table. Never fails: damaged input gives the text read up to
// the damage.
void insertRtf(QTextCursor &cursor, const QByteArray &data, const QTextCharFormat &baseFormat);
// The same for the document that `device` holds from its position on; RTF
// is read a piece at a time. A read error cuts the document where it
// happened; the caller sees it on the device.
void insertRtf(QTextCursor &cursor, QIODevice &device, const QTextCharFormat &baseFormat);

// The RTF for the characters from `from` to `to` (document positions) of
// `document`; the whole document when from == 0 and to == -1. Character
// formats not set explicitly resolve against the document's default font.
QByteArray writeRtf(const QTextDocument &document, int from = 0, int to = -1);
// The same RTF written to `device` as it is produced, a piece at a time, so
// the whole file is never held in memory. False when a write fails.
bool writeRtf(QIODevice &device, const QTextDocument &document, int from = 0, int to = -1);

// Where the RTF document in `data` begins: at "{\rtf", after what other
// writers may put before it, a UTF-8 byte-order mark and white space. -1 when
// `data` is no RTF.
qsizetype rtfStart(QByteArrayView data);
// The same for RTF held as text, as the clipboard gives it: the byte-order
// mark may be one character (U+FEFF) or its three bytes.
qsizetype rtfStart(QStringView text);
// Whether `data` is an RTF document.
bool isRtf(QByteArrayView data);
// Takes what stands before "{\rtf" off `device` as far as it goes (see
// rtfStart) into `lead`, to be put back in front when the data proves to be
// no RTF. True when RTF follows.
bool takeLeadOfRtf(QIODevice &device, QByteArray &lead);

// Inserts `text` at the cursor (replacing its selection) in `format`; CR LF,
// CR and LF each break a paragraph.
void insertPlainText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format);

// RTF held as text turned back into its bytes. Characters above 255, which
// RTF markup cannot hold as bytes, become \u escapes.
QByteArray toRtfBytes(QStringView rtf);

} // namespace rtf
