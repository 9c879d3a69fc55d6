/*
 * Inserts RTF or plain text at a cursor, choosing between the two by the opening bytes. Each
 * insertion first removes the selection and runs inside one edit block, so undo takes it back as a
 * single step. RTF goes on to readRtf(), while plain text is split into paragraphs here. A string
 * holding RTF is first turned into bytes by toRtfBytes().
 */
#include "Rtf.h"

#include "RtfReader.h"

#include <QIODevice>
#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

namespace {

// Inserts lines split at CR LF, CR or LF, one paragraph per line.
template <typename Text, typename ToString>
void insertLines(QTextCursor &cursor, const Text &text, const QTextCharFormat &format, ToString toString)
{
    qsizetype start = 0;
    const qsizetype size = text.size();
    // Runs one step past the last character so that the last line is inserted too. "a\r\nb" gives
    // two paragraphs; "a\n" ends with an empty one.
    for (qsizetype i = 0; i <= size; ++i) {
        const bool end = i == size;
        if (!end && text[i] != '\r' && text[i] != '\n')
            continue;
        if (i > start)
            cursor.insertText(toString(text, start, i - start), format);
        if (end)
            break;
        if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n')
            ++i;
        cursor.insertBlock(cursor.blockFormat(), format);
        start = i + 1;
    }
}

} // namespace

bool isRtf(QByteArrayView data) { return data.startsWith("{\\rtf"); }

void insertRtf(QTextCursor &cursor, const QByteArray &data, const QTextCharFormat &baseFormat)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (isRtf(data))
        readRtf(cursor, data, baseFormat);
    else
        insertLines(cursor, data, baseFormat, [](const QByteArray &bytes, qsizetype from, qsizetype n) {
            return QString::fromLatin1(bytes.constData() + from, n);
        });
    cursor.endEditBlock();
}

void insertRtf(QTextCursor &cursor, QIODevice &device, const QTextCharFormat &baseFormat)
{
    // Peeking leaves the five bytes in the device, so either branch reads from the same start.
    if (!isRtf(device.peek(5))) {
        insertRtf(cursor, device.readAll(), baseFormat); // plain text is held whole anyway
        return;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    readRtf(cursor, device, baseFormat);
    cursor.endEditBlock();
}

void insertPlainText(QTextCursor &cursor, const QString &text, const QTextCharFormat &format)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertLines(cursor, text, format, [](const QString &s, qsizetype from, qsizetype n) {
        return s.mid(from, n);
    });
    cursor.endEditBlock();
}

QByteArray toRtfBytes(const QString &rtf)
{
    QByteArray bytes;
    bytes.reserve(rtf.size());
    for (const QChar ch : rtf) {
        if (ch.unicode() < 256) {
            bytes += char(ch.unicode());
        } else {
            // Characters outside the bytes of RTF markup keep their identity.
            bytes += "{\\u";
            bytes += QByteArray::number(qint16(ch.unicode()));
            bytes += '}';
        }
    }
    return bytes;
}

} // namespace rtf
