/*
 * Prints a text document by laying out a private copy for the printer and drawing one page-high
 * slice of it on each sheet. The page setup is applied first, because the page rectangle, and with
 * it the layout, is read from the printer afterwards.
 */
#include "DocumentPrinter.h"

#include "PageSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <memory>

void printTextDocument(const QTextDocument &document, QPrinter *printer)
{
    if (!printer)
        return;
    applyPageSetup(*printer, pageSetupOf(document));
    // Lay a copy out at the printer's resolution, one page at a time.
    // QTextDocument::print would add page numbers that the document lacks.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(printer);
    copy->setDefaultFont(document.defaultFont());
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    copy->setPageSize(page.size());
    copy->setDocumentMargin(0);

    QPainter painter;
    if (!painter.begin(printer))
        return;
    const int pages = copy->pageCount();
    for (int i = 0; i < pages; ++i) {
        // The painter begins on the first sheet, so a break is needed just before the later ones.
        if (i > 0)
            printer->newPage();
        painter.save();
        // Slice i starts i page heights down: at a height of 1000, i = 2 covers 2000 to 3000 and
        // is moved up by 2000.
        const QRectF visible(0, i * page.height(), page.width(), page.height());
        painter.translate(0, -visible.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        painter.setClipRect(visible);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    painter.end();
}
