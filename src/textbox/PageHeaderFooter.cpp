/*
 * Picks, lays out and paints the header and footer of a printed page from RTF parts stored as a
 * property of the document. The constructor measures the parts once, so the space they take is
 * known before any page is painted. Painting then chooses the part for the page number and builds
 * a fresh document from its RTF, with the number filled in.
 */
#include "PageHeaderFooter.h"

#include "RtfFormats.h"
#include "RtfNotes.h"
#include "RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const char *const kHeaders[] = {"headerf", "headerl", "headerr", "header"};
const char *const kFooters[] = {"footerf", "footerl", "footerr", "footer"};

} // namespace

PageHeaderFooter::PageHeaderFooter(const QTextDocument &document, QPaintDevice *device, qreal width)
    : parts_(document.property(rtf::kPagePartsProperty).toMap()), device_(device), width_(width),
      font_(document.defaultFont())
{
    if (parts_.isEmpty() || !device_)
        return;
    // Set before the heights, since tallest() adds it to them; at 600 dpi it is 100 units.
    gap_ = device_->logicalDpiY() / 6.0; // a sixth of an inch
    headerHeight_ = tallest(false);
    footerHeight_ = tallest(true);
}

QByteArray PageHeaderFooter::partFor(bool footer, int number) const
{
    const char *const *names = footer ? kFooters : kHeaders;
    const auto part = [&](int i) { return parts_.value(QLatin1String(names[i])).toByteArray(); };
    // Presence decides, not content: an empty first-page part leaves page 1 blank rather than
    // falling back.
    if (number == 1 && parts_.contains(QLatin1String(names[0])))
        return part(0);
    // Page 4 takes index 1 and page 3 index 2; without that part both fall back to index 3, and a
    // missing one gives empty bytes, which laidOut() turns into null.
    const int sided = number % 2 == 0 ? 1 : 2;
    return parts_.contains(QLatin1String(names[sided])) ? part(sided) : part(3);
}

std::unique_ptr<QTextDocument> PageHeaderFooter::laidOut(const QByteArray &rtf, int number) const
{
    if (!rtf.startsWith("{\\rtf"))
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font_);
    QTextCursor cursor(document.get());
    rtf::readRtf(cursor, rtf, QTextCharFormat(), rtf::ReadMode::OneThread);
    const QString field{QChar(rtf::kPageNumberCharacter)};
    // After the insertion the cursor stands behind the number, so the next search goes on from
    // there.
    for (QTextCursor found = document->find(field); !found.isNull(); found = document->find(field, found))
        found.insertText(QString::number(number));
    // The device comes before any size is asked for, so that fonts are measured at its resolution
    // and heights share the units of width_.
    document->documentLayout()->setPaintDevice(device_);
    document->setDocumentMargin(0);
    document->setTextWidth(width_);
    return document;
}

// The space of the tallest header (or footer), so the text's pages are all alike.
qreal PageHeaderFooter::tallest(bool footer) const
{
    const char *const *names = footer ? kFooters : kHeaders;
    qreal height = 0;
    for (int i = 0; i < 4; ++i) {
        if (const auto document = laidOut(parts_.value(QLatin1String(names[i])).toByteArray(), 1))
            height = qMax(height, document->size().height());
    }
    // With no part to show, the gap goes too, and the text loses no space.
    return height > 0 ? height + gap_ : 0;
}

void PageHeaderFooter::paint(QPainter &painter, int number, const QRectF &page) const
{
    for (const bool footer : {false, true}) {
        const auto document = laidOut(partFor(footer, number), number);
        if (!document)
            continue;
        const qreal height = document->size().height();
        painter.save();
        // A footer is aligned by its lower edge: 40 high on a page ending at 1000, it starts at
        // 960. The restore below keeps this shift from adding to the next one.
        painter.translate(page.left(), footer ? page.bottom() - height : page.top());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, 0, width_, height);
        document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}
