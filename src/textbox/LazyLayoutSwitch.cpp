#include "LazyDocumentLayout.h"
#include "LazyLayoutUnits.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <algorithm>

namespace {

bool enabledFlag = true;
// Off: on a busy machine the threads took two to three times the processor
// time of measuring here, and held input up while they ran.
bool measureOnThreads = false;

} // namespace

int lazylayout::defaultDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

bool lazylayout::measuresOnThreads() { return measureOnThreads; }

bool LazyDocumentLayout::canLayOut(const QTextDocument *document)
{
    if (!document->rootFrame()->childFrames().isEmpty())
        return false;
    const QList<QTextFormat> formats = document->allFormats();
    return std::none_of(formats.begin(), formats.end(), [](const QTextFormat &f) { return f.isListFormat(); });
}

void LazyDocumentLayout::handBackToQt() const
{
    if (handingBack_)
        return;
    handingBack_ = true;
    QPointer<QTextDocument> doc(document());
    QPointer<const LazyDocumentLayout> self(this);
    QMetaObject::invokeMethod(
        document(),
        [doc, self] {
            if (doc && self && doc->documentLayout() == self)
                doc->setDocumentLayout(nullptr); // the document makes Qt's own layout
        },
        Qt::QueuedConnection);
}

// ---- the switch ----

void setLazyLayoutEnabled(bool enabled) { enabledFlag = enabled; }
void setLazyLayoutThreads(bool enabled) { measureOnThreads = enabled; }
bool lazyLayoutEnabled() { return enabledFlag; }

void useLazyLayout(QTextDocument *document, QTextEdit *view)
{
    if (!enabledFlag || !document || qobject_cast<LazyDocumentLayout *>(document->documentLayout())
        || !LazyDocumentLayout::canLayOut(document))
        return;
    QPaintDevice *device = document->documentLayout()->paintDevice();
    auto *layout = new LazyDocumentLayout(document);
    layout->setPaintDevice(device);
    if (view)
        layout->setAnchor(view->verticalScrollBar());
    document->setDocumentLayout(layout);
}
