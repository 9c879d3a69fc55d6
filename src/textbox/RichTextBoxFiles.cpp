// The box's RTF operations: the selection as RTF, and loading and saving files.
#include "RichTextBox.h"

#include "InPlaceWrite.h"
#include "RichTextBoxLoad.h"
#include "SaveFileCommit.h"
#include "WriteErrors.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>


QString RichTextBox::SelRTF() const
{
    const QTextCursor cursor = textCursor();
    return QString::fromLatin1(rtf::writeRtf(*document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    QTextCursor cursor = textCursor();
    if (const qsizetype start = rtf::rtfStart(rtf); start >= 0)
        rtf::insertRtf(cursor, rtf::toRtfBytes(QStringView(rtf).mid(start)), baseCharFormat());
    else
        rtf::insertPlainText(cursor, rtf, baseCharFormat());
    setTextCursor(cursor);
}

bool RichTextBox::LoadFile(const QString &path, QString *error)
{
    QFile file;
    QString reason = openFileToLoad(path, file);
    if (reason.isEmpty())
        reason = loadIntoBox(*this, file);
    if (!reason.isEmpty()) {
        if (error)
            *error = cannotReadMessage(QDir::toNativeSeparators(path), reason);
        return false;
    }
    if (error)
        error->clear();
    return true;
}

bool RichTextBox::SaveFile(const QString &path, QString *error) const
{
    const auto writeDocument = [this](QIODevice &device) {
        return rtf::writeRtf(device, *document()); // streamed: the file is never held whole
    };
    const QFileInfo info(path);
    QSaveFile file(path);
    QString reason;
    if (info.isDir()) {
        reason = QStringLiteral("a folder of that name exists");
    } else if (!file.open(QIODevice::WriteOnly)) {
        // No file can be made beside it, but the file itself may take the
        // new content, as in a folder that is closed to new files.
        reason = info.isFile() ? writeInPlace(path, writeDocument) : file.errorString();
    } else if (!writeDocument(file) || !commitWhole(file)) {
        reason = writeFailureReason(file);
    }
    if (reason.isEmpty())
        return true;
    file.cancelWriting();
    if (error)
        *error = cannotSaveError(path, reason);
    return false;
}
