#include "PageSetupCommand.h"

#include "Form1.h"
#include "Interaction.h"
#include "PageSetup.h"
#include "PageSetupUndo.h"
#include "RichTextBox.h"

#include <QPageLayout>
#include <QPrinter>

void pageSetUpDocument(Form1 *document)
{
    if (!document)
        return;
    QTextDocument &text = *document->T1->document();
    const PageSetup current = pageSetupOf(text);
    // A document that states no paper prints on the printer's, as Print and
    // the converter's PDF do.
    const QPageSize printerPaper = QPrinter(QPrinter::HighResolution).pageLayout().pageSize();
    const QPageLayout printed = printedPageLayout(current, printerPaper);
    QPageLayout page = printed;
    // OK on the page as it already prints changes nothing.
    if (!interaction().pageSetupDialog(document, page) || page.isEquivalentTo(printed))
        return;
    changePageSetup(text, pageSetupFromLayout(page));
}
