#include "ShapedPdfEngine.h"

#ifdef TULIVO_SHAPED_PDF

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>

#include "WriteErrors.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <climits>
#include <cstring>

namespace {

cairo_matrix_t cairoMatrix(const QTransform &t)
{
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy());
    return m;
}

cairo_line_cap_t capOf(Qt::PenCapStyle cap)
{
    switch (cap) {
    case Qt::SquareCap: return CAIRO_LINE_CAP_SQUARE;
    case Qt::RoundCap: return CAIRO_LINE_CAP_ROUND;
    default: return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t joinOf(Qt::PenJoinStyle join)
{
    switch (join) {
    case Qt::BevelJoin: return CAIRO_LINE_JOIN_BEVEL;
    case Qt::RoundJoin: return CAIRO_LINE_JOIN_ROUND;
    default: return CAIRO_LINE_JOIN_MITER;
    }
}

// What pango is given to shape: the characters Qt laid out, with the ones
// that only steer Qt's layout (tabs, line separators) as blanks, and without
// control characters (codes a glyph map left as they were): Qt draws an
// empty box for each, pango would draw a box of hex digits, read as text.
// Nor soft hyphens, which Qt gives no width within a line.
QString shapeableText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QLatin1Char(' ');
        else if (c.category() != QChar::Other_Control && c != QChar::SoftHyphen)
            out += c;
    }
    return out;
}

} // namespace

ShapedPdfEngine::ShapedPdfEngine(const QString &path)
    : QPaintEngine(AllFeatures), path_(path), page_(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
{
}

ShapedPdfEngine::~ShapedPdfEngine()
{
    if (cr_)
        end();
}

void ShapedPdfEngine::fail(const QString &why)
{
    if (error_.isEmpty())
        error_ = why;
    state_ = QPrinter::Error;
}

int ShapedPdfEngine::writeOut(void *closure, const unsigned char *data, unsigned int length)
{
    auto *engine = static_cast<ShapedPdfEngine *>(closure);
    if (engine->file_.write(reinterpret_cast<const char *>(data), qint64(length)) != qint64(length)) {
        engine->fail(writeFailureReason(engine->file_));
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

QRectF ShapedPdfEngine::paintRectPoints() const { return page_.paintRect(QPageLayout::Point); }

bool ShapedPdfEngine::begin(QPaintDevice *)
{
    if (cr_)
        return false;
    error_.clear();
    file_.setFileName(path_);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(file_.errorString());
        return false;
    }
    const QSizeF paper = page_.fullRect(QPageLayout::Point).size();
    const cairo_write_func_t write = [](void *engine, const unsigned char *data, unsigned int length) {
        return cairo_status_t(writeOut(engine, data, length));
    };
    surface_ = cairo_pdf_surface_create_for_stream(write, this, paper.width(), paper.height());
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        fail(QString::fromUtf8(cairo_status_to_string(cairo_status(cr_))));
        end();
        return false;
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "Tulivo");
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
    layout_ = pango_layout_new(pango_);
    pango_layout_set_single_paragraph_mode(layout_, TRUE);

    pen_ = QPen();
    brush_ = QBrush();
    transform_ = QTransform();
    opacity_ = 1;
    clipped_ = false;
    state_ = QPrinter::Active;
    return true;
}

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
    if (error_.isEmpty())
        state_ = QPrinter::Idle;
    return error_.isEmpty();
}

bool ShapedPdfEngine::newPage()
{
    if (!cr_)
        return false;
    cairo_show_page(cr_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        fail(QString::fromUtf8(cairo_status_to_string(cairo_status(cr_))));
        return false;
    }
    return true;
}

bool ShapedPdfEngine::abort()
{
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
        clipped_ = p && p->hasClipping();
        clip_ = clipped_ ? p->combinedTransform().map(p->clipPath()) : QPainterPath();
    }
}

