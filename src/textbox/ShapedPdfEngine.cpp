// The PDF file and its pages, and what the engine paints besides text:
// paths, rectangles, lines and pictures, under the painter's state.
#include "ShapedPdfEngine.h"

#ifdef TULIVO_SHAPED_PDF

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "WriteErrors.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstring>

namespace {

// The six values are passed in the same order on both sides: Qt's m11, m12, m21, m22, dx, dy are
// cairo's xx, yx, xy, yy, x0, y0, so nothing is transposed.
cairo_matrix_t cairoMatrix(const QTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

// Flat caps take the default, as cairo's butt cap also ends at the line's last point.
cairo_line_cap_t capOf(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::SquareCap: return CAIRO_LINE_CAP_SQUARE;
    case Qt::RoundCap: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

// Both of Qt's miter joins take the default; fillAndStroke sets their limit separately.
cairo_line_join_t joinOf(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::BevelJoin: return CAIRO_LINE_JOIN_BEVEL;
    case Qt::RoundJoin: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
    }
}

} // namespace

// No file is opened here. Until begin() the path and the resolution can still change through
// setProperty(); the page is A4 portrait without margins until one is set.
ShapedPdfEngine::ShapedPdfEngine(const QString &path)
    : QPaintEngine(AllFeatures), path_(path), page_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
{
}

ShapedPdfEngine::~ShapedPdfEngine()
{
    // A PDF still open is finished, which also releases the cairo and pango objects. end() clears
    // cr_, so one already ended is not ended twice.
    if (cr_)
        end();
}

void ShapedPdfEngine::fail(const QString &why)
{
    // The first reason is kept, as later failures mostly follow from it: a full disk makes
    // writeOut() fail, and end() then finds cairo's own write error, whose text says less.
    if (error_.isEmpty())
        error_ = why;
    state_ = QPrinter::Error;
}

// Cairo calls this with each piece of the PDF it has ready, with the engine as closure. A short
// write counts as a failure; the status returned puts the surface in error, so later drawing has
// no effect and end() reports false.
int ShapedPdfEngine::writeOut(void *closure, const unsigned char *data, unsigned int length)
{
    auto *engine = static_cast<ShapedPdfEngine *>(closure);
    if (engine->file_.write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length)) {
        engine->fail(writeFailureReason(engine->file_));
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool ShapedPdfEngine::begin(QPaintDevice *)
{
    // cr_ is the mark of a PDF in progress: set here, cleared by end(), and tested by the other
    // methods before they draw.
    if (cr_)
        return false;
    error_.clear();
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(file_.errorString());
        return false;
    }
    // The whole paper, not the printed area, in points, the unit of cairo's PDF surfaces. The
    // margins come in with beginDrawing(), which moves the origin.
    const QSizeF paper = page_.fullRect(QPageLayout::Point).size();
    // writeOut() returns an int so that the header needs no cairo types; this wrapper gives it the
    // signature cairo calls.
    const cairo_write_func_t write = [](void *engine, const unsigned char *data, unsigned int length) {
        return cairo_status_t(writeOut(engine, data, length));
    };
    surface_ = cairo_pdf_surface_create_for_stream(write, this, paper.width(), paper.height());
    cr_ = cairo_create(surface_);
    // cairo_create() gives a context even when it fails, with the error in its status. end() can
    // then clean up, as the pango members are still null and it tests each.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        fail(QString::fromUtf8(cairo_status_to_string(cairo_status(cr_))));
        end();
        return false;
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Tulivo");
    // The name arrives through setProperty(), which keeps keys it has no case for in
    // otherProperties_.
    const QString title = otherProperties_.value(PPK_DocumentName).toString();
    if (!title.isEmpty())
        cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());

    // Unhinted and unrounded, so that what pango measures is what the
    // outlines measure, as Qt's layout of the page takes them.
    fontMap_ = pango_cairo_font_map_new();
    pango_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t *options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(pango_, FALSE);
    // One layout serves all text: shaped() overwrites its font and text at each call, so what it
    // returns holds only until the next.
    layout_ = pango_layout_new(pango_);
    pango_layout_set_single_paragraph_mode(layout_, TRUE);

    // updateState() takes only what the painter marks as changed, so nothing of an earlier
    // painting may be left here.
    pen_ = QPen();
    brush_ = QBrush();
    transform_ = QTransform();
    opacity_ = 1;
    clipped_ = false;
    state_ = QPrinter::Active;
    return true;
}

