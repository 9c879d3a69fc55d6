#include "DocumentPrinter.h"

#include "DocumentNotes.h"
#include "PageHeaderFooter.h"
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
    appendNotesForPrinting(*copy);
    copy->documentLayout()->setPaintDevice(printer);
    copy->setDefaultFont(document.defaultFont());
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);
    const PageHeaderFooter headerFooter(document, printer, page.width());
    const QSizeF body(page.width(), page.height() - headerFooter.headerHeight() - headerFooter.footerHeight());
    copy->setPageSize(body);
    copy->setDocumentMargin(0);

    QPainter painter;
    if (!painter.begin(printer))
        return;
    const int pages = copy->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            printer->newPage();
        painter.save();
        const QRectF visible(0, i * body.height(), body.width(), body.height());
        painter.translate(0, headerFooter.headerHeight() - visible.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = visible;
        painter.setClipRect(visible);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
        headerFooter.paint(painter, i + 1, QRectF(QPointF(0, 0), page.size()));
    }
    painter.end();
}
