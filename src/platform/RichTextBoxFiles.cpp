// Placeholder until the RTF reader and writer land.
#include "RichTextBox.h"

#include "rtf/Rtf.h"

#include <QFile>
#include <QTextCursor>

QString RichTextBox::SelRTF() const { return QString(); }

void RichTextBox::setSelRTF(const QString &) {}

bool RichTextBox::LoadFile(const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}

bool RichTextBox::SaveFile(const QString &, QString *error) const
{
    if (error)
        *error = QStringLiteral("not built yet");
    return false;
}