// Finishes the PDF and tells whether it is whole. The order matters: the context's status is read
// before it is destroyed, and the file stays open until the surface is finished, since finishing
// writes the rest through writeOut(). Without a PDF in progress it only repeats the last result.
bool ShapedPdfEngine::end()
{
    if (!cr_)
        return error_.isEmpty();
    // A drawing cairo refused stops all that follows it: the PDF is not whole.
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS)
        fail(QString::fromUtf8(cairo_status_to_string(cairo_status(cr_))));
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    if (status != CAIRO_STATUS_SUCCESS)
        fail(QString::fromUtf8(cairo_status_to_string(status)));
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    // QFile buffers its writes, so a full disk may show only here; close() returns nothing to
    // test.
    if (!file_.flush())
        fail(writeFailureReason(file_));
    file_.close();
    if (layout_)
        g_object_unref(layout_);
    if (pango_)
        g_object_unref(pango_);
    if (fontMap_)
        g_object_unref(fontMap_);
    layout_ = nullptr;
    pango_ = nullptr;
    fontMap_ = nullptr;
    familyOf_.clear();
    // After a failure the state stays at Error, as fail() left it.
    if (error_.isEmpty())
        state_ = QPrinter::Idle;
    return error_.isEmpty();
}

bool ShapedPdfEngine::newPage()
{
    if (!cr_)
        return false;
    // Writes the page out and goes on with a blank one. The last page needs no such call:
    // finishing the surface in end() writes it.
    cairo_show_page(cr_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        fail(QString::fromUtf8(cairo_status_to_string(cairo_status(cr_))));
        return false;
    }
    return true;
}

bool ShapedPdfEngine::abort()
{
    // The file has to be finished and closed before it is removed, and the state set last, since
    // end() sets its own.
    end();
    QFile::remove(path_);
    state_ = QPrinter::Aborted;
    return true;
}

void ShapedPdfEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyPen)
        pen_ = state.pen();
    if (flags & DirtyBrush)
        brush_ = state.brush();
    if (flags & DirtyTransform)
        transform_ = state.transform();
    if (flags & DirtyOpacity)
        opacity_ = state.opacity();
    if (flags & (DirtyClipPath | DirtyClipRegion | DirtyClipEnabled)) {
        // The painter works out the clip of its saved and restored states;
        // here it is kept in the device's pixels.
        const QPainter *p = painter();
        // Kept in pixels, the clip stays where it is when the painter's transformation changes
        // afterwards; beginDrawing() applies it before that transformation.
        clipped_ = p && p->hasClipping();
        clip_ = clipped_ ? p->combinedTransform().map(p->clipPath()) : QPainterPath();
    }
}

// The device's pixels from the printed area's top left corner, in points
// of the PDF page; then the painter's own transformation.
void ShapedPdfEngine::beginDrawing(bool withTransform)
{
    // Each call needs its endDrawing(): the restore drops the matrix, clip, colour and dashes set
    // in between, so no drawing affects the next.
    cairo_save(cr_);
    const QRectF area = paintRectPoints();
    // At 1200 dots per inch the scale is 0.06, so 1200 pixels become 72 points, one inch.
    const double scale = 72.0 / resolution_;
    cairo_matrix_t base;
    cairo_matrix_init(&base, scale, 0, 0, scale, area.left(), area.top());
    cairo_set_matrix(cr_, &base);
    if (clipped_) {
        addPath(clip_);
        cairo_set_fill_rule(cr_, clip_.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr_);
    }
    if (withTransform) {
        const cairo_matrix_t own = cairoMatrix(transform_);
        cairo_matrix_t both;
        // Cairo applies the first matrix first: the painter's coordinates become pixels, then
        // points.
        cairo_matrix_multiply(&both, &own, &base);
        cairo_set_matrix(cr_, &both);
    }
}

void ShapedPdfEngine::endDrawing() { cairo_restore(cr_); }

void ShapedPdfEngine::addPath(const QPainterPath &path)
{
    cairo_new_path(cr_);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: cairo_move_to(cr_, e.x, e.y); break;
        case QPainterPath::LineToElement: cairo_line_to(cr_, e.x, e.y); break;
        case QPainterPath::CurveToElement: {
            // Qt stores a cubic curve as three elements, the first control point here and the
            // second one and the end point after it, so all three are taken at once and the two
            // data elements skipped.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            cairo_curve_to(cr_, e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement: break;
        }
    }
}

// The painter's opacity multiplies the colour's own alpha: 0.5 at an opacity of 0.5 gives 0.25.
void ShapedPdfEngine::setColour(const QColor &colour)
{
    cairo_set_source_rgba(cr_, colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF() * opacity_);
}

