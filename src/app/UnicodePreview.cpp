#include "UnicodePreview.h"

#include "Form1.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "frmMain.h"
#include "unicode/ActiveGlyphMap.h"
#include "unicode/DocumentUnicode.h"
#include "unicode/GlyphMapLocation.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace unicode;

namespace {
// Long enough that typing does not convert at every key, short enough to follow.
constexpr int pauseMs = 300;
} // namespace

UnicodePreview::UnicodePreview(frmMain *frame)
    : QDockWidget(QStringLiteral("Unicode Preview"), frame), frame_(frame), view_(new QTextEdit(this)),
      pause_(new QTimer(this))
{
    setObjectName(QStringLiteral("unicodePreview"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    view_->setObjectName(QStringLiteral("unicodePreviewText"));
    view_->setReadOnly(true);
    QFont font(defaultUnicodeFont());
    font.setPointSizeF(14);
    view_->document()->setDefaultFont(font);
    setWidget(view_);
    pause_->setSingleShot(true);
    pause_->setInterval(pauseMs);
    connect(pause_, &QTimer::timeout, this, &UnicodePreview::refreshNow);
    connect(frame->workspace(), &QMdiArea::subWindowActivated, this,
            [this] { follow(frame_->activeDocument()); });
    connect(&ActiveGlyphMap::instance(), &ActiveGlyphMap::changed, this, &UnicodePreview::refreshNow);
    // Closed by its own button: the menu's check mark goes with it.
    QPointer<QAction> item = frame->menuItem(QStringLiteral("unipreview"));
    connect(toggleViewAction(), &QAction::toggled, this, [item](bool shown) {
        if (item)
            item->setChecked(shown);
    });
    follow(frame->activeDocument());
}

void UnicodePreview::follow(Form1 *document)
{
    RichTextBox *box = document ? document->T1 : nullptr;
    if (box == source_ && box)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(sourceConnections_))
        disconnect(connection);
    sourceConnections_.clear();
    source_ = box;
    if (box) {
        sourceConnections_ << connect(box->document(), &QTextDocument::contentsChanged, pause_,
                                      qOverload<>(&QTimer::start));
        // A file read replaces the box's document.
        sourceConnections_ << connect(box, &QTextEdit::textChanged, pause_, qOverload<>(&QTimer::start));
        sourceConnections_ << connect(box->verticalScrollBar(), &QScrollBar::valueChanged, this,
                                      &UnicodePreview::followScroll);
        sourceConnections_ << connect(box->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                                      &UnicodePreview::followScroll);
    }
    refreshNow();
}

void UnicodePreview::refreshNow()
{
    pause_->stop();
    QTextDocument *old = view_->document();
    const GlyphMap *map = ActiveGlyphMap::instance().map();
    if (!source_ || !map) {
        view_->setPlainText(source_ ? noGlyphMapText() : QString());
        return;
    }
    QTextDocument *converted = source_->document()->clone(view_);
    converted->setUndoRedoEnabled(false);
    convertGlyphRunsToUnicode(*converted, *map, defaultUnicodeFont());
    converted->setDefaultFont(old->defaultFont());
    // The text edit deletes its own first document itself; the copies made here are ours.
    const bool ours = old->parent() == view_;
    view_->setDocument(converted);
    if (ours)
        delete old;
    followScroll();
}

void UnicodePreview::followScroll()
{
    if (!source_)
        return;
    const QScrollBar *from = source_->verticalScrollBar();
    QScrollBar *to = view_->verticalScrollBar();
    if (from->maximum() <= 0) {
        to->setValue(0);
        return;
    }
    to->setValue(int(double(from->value()) / from->maximum() * to->maximum() + 0.5));
}

void toggleUnicodePreview(frmMain &frame)
{
    QAction *item = frame.menuItem(QStringLiteral("unipreview"));
    auto *preview = frame.findChild<UnicodePreview *>();
    const bool show = !preview || !preview->isVisible();
    if (show && !ActiveGlyphMap::instance().map()) {
        interaction().messageBox(&frame, noGlyphMapText(), programTitle(), MsgIcon::Information, MsgButtons::OK);
        if (item)
            item->setChecked(false);
        return;
    }
    if (!preview) {
        preview = new UnicodePreview(&frame);
        frame.addDockWidget(Qt::RightDockWidgetArea, preview);
    }
    preview->setVisible(show);
    if (show)
        preview->refreshNow();
    if (item)
        item->setChecked(show);
}
