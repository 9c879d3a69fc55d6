#pragma once
// The headers and footers a document keeps from RTF (\header, \footerl, ...),
// laid out for a printer and painted on each page, with the page's number
// where they use the field PAGE.

#include <QFont>
#include <QRectF>
#include <QVariantMap>

#include <memory>

class QPaintDevice;
class QPainter;
class QTextDocument;

class PageHeaderFooter
{
public:
    // `width`: of the printed area, in the device's pixels.
    PageHeaderFooter(const QTextDocument &document, QPaintDevice *device, qreal width);

    // The space they take at the top and the bottom of every page, with a
    // gap between them and the text; 0 where the document has none.
    qreal headerHeight() const { return headerHeight_; }
    qreal footerHeight() const { return footerHeight_; }

    // Paints page `number`'s header at the top of `page` and its footer at
    // its bottom. The first page takes \headerf where there is one, even
    // pages \headerl, odd ones \headerr, all others \header; footers alike.
    void paint(QPainter &painter, int number, const QRectF &page) const;

private:
    QByteArray partFor(bool footer, int number) const;
    std::unique_ptr<QTextDocument> laidOut(const QByteArray &rtf, int number) const;
    qreal tallest(bool footer) const;

    QVariantMap parts_;
    QPaintDevice *device_;
    qreal width_;
    QFont font_;
    qreal gap_ = 0;
    qreal headerHeight_ = 0;
    qreal footerHeight_ = 0;
};
