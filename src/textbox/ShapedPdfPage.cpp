// The engine as a printer: the page, the resolution and the other settings
// QPrinter keeps in its print engine, and the device's measures from them.
#include "ShapedPdfEngine.h"

#ifdef TULIVO_SHAPED_PDF

#include <climits>

// In full-page mode this is the whole paper, otherwise the paper less its margins. Its top left
// corner is where beginDrawing() puts pixel 0, 0.
QRectF ShapedPdfEngine::paintRectPoints() const { return page_.paintRect(QPageLayout::Point); }

// Page settings all end up in page_, whichever key they come by, so property() and metric() answer
// from one place. An invalid layout or size is ignored and the page stays as it was.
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
        // The units go first, because setMargins() reads its numbers in the layout's current
        // units: 10 millimetres would otherwise be taken as 10 points in a layout that counts in
        // points.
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
        // Fixed while a PDF is in progress: beginDrawing() scales by it, and going from 1200 to
        // 600 midway would draw the same pixels twice as large.
        if (value.toInt() > 0 && !cr_)
            resolution_ = value.toInt();
        break;
    case PPK_OutputFileName:
        // abort() removes the file at path_, so it must go on naming the one begin() opened.
        if (!cr_)
            path_ = value.toString();
        break;
    default:
        // Kept for property() to give back; begin() takes the document's title from here.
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
    // Only the resolution in use is offered, so a caller choosing from the list changes nothing.
    case PPK_SupportedResolutions: return QList<QVariant>{resolution_};
    case PPK_OutputFileName: return path_;
    case PPK_PageRect: return page_.paintRectPixels(resolution_);
    case PPK_PaperRect: return page_.fullRectPixels(resolution_);
    case PPK_CopyCount:
    // Copies, colour and font embedding have fixed answers, whatever was set. With multiple copies
    // unsupported, repeating the pages is left to the caller.
    case PPK_NumberOfCopies: return 1;
    case PPK_SupportsMultipleCopies: return false;
    case PPK_ColorMode: return int(QPrinter::Color);
    case PPK_FontEmbedding: return true;
    // A key that was never set gives an invalid QVariant.
    default: return otherProperties_.value(int(key));
    }
}

// Qt lays out and paints by these measures, so they describe the printed area that beginDrawing()
// maps to the page. An area 720 points wide at 1200 dots per inch is 12000 pixels and 254
// millimetres.
int ShapedPdfEngine::metric(QPaintDevice::PaintDeviceMetric metric) const
{
    const QRect pixels = page_.paintRectPixels(resolution_);
    const QRectF millimetres = page_.paintRect(QPageLayout::Millimeter);
    switch (metric) {
    case QPaintDevice::PdmWidth: return pixels.width();
    case QPaintDevice::PdmHeight: return pixels.height();
    case QPaintDevice::PdmWidthMM: return qRound(millimetres.width());
    case QPaintDevice::PdmHeightMM: return qRound(millimetres.height());
    // The number of colours at a depth of 32 does not fit an int, so the largest int stands for
    // it.
    case QPaintDevice::PdmNumColors: return INT_MAX;
    case QPaintDevice::PdmDepth: return 32;
    case QPaintDevice::PdmDpiX:
    case QPaintDevice::PdmDpiY:
    case QPaintDevice::PdmPhysicalDpiX:
    case QPaintDevice::PdmPhysicalDpiY: return resolution_;
    case QPaintDevice::PdmDevicePixelRatio: return 1;
    // Qt expects the ratio multiplied by this scale, to carry fractions in an int; for a ratio of
    // 1 that is the scale itself.
    case QPaintDevice::PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    default: return 0;
    }
}

#endif
