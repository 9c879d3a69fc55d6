#include "RecoveryOffer.h"

#include "Form1.h"
#include "RecoveryCopies.h"
#include "RichTextBox.h"
#include "Rtf.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>

QString recoveryMessage(int cutOff, int unsavedAtExit, const QStringList &damaged)
{
    QString text;
    if (cutOff > 0) {
        text = cutOff == 1
            ? QStringLiteral("Tulivo did not end normally last time. 1 document can be restored.")
            : QStringLiteral("Tulivo did not end normally last time. %1 documents can be restored.").arg(cutOff);
    }
    if (unsavedAtExit > 0) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += unsavedAtExit == 1
            ? QStringLiteral("1 document was not saved when Tulivo was ended with Exit Program.")
            : QStringLiteral("%1 documents were not saved when Tulivo was ended with Exit Program.")
                  .arg(unsavedAtExit);
    }
    if (cutOff + unsavedAtExit > 0)
        text += cutOff + unsavedAtExit == 1 ? QStringLiteral(" Do you want to restore it?")
                                            : QStringLiteral(" Do you want to restore them?");
    if (!damaged.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text += damaged.size() == 1
            ? QStringLiteral("1 recovery copy could not be read. It is kept as:")
            : QStringLiteral("%1 recovery copies could not be read. They are kept as:").arg(damaged.size());
        for (const QString &file : damaged)
            text += QLatin1Char('\n') + QDir::toNativeSeparators(file);
    }
    return text;
}

void showRecoveredCopy(Form1 *form, const RecoveryCopy &copy)
{
    form->setWindowTitle(copy.caption);
    RichTextBox *box = form->T1;
    QTextDocument *document = box->document();
    // Read as a file is, and no step the user could undo.
    const QTextCharFormat base = box->baseCharFormat();
    document->setUndoRedoEnabled(false);
    document->clear();
    QTextCursor cursor(document);
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(base);
    rtf::insertRtf(cursor, copy.rtf, base);
    box->setTextCursor(QTextCursor(document));
    box->setCurrentCharFormat(base);
    document->setUndoRedoEnabled(true);
}
