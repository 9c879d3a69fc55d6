#pragma once
// A paint and print engine that writes a PDF with cairo and shapes its text
// with pango. Qt lays the document out and paints it as it prints it; each
// piece of text Qt draws is shaped again here, at the place Qt gives it, and
// written with its clusters, so that the PDF's text layer holds the text as
// it was written (conjuncts, signs drawn before their consonant) and not
// only the glyphs as they are drawn.
//
// Built only with pango and cairo (TULIVO_SHAPED_PDF). The file and what it
// paints: ShapedPdfEngine.cpp; its text: ShapedPdfText.cpp; its page and
// the printer's settings: ShapedPdfPage.cpp.

#ifdef TULIVO_SHAPED_PDF

#include <QBrush>
#include <QFile>
#include <QHash>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPrintEngine>
#include <QTransform>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoLayout PangoLayout;

class ShapedPdfEngine final : public QPaintEngine, public QPrintEngine
{
public:
    // Writes to `path`; the page and resolution are set as a printer's are.
    explicit ShapedPdfEngine(const QString &path);
    ~ShapedPdfEngine() override;

    // Why the PDF is not whole: empty while all went well.
    QString error() const { return error_; }

    bool begin(QPaintDevice *device) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawLines(const QLineF *lines, int count) override;
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override;
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF &at, const QTextItem &item) override;
    Type type() const override { return User; }

    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override;
    QVariant property(PrintEnginePropertyKey key) const override;
    bool newPage() override;
    bool abort() override;
    int metric(QPaintDevice::PaintDeviceMetric metric) const override;
    QPrinter::PrinterState printerState() const override { return state_; }

private:
    QRectF paintRectPoints() const;
    void beginDrawing(bool withTransform);
    void endDrawing();
    void addPath(const QPainterPath &path);
    void fillAndStroke(const QPainterPath &path, bool fill, bool stroke);
    void setColour(const QColor &colour);
    QString familyOf(const QFont &font);
    PangoLayout *shaped(const QString &text, const QFont &font, const QString &family);
    void fail(const QString &why);
    static int writeOut(void *closure, const unsigned char *data, unsigned int length);

    QString path_;
    QFile file_;
    QPageLayout page_;
    int resolution_ = 1200;
    bool fullPage_ = false;
    QHash<int, QVariant> otherProperties_;
    QPrinter::PrinterState state_ = QPrinter::Idle;
    QString error_;

    cairo_surface_t *surface_ = nullptr;
    cairo_t *cr_ = nullptr;
    PangoFontMap *fontMap_ = nullptr;
    PangoContext *pango_ = nullptr;
    PangoLayout *layout_ = nullptr;
    QHash<QString, QString> familyOf_; // by QFont::key()

    QPen pen_;
    QBrush brush_;
    QTransform transform_;
    qreal opacity_ = 1;
    bool clipped_ = false;
    QPainterPath clip_; // in the device's pixels
};

#endif
