// Placeholder until the RTF reader and writer land.
#include "Rtf.h"

#include <QTextCursor>

namespace rtf {
void insertRtf(QTextCursor &cursor, const QByteArray &data, const QTextCharFormat &baseFormat)
{
    cursor.insertText(QString::fromLatin1(data), baseFormat);
}
QByteArray writeRtf(const QTextDocument &, int, int) { return QByteArray(); }
} // namespace rtf
