/*
 * Draws the top of a document's first page into an offscreen image, then shrinks that image to the
 * size asked for. The text comes from a clone, so its page size, margin and paint device can
 * change while the original stays as it is. Header and footer are measured before the text is laid
 * out, because their heights decide how much of the printed area is left for it.
 */
#include "PageThumbnail.h"

#include "PageHeaderFooter.h"
#include "PageSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <memory>

QImage firstPageTop(const QTextDocument &document, int size)
{
    if (size < 1)
        return QImage();
    const QPageLayout layout = printedPageLayout(pageSetupOf(document), QPageSize(QPageSize::A4));
    const QRectF paper = layout.fullRectPoints();
    const QRectF body = layout.paintRectPoints();
    // Laid out where the page is at least twice the picture across, so the
    // text keeps its printed line breaks, then scaled down smoothly.
    const double dpi = std::max(96.0, 2.0 * size * 72.0 / paper.width());
    // On A4 upright, about 595 points wide, a size of 256 needs only 62 dpi, so the floor of 96
    // applies; a size of 600 gives about 145 dpi and a page 1200 pixels wide.
    const double pixelsPerPoint = dpi / 72.0;
    const QSize drawn(qRound(paper.width() * pixelsPerPoint),
                      qRound(std::min(paper.width(), paper.height()) * pixelsPerPoint));
    QImage page(drawn, QImage::Format_RGB32);
    if (page.isNull())
        return QImage();
    // Point sizes become pixels through the image's resolution, so it is set before anything is
    // measured against the image.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);

    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(&page);
    copy->setDefaultFont(document.defaultFont());
    const QSizeF printed(body.width() * pixelsPerPoint, body.height() * pixelsPerPoint);
    const PageHeaderFooter headerFooter(document, &page, printed.width());
    const QSizeF text(printed.width(), printed.height() - headerFooter.headerHeight() - headerFooter.footerHeight());
    copy->setPageSize(text);
    // The painter's shift to the body already supplies the paper's margins; a document margin
    // would be added to them.
    copy->setDocumentMargin(0);

    QPainter painter(&page);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(body.left() * pixelsPerPoint, body.top() * pixelsPerPoint);
    painter.save();
    painter.translate(0, headerFooter.headerHeight());
    const QRectF firstPage(QPointF(0, 0), text);
    QAbstractTextDocumentLayout::PaintContext context;
    // The layout holds the pages one below another; without the clip, the second page's text would
    // show under the first.
    context.clip = firstPage;
    painter.setClipRect(firstPage);
    copy->documentLayout()->draw(&painter, context);
    painter.restore();
    // Painted after restore(), which has dropped the clip and the shift below the header.
    headerFooter.paint(painter, 1, QRectF(QPointF(0, 0), printed));
    painter.end();

    QImage shown = page.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The edge shows the paper on a white background too.
    QPainter edge(&shown);
    edge.setPen(QColor(150, 150, 150));
    // A one-pixel outline reaches one pixel beyond its rectangle at the right and bottom, hence
    // the smaller rectangle.
    edge.drawRect(shown.rect().adjusted(0, 0, -1, -1));
    return shown;
}
