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

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

bool isBlank(char16_t ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v';
}

// The number of white-space bytes at the start of `data`, after a byte-order
// mark when `markAllowed`.
qsizetype blankLead(QByteArrayView data, bool markAllowed)
{
    qsizetype i = markAllowed && data.startsWith(kUtf8Bom) ? 3 : 0;
    while (i < data.size() && isBlank(char16_t(uchar(data[i]))))
        ++i;
    return i;
}

// What is left on the device, read until it reports the end or an error: a
// read that a failure cuts short does not say so, the next one does.
QByteArray readRest(QIODevice &device)
{
    QByteArray rest;
    for (;;) {
        const QByteArray chunk = device.read(1024 * 1024);
        if (chunk.isEmpty())
            return rest;
        rest += chunk;
    }
}

} // namespace

qsizetype rtfStart(QByteArrayView data)
{
    const qsizetype start = blankLead(data, true);
    return data.sliced(start).startsWith("{\\rtf") ? start : -1;
}

qsizetype rtfStart(QStringView text)
{
    qsizetype start = 0;
    if (text.startsWith(QChar(0xfeff)))
        start = 1;
    else if (text.startsWith(QLatin1String(kUtf8Bom)))
        start = 3;
    while (start < text.size() && isBlank(text[start].unicode()))
        ++start;
    return text.mid(start).startsWith(QLatin1String("{\\rtf")) ? start : -1;
}

bool isRtf(QByteArrayView data) { return rtfStart(data) >= 0; }

void insertRtf(QTextCursor &cursor, const QByteArray &data, const QTextCharFormat &baseFormat)
{
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (const qsizetype start = rtfStart(data); start >= 0)
        readRtf(cursor, QByteArrayView(data).sliced(start), baseFormat);
    else
        insertLines(cursor, data, baseFormat, [](const QByteArray &bytes, qsizetype from, qsizetype n) {
            return QString::fromLatin1(bytes.constData() + from, n);
        });
    cursor.endEditBlock();
}

bool takeLeadOfRtf(QIODevice &device, QByteArray &lead)
{
    lead.clear();
    for (;;) {
        const qsizetype blank = blankLead(device.peek(4096), lead.isEmpty());
        if (blank == 0)
            break;
        lead += device.read(blank);
    }
    return device.peek(5).startsWith("{\\rtf");
}

void insertRtf(QTextCursor &cursor, QIODevice &device, const QTextCharFormat &baseFormat)
{
    QByteArray lead;
    if (!takeLeadOfRtf(device, lead)) {
        insertRtf(cursor, lead + readRest(device), baseFormat); // plain text is held whole anyway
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

QByteArray toRtfBytes(QStringView rtf)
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