void ShapedPdfEngine::fillAndStroke(const QPainterPath &path, bool fill, bool stroke)
{
    if (!cr_)
        return;
    fill = fill && brush_.style() != Qt::NoBrush;
    stroke = stroke && pen_.style() != Qt::NoPen;
    if (!fill && !stroke)
        return;
    beginDrawing(true);
    addPath(path);
    if (fill) {
        cairo_set_fill_rule(cr_, path.fillRule() == Qt::OddEvenFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        setColour(brush_.color());
        // cairo_fill() would clear the path, which the stroke below still needs.
        if (stroke)
            cairo_fill_preserve(cr_);
        else
            cairo_fill(cr_);
    }
    if (stroke) {
        double width = pen_.widthF();
        if (pen_.isCosmetic()) {
            // A cosmetic pen is as wide on the page whatever the painter's
            // scale: one pixel where it is 0.
            const QRectF area = paintRectPoints();
            const double scale = 72.0 / resolution_;
            cairo_matrix_t base;
            cairo_matrix_init(&base, scale, 0, 0, scale, area.left(), area.top());
            // Cairo fixed the path's points when they were added, so changing the matrix now
            // alters only the pen's width and dashes, not the shape.
            cairo_set_matrix(cr_, &base);
            width = qMax<qreal>(1, width);
        }
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, capOf(pen_.capStyle()));
        cairo_set_line_join(cr_, joinOf(pen_.joinStyle()));
        cairo_set_miter_limit(cr_, pen_.miterLimit());
        if (pen_.style() != Qt::SolidLine) {
            // Qt gives dashes in pen widths, cairo wants lengths: a pattern of 3 and 1 with a pen
            // 20 wide becomes 60 and 20. The offset is scaled alike.
            const QList<qreal> pattern = pen_.dashPattern();
            QList<double> dashes;
            for (const qreal d : pattern)
                dashes.append(d * qMax<qreal>(1, width));
            if (!dashes.isEmpty())
                cairo_set_dash(cr_, dashes.constData(), int(dashes.size()), pen_.dashOffset() * qMax<qreal>(1, width));
        }
        setColour(pen_.color());
        cairo_stroke(cr_);
    }
    endDrawing();
}

void ShapedPdfEngine::drawPath(const QPainterPath &path) { fillAndStroke(path, true, true); }

void ShapedPdfEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode)
{
    if (count <= 0)
        return;
    QPainterPath path;
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    // A polyline stays open and is not filled; the other modes join the last point to the first.
    if (mode != PolylineMode)
        path.closeSubpath();
    fillAndStroke(path, mode != PolylineMode, true);
}

void ShapedPdfEngine::drawRects(const QRectF *rects, int count)
{
    QPainterPath path;
    for (int i = 0; i < count; ++i)
        path.addRect(rects[i]);
    fillAndStroke(path, true, true);
}

void ShapedPdfEngine::drawLines(const QLineF *lines, int count)
{
    QPainterPath path;
    for (int i = 0; i < count; ++i) {
        // A move before each line keeps them separate, so no join is drawn between two that meet.
        path.moveTo(lines[i].p1());
        path.lineTo(lines[i].p2());
    }
    fillAndStroke(path, false, true);
}

void ShapedPdfEngine::drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source)
{
    drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
}

void ShapedPdfEngine::drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                                Qt::ImageConversionFlags)
{
    // An empty source would make the scale below divide by zero.
    if (!cr_ || image.isNull() || source.isEmpty())
        return;
    // This is the layout of cairo's ARGB32: 32-bit pixels in the machine's byte order, colours
    // multiplied by alpha. Rows can therefore be copied as they are.
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Cairo writes a picture out only when its page ends: the picture is its
    // own copy, not the QImage's memory.
    cairo_surface_t *picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels.width(), pixels.height());
    if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(picture);
        fail(QStringLiteral("there is not enough memory for a picture"));
        return;
    }
    cairo_surface_flush(picture);
    unsigned char *data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    // The two images may pad their rows differently, so each row is copied by itself and no
    // further than the shorter of the two.
    const size_t row = size_t(qMin<qsizetype>(stride, pixels.bytesPerLine()));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(data + qsizetype(y) * stride, pixels.constScanLine(y), row);
    cairo_surface_mark_dirty(picture);

    beginDrawing(true);
    // The clip hides what lies outside the source part. With a source 100 wide from x 20 and a
    // target 50 wide, the scale is 0.5 and the offset -20 puts the picture's column 20 at the
    // target's left edge.
    cairo_rectangle(cr_, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cr_);
    cairo_translate(cr_, target.x(), target.y());
    cairo_scale(cr_, target.width() / source.width(), target.height() / source.height());
    cairo_set_source_surface(cr_, picture, -source.x(), -source.y());
    cairo_paint_with_alpha(cr_, opacity_);
    endDrawing();
    // Gives up only this reference; cairo holds its own for as long as the page needs the picture.
    cairo_surface_destroy(picture);
}

#endif
