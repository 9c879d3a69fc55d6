#include "RichTextBox.h"

#include "DocumentPrinter.h"

#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

void RichTextBox::SelPrint(QPrinter *printer) const
{
    if (!printer)
        return;
    // What is printed depends on the selection alone, not on the range the
    // user picked in the dialog.
    printer->setPrintRange(QPrinter::AllPages);
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection()) {
        printTextDocument(*document(), printer);
        return;
    }
    QTextDocument part;
    part.setDefaultFont(document()->defaultFont());
    QTextCursor(&part).insertFragment(QTextDocumentFragment(selection));
    printTextDocument(part, printer);
}