// The device's pixels from the printed area's top left corner, in points
// of the PDF page; then the painter's own transformation.
void ShapedPdfEngine::beginDrawing(bool withTransform)
{
    cairo_save(cr_);
    const QRectF area = paintRectPoints();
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
            cairo_set_matrix(cr_, &base);
            width = qMax<qreal>(1, width);
        }
        cairo_set_line_width(cr_, width);
        cairo_set_line_cap(cr_, capOf(pen_.capStyle()));
        cairo_set_line_join(cr_, joinOf(pen_.joinStyle()));
        cairo_set_miter_limit(cr_, pen_.miterLimit());
        if (pen_.style() != Qt::SolidLine) {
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
    if (!cr_ || image.isNull() || source.isEmpty())
        return;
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
    const size_t row = size_t(qMin<qsizetype>(stride, pixels.bytesPerLine()));
    for (int y = 0; y < pixels.height(); ++y)
        std::memcpy(data + qsizetype(y) * stride, pixels.constScanLine(y), row);
    cairo_surface_mark_dirty(picture);

    beginDrawing(true);
    cairo_rectangle(cr_, target.x(), target.y(), target.width(), target.height());
    cairo_clip(cr_);
    cairo_translate(cr_, target.x(), target.y());
    cairo_scale(cr_, target.width() / source.width(), target.height() / source.height());
    cairo_set_source_surface(cr_, picture, -source.x(), -source.y());
    cairo_paint_with_alpha(cr_, opacity_);
    endDrawing();
    cairo_surface_destroy(picture);
}

// The family Qt drew the font in, where it found no face of the family asked
// for; pango then finds the same face.
QString ShapedPdfEngine::familyOf(const QFont &font)
{
    const QString key = font.key();
    auto known = familyOf_.constFind(key);
    if (known == familyOf_.cend())
        known = familyOf_.insert(key, QFontInfo(font).family());
    return *known;
}

// The text in the font Qt drew it in, shaped as one line. Sizes are in the
// device's pixels, which is what the painter's coordinates are.
PangoLayout *ShapedPdfEngine::shaped(const QString &text, const QFont &font, const QString &family)
{
    const double pixels = font.pointSizeF() > 0 ? font.pointSizeF() * resolution_ / 72.0 : font.pixelSize();
    PangoFontDescription *description = pango_font_description_new();
    pango_font_description_set_family(description, family.toUtf8().constData());
    pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
    pango_font_description_set_weight(description, PangoWeight(qBound(100, int(font.weight()), 1000)));
    pango_font_description_set_style(description, font.style() == QFont::StyleNormal ? PANGO_STYLE_NORMAL
                                                 : font.style() == QFont::StyleItalic ? PANGO_STYLE_ITALIC
                                                                                      : PANGO_STYLE_OBLIQUE);
    pango_layout_set_font_description(layout_, description);
    pango_font_description_free(description);
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(layout_, utf8.constData(), int(utf8.size()));
    return layout_;
}

namespace {

double lineWidth(PangoLayout *layout)
{
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    return double(logical.width) / PANGO_SCALE;
}

} // namespace

void ShapedPdfEngine::drawTextItem(const QPointF &at, const QTextItem &item)
{
    if (!cr_)
        return;
    const QString text = shapeableText(item.text());
    if (text.trimmed().isEmpty())
        return;
    const QFont font = item.font();
    const QString family = familyOf(font);
    beginDrawing(true);
    setColour(pen_.color());
    const double natural = lineWidth(shaped(text, font, family));
    const double wanted = item.width();
    // Qt stretches the blanks of a justified line; the words are set at the
    // places that gives. A line wider than Qt measured it is narrowed to fit.
    int blanks = 0;
    int lastWord = int(text.size());
    while (lastWord > 0 && text.at(lastWord - 1) == QLatin1Char(' '))
        --lastWord;
    for (int i = 0; i < lastWord; ++i)
        blanks += text.at(i) == QLatin1Char(' ') ? 1 : 0;
    const double slack = wanted - natural;
    const double halfPoint = resolution_ / 144.0;
    if (slack > halfPoint && blanks > 0) {
        const double extra = slack / blanks;
        double x = at.x();
        int from = 0;
        while (from < lastWord) {
            int to = from;
            while (to < lastWord && text.at(to) != QLatin1Char(' '))
                ++to;
            int blanksHere = 0;
            while (to < int(text.size()) && text.at(to) == QLatin1Char(' ')) {
                ++to;
                ++blanksHere;
            }
            PangoLayout *word = shaped(text.mid(from, to - from), font, family);
            cairo_move_to(cr_, x, at.y());
            pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(word, 0));
            x += lineWidth(word) + (to < lastWord ? blanksHere * extra : 0);
            from = to;
        }
    } else {
        if (-slack > halfPoint && wanted > natural / 2) {
            cairo_translate(cr_, at.x(), 0);
            cairo_scale(cr_, wanted / natural, 1);
            cairo_translate(cr_, -at.x(), 0);
        }
        cairo_move_to(cr_, at.x(), at.y());
        pango_cairo_show_layout_line(cr_, pango_layout_get_line_readonly(layout_, 0));
    }
    endDrawing();
}

