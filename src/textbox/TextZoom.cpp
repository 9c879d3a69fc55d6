#include "TextZoom.h"

#include "RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <memory>

namespace {

constexpr std::array<int, 13> ladder = {50, 67, 75, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400};

int screenDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

// A device nothing paints on: it only tells the text layout the resolution
// to measure fonts for.
class ZoomDevice final : public QPaintDevice
{
public:
    explicit ZoomDevice(int percent) : percent_(percent) {}
    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        const int dpi = screenDpi() * percent_ / 100;
        switch (metric) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return dpi;
        case PdmWidth: return 4096;
        case PdmHeight: return 4096;
        case PdmWidthMM:
        case PdmHeightMM: return 4096 * 254 / (10 * std::max(1, dpi));
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return QPaintDevice::metric(metric);
        }
        return 0;
    }

private:
    int percent_;
};

// One device a zoom, shared by every box: a layout's device says at which
// zoom it was made. At 100 % it is the box's own viewport, as always.
QPaintDevice *deviceFor(int percent, QWidget *viewport)
{
    if (percent == 100)
        return viewport;
    static std::map<int, std::unique_ptr<ZoomDevice>> devices;
    std::unique_ptr<ZoomDevice> &device = devices[percent];
    if (!device)
        device = std::make_unique<ZoomDevice>(percent);
    return device.get();
}

} // namespace

TextZoom::TextZoom(RichTextBox &box) : QObject(&box), box_(box)
{
    box.viewport()->installEventFilter(this);
}

TextZoom *TextZoom::attach(RichTextBox &box)
{
    if (TextZoom *existing = of(box))
        return existing;
    return new TextZoom(box);
}

TextZoom *TextZoom::of(const RichTextBox &box)
{
    return box.findChild<TextZoom *>(QString(), Qt::FindDirectChildrenOnly);
}

int TextZoom::stepAbove(int percent)
{
    for (int step : ladder)
        if (step > percent)
            return step;
    return maximum;
}

int TextZoom::stepBelow(int percent)
{
    for (auto it = ladder.rbegin(); it != ladder.rend(); ++it)
        if (*it < percent)
            return *it;
    return minimum;
}

void TextZoom::zoomIn() { setPercent(stepAbove(percent_)); }
void TextZoom::zoomOut() { setPercent(stepBelow(percent_)); }

void TextZoom::setPercent(int percent)
{
    percent = std::clamp(percent, minimum, maximum);
    if (percent == percent_)
        return;
    percent_ = percent;
    applyTo(box_.document());
    emit changed(percent_);
}

void TextZoom::applyTo(QTextDocument *document)
{
    QAbstractTextDocumentLayout *layout = document ? document->documentLayout() : nullptr;
    if (!layout)
        return;
    QPaintDevice *device = deviceFor(percent_, box_.viewport());
    // A document the box takes (setDocument) measures for the viewport again.
    // At 100 % no device (a layout handed back to Qt's) measures as the
    // viewport does: nothing to lay out again.
    if (layout->paintDevice() == device || (percent_ == 100 && !layout->paintDevice()))
        return;
    // Keep the view on the same text.
    const int anchor = box_.cursorForPosition(QPoint(0, 0)).position();
    layout->setPaintDevice(device);
    document->markContentsDirty(0, document->characterCount());
    QTextCursor top(document);
    top.setPosition(std::clamp(anchor, 0, document->characterCount() - 1));
    const int y = int(document->documentLayout()->blockBoundingRect(top.block()).top());
    box_.verticalScrollBar()->setValue(y);
    box_.viewport()->update();
}

bool TextZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != box_.viewport())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        // A document swapped in since (a load, a paste, an undone open, or
        // a layout handed back) is drawn at this box's zoom too.
        applyTo(box_.document());
    } else if (event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier))
            return QObject::eventFilter(watched, event);
        wheelTurn_ += wheel->angleDelta().y();
        while (wheelTurn_ >= 120) {
            zoomIn();
            wheelTurn_ -= 120;
        }
        while (wheelTurn_ <= -120) {
            zoomOut();
            wheelTurn_ += 120;
        }
        return true; // the box's own Ctrl+wheel would change its font
    }
    return QObject::eventFilter(watched, event);
}
