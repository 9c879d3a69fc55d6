#include "RichTextBox.h"

#include "DocumentPrinter.h"
#include "PageSetup.h"
#include "RtfFormats.h"

#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <new>

namespace {

PrintOutcome printSelection(const QTextDocument &document, const QTextCursor &selection, QPrinter *printer)
{
    QTextDocument part;
    part.setDefaultFont(document.defaultFont());
    setPageSetup(part, pageSetupOf(document));
    part.setProperty(rtf::kPagePartsProperty, document.property(rtf::kPagePartsProperty));
    QTextCursor cursor(&part);
    cursor.insertFragment(QTextDocumentFragment(selection));
    // A fragment carries the format of every paragraph but its first, which
    // would print as a plain one: it gets back the format of the paragraph
    // the selection begins in.
    const QTextBlock first = document.findBlock(selection.selectionStart());
    cursor.setPosition(0);
    cursor.setBlockFormat(first.blockFormat());
    cursor.setBlockCharFormat(first.charFormat());
    return printTextDocument(part, printer);
}

} // namespace

PrintOutcome RichTextBox::SelPrint(QPrinter *printer) const
{
    if (!printer)
        return printTextDocument(*document(), printer);
    // What is printed depends on the selection alone, not on the range the
    // user picked in the dialog.
    printer->setPrintRange(QPrinter::AllPages);
    const QTextCursor selection = textCursor();
    if (!selection.hasSelection())
        return printTextDocument(*document(), printer);
    try {
        return printSelection(*document(), selection, printer);
    } catch (const std::bad_alloc &) {
        PrintOutcome outcome;
        outcome.error = QStringLiteral("there is not enough memory to print the selection");
        return outcome;
    }
}