void ShapedPdfEngine::setProperty(PrintEnginePropertyKey key, const QVariant &value)
{
    switch (key) {
    case PPK_QPageLayout: {
        const QPageLayout layout = value.value<QPageLayout>();
        if (layout.isValid())
            page_ = layout;
        break;
    }
    case PPK_QPageSize: {
        const QPageSize size = value.value<QPageSize>();
        if (size.isValid())
            page_.setPageSize(size);
        break;
    }
    case PPK_QPageMargins: {
        const auto margins = value.value<QPair<QMarginsF, QPageLayout::Unit>>();
        page_.setUnits(margins.second);
        page_.setMargins(margins.first);
        break;
    }
    case PPK_PageSize:
        page_.setPageSize(QPageSize(QPageSize::PageSizeId(value.toInt())));
        break;
    case PPK_Orientation:
        page_.setOrientation(QPageLayout::Orientation(value.toInt()));
        break;
    case PPK_FullPage:
        page_.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
        break;
    case PPK_Resolution:
        if (value.toInt() > 0 && !cr_)
            resolution_ = value.toInt();
        break;
    case PPK_OutputFileName:
        if (!cr_)
            path_ = value.toString();
        break;
    default:
        otherProperties_.insert(int(key), value);
        break;
    }
}

QVariant ShapedPdfEngine::property(PrintEnginePropertyKey key) const
{
    switch (key) {
    case PPK_QPageLayout: return QVariant::fromValue(page_);
    case PPK_QPageSize: return QVariant::fromValue(page_.pageSize());
    case PPK_QPageMargins: return QVariant::fromValue(qMakePair(page_.margins(), page_.units()));
    case PPK_PageSize: return int(page_.pageSize().id());
    case PPK_PaperName: return page_.pageSize().name();
    case PPK_Orientation: return int(page_.orientation());
    case PPK_FullPage: return page_.mode() == QPageLayout::FullPageMode;
    case PPK_Resolution: return resolution_;
    case PPK_SupportedResolutions: return QList<QVariant>{resolution_};
    case PPK_OutputFileName: return path_;
    case PPK_PageRect: return page_.paintRectPixels(resolution_);
    case PPK_PaperRect: return page_.fullRectPixels(resolution_);
    case PPK_CopyCount:
    case PPK_NumberOfCopies: return 1;
    case PPK_SupportsMultipleCopies: return false;
    case PPK_ColorMode: return int(QPrinter::Color);
    case PPK_FontEmbedding: return true;
    default: return otherProperties_.value(int(key));
    }
}

int ShapedPdfEngine::metric(QPaintDevice::PaintDeviceMetric metric) const
{
    const QRect pixels = page_.paintRectPixels(resolution_);
    const QRectF millimetres = page_.paintRect(QPageLayout::Millimeter);
    switch (metric) {
    case QPaintDevice::PdmWidth: return pixels.width();
    case QPaintDevice::PdmHeight: return pixels.height();
    case QPaintDevice::PdmWidthMM: return qRound(millimetres.width());
    case QPaintDevice::PdmHeightMM: return qRound(millimetres.height());
    case QPaintDevice::PdmNumColors: return INT_MAX;
    case QPaintDevice::PdmDepth: return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return resolution_;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

#endif
