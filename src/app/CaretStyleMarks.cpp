#include "CaretStyleMarks.h"

#include "Form1.h"
#include "RichTextBox.h"
#include "FrameContext.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace {
struct StyleMark
{
    const char *menuItem;
    const char *toolKey;
    bool (RichTextBox::*isSet)() const;
};

const StyleMark kStyles[] = {
    {"bol", "Bold", &RichTextBox::SelBold},
    {"ita", "Italic", &RichTextBox::SelItalic},
    {"under", "Underline", &RichTextBox::SelUnderline},
};
} // namespace

CaretStyleMarks::CaretStyleMarks(FrameContext &frame) : QObject(frame.frameWindow()), frame_(frame), pending_(new QTimer(this))
{
    pending_->setSingleShot(true);
    pending_->setInterval(0);
    connect(pending_, &QTimer::timeout, this, &CaretStyleMarks::refresh);
    for (const StyleMark &style : kStyles) {
        for (QAction *action : {frame.menuItem(QLatin1String(style.menuItem)),
                                frame.toolButton(QLatin1String(style.toolKey))}) {
            if (!action)
                continue;
            action->setCheckable(true);
            // A press toggles the mark at once; the text decides it after.
            connect(action, &QAction::triggered, this, &CaretStyleMarks::schedule);
        }
    }
    connect(frame.workspace(), &QMdiArea::subWindowActivated, this, &CaretStyleMarks::follow);
}

void CaretStyleMarks::follow()
{
    Form1 *document = frame_.activeDocument();
    RichTextBox *box = document ? document->T1 : nullptr;
    if (box != box_) {
        for (const QMetaObject::Connection &c : std::as_const(boxConnections_))
            disconnect(c);
        boxConnections_.clear();
        box_ = box;
        if (box) {
            // The caret moving, the selection changing, the format for what
            // is typed next changing, and formats changing under the caret
            // (undo, a format command) all reach the box as one of these.
            boxConnections_ = {
                connect(box, &QTextEdit::cursorPositionChanged, this, &CaretStyleMarks::schedule),
                connect(box, &QTextEdit::selectionChanged, this, &CaretStyleMarks::schedule),
                connect(box, &QTextEdit::currentCharFormatChanged, this, &CaretStyleMarks::schedule),
                connect(box, &QTextEdit::textChanged, this, &CaretStyleMarks::schedule),
            };
        }
    }
    schedule();
}

void CaretStyleMarks::schedule() { pending_->start(); }

void CaretStyleMarks::refresh()
{
    // The active child may have changed without a signal reaching here yet
    // (a window closing); look again.
    Form1 *document = frame_.activeDocument();
    if ((document ? document->T1 : nullptr) != box_) {
        follow();
        return;
    }
    for (const StyleMark &style : kStyles) {
        const bool on = box_ && (box_->*style.isSet)();
        for (QAction *action : {frame_.menuItem(QLatin1String(style.menuItem)),
                                frame_.toolButton(QLatin1String(style.toolKey))}) {
            if (action)
                action->setChecked(on);
        }
    }
}
