// The box's RTF operations: the selection as RTF, and loading and saving files.
#include "RichTextBox.h"

#include "rtf/Rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Replaces the document's content with undo off (a load is no editing step,
// and undo records for a whole file cost time and memory) and with the page
// size cleared, which keeps the layout from following every insertion:
// setting the page size back lays the new content out lazily, from the top,
// as a new document.
template <typename Fn>
void reloadDocument(QTextDocument *document, Fn fill)
{
    const bool undo = document->isUndoRedoEnabled();
    const QSizeF pageSize = document->pageSize();
    document->setUndoRedoEnabled(false);
    document->setPageSize(QSizeF(0, 0)); // a null page: no layout
    fill();
    document->setPageSize(pageSize);
    document->setUndoRedoEnabled(undo);
}

QString readError(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(path, reason);
}

// Reads the whole file once without keeping it, so that a file that cannot
// be read fails before the box is touched, and goes back to its start. The
// read that loads it comes from the system's cache at once.
QString unreadableReason(QFile &file)
{
    char chunk[64 * 1024];
    while (file.read(chunk, sizeof chunk) > 0) {
    }
    if (file.error() != QFileDevice::NoError || !file.seek(0))
        return file.errorString();
    return QString();
}

} // namespace

QString RichTextBox::SelRTF() const
{
    const QTextCursor cursor = textCursor();
    // Latin-1 maps each byte to the character of the same number, so the RTF bytes survive the
    // trip through QString.
    return QString::fromLatin1(rtf::writeRtf(*document(), cursor.selectionStart(), cursor.selectionEnd()));
}

void RichTextBox::setSelRTF(const QString &rtf)
{
    QTextCursor cursor = textCursor();
    if (rtf.startsWith(QLatin1String("{\\rtf")))
        rtf::insertRtf(cursor, rtf::toRtfBytes(rtf), baseCharFormat());
    else
        rtf::insertPlainText(cursor, rtf, baseCharFormat());
    setTextCursor(cursor);
}

bool RichTextBox::LoadFile(const QString &path, QString *error)
{
    const QFileInfo info(path);
    QString reason;
    QFile file(path);
    if (!info.exists())
        reason = QStringLiteral("the file does not exist");
    else if (info.isDir())
        reason = QStringLiteral("it is a folder, not a file");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    else
        reason = unreadableReason(file);
    if (!reason.isEmpty()) {
        if (error)
            *error = readError(QDir::toNativeSeparators(path), reason);
        return false;
    }

    QTextDocument *doc = document();
    reloadDocument(doc, [&] {
        doc->clear();
        QTextCursor cursor(doc);
        cursor.setBlockFormat(QTextBlockFormat());
        cursor.setBlockCharFormat(baseCharFormat());
        rtf::insertRtf(cursor, file, baseCharFormat()); // a piece at a time: the file is never held whole
        if (file.error() != QFileDevice::NoError) {
            // Failing between the check and the load: no part of the file
            // stays, so a part can never be saved in place of the whole.
            reason = file.errorString();
            doc->clear();
            QTextCursor(doc).setBlockCharFormat(baseCharFormat());
        }
        // The caret goes to the start while nothing is laid out: moved from
        // the end later, it would make the layout reach the end at once.
        setTextCursor(QTextCursor(doc));
    });
    setCurrentCharFormat(baseCharFormat());
    if (!reason.isEmpty()) {
        if (error)
            *error = readError(QDir::toNativeSeparators(path), reason);
        return false;
    }
    if (error)
        error->clear();
    return true;
}

bool RichTextBox::SaveFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    QString reason;
    if (QFileInfo(path).isDir())
        reason = QStringLiteral("a folder of that name exists");
    else if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (!rtf::writeRtf(file, *document())) // streamed: the file is never held whole
        reason = file.errorString();
    else if (!file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    file.cancelWriting();
    if (error)
        *error = QStringLiteral("Cannot save \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}
