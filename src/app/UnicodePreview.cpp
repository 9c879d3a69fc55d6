#include "UnicodePreview.h"

#include "Form1.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "FrameContext.h"
#include "Rtf.h"
#include "ActiveGlyphMap.h"
#include "DocumentUnicode.h"
#include "GlyphMapLocation.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

using namespace unicode;

namespace {
// Long enough that typing does not convert at every key, short enough to follow.
constexpr int pauseMs = 300;
// Larger documents are shown a part at a time, the part the document shows
// and some paragraphs around it, converted again when it scrolls: the whole
// of a 10 MB document takes seconds to convert.
constexpr int wholeDocumentLimit = 200000; // characters
constexpr int partBefore = 10;             // paragraphs above the first one shown
constexpr int partCharacters = 20000;

void replaceDocument(QTextEdit *view, QTextDocument *converted)
{
    QTextDocument *old = view->document();
    converted->setDefaultFont(old->defaultFont());
    // The text edit deletes its own first document itself; the copies made here are ours.
    const bool ours = old->parent() == view;
    view->setDocument(converted);
    if (ours)
        delete old;
}
} // namespace

UnicodePreview::UnicodePreview(FrameContext &frame)
    : QDockWidget(QStringLiteral("Unicode Preview"), frame.frameWindow()), frame_(frame), view_(new QTextEdit(this)),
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
    connect(frame.workspace(), &QMdiArea::subWindowActivated, this,
            [this] { follow(frame_.activeDocument()); });
    connect(&ActiveGlyphMap::instance(), &ActiveGlyphMap::changed, this, &UnicodePreview::refreshNow);
    // Closed by its own button: the menu's check mark goes with it.
    QPointer<QAction> item = frame.menuItem(QStringLiteral("unipreview"));
    connect(toggleViewAction(), &QAction::toggled, this, [item](bool shown) {
        if (item)
            item->setChecked(shown);
    });
    follow(frame.activeDocument());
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
    const GlyphMapSet &maps = ActiveGlyphMap::instance().maps();
    if (!source_ || maps.empty()) {
        partShown_ = false;
        view_->setPlainText(source_ ? noGlyphMapText() : QString());
        return;
    }
    const QTextDocument *document = source_->document();
    if (document->characterCount() <= wholeDocumentLimit) {
        partShown_ = false;
        QTextDocument *converted = document->clone(view_);
        converted->setUndoRedoEnabled(false);
        convertGlyphRunsToUnicode(*converted, maps, defaultUnicodeFont(), nullptr);
        replaceDocument(view_, converted);
        followScroll();
        return;
    }
    // The part around the first paragraph the document shows.
    partShown_ = true;
    const QTextBlock shown = document->findBlock(source_->cursorForPosition(QPoint(0, 0)).position());
    QTextBlock first = shown;
    int above = 0;
    while (above < partBefore && first.previous().isValid()) {
        first = first.previous();
        ++above;
    }
    QTextBlock last = shown;
    while (last.next().isValid() && last.position() + last.length() - first.position() < partCharacters)
        last = last.next();
    auto *converted = new QTextDocument(view_);
    converted->setUndoRedoEnabled(false);
    QTextCursor cursor(converted);
    rtf::insertRtf(cursor, rtf::writeRtf(*document, first.position(), last.position() + last.length() - 1),
                   source_->baseCharFormat());
    convertGlyphRunsToUnicode(*converted, maps, defaultUnicodeFont(), nullptr);
    replaceDocument(view_, converted);
    // Its first shown paragraph at the top, as in the document.
    view_->document()->documentLayout(); // laid out before asking where a paragraph is
    const QTextBlock top = view_->document()->findBlockByNumber(above);
    view_->verticalScrollBar()->setValue(
        int(view_->document()->documentLayout()->blockBoundingRect(top).top()));
}

void UnicodePreview::followScroll()
{
    if (!source_)
        return;
    if (partShown_) {
        pause_->start(); // another part, once the scrolling pauses
        return;
    }
    const QScrollBar *from = source_->verticalScrollBar();
    QScrollBar *to = view_->verticalScrollBar();
    if (from->maximum() <= 0) {
        to->setValue(0);
        return;
    }
    to->setValue(int(double(from->value()) / from->maximum() * to->maximum() + 0.5));
}

void toggleUnicodePreview(FrameContext &frame)
{
    QAction *item = frame.menuItem(QStringLiteral("unipreview"));
    auto *preview = frame.frameWindow()->findChild<UnicodePreview *>();
    const bool show = !preview || !preview->isVisible();
    if (show && ActiveGlyphMap::instance().maps().empty()) {
        interaction().messageBox(frame.frameWindow(), noGlyphMapText(), programTitle(), MsgIcon::Information, MsgButtons::OK);
        if (item)
            item->setChecked(false);
        return;
    }
    if (!preview) {
        preview = new UnicodePreview(frame);
        frame.frameWindow()->addDockWidget(Qt::RightDockWidgetArea, preview);
    }
    preview->setVisible(show);
    if (show)
        preview->refreshNow();
    if (item)
        item->setChecked(show);
}
