/*
 * Filters the events of an editor's viewport and handles a plain left press, the drag after it and
 * its release in place of Qt. The flag selecting_ ties these together: an accepted press sets it,
 * and while it is clear, moves and releases pass on to Qt. Returning true ends an event here, so
 * Qt's control gets no release for a press it never saw.
 */
#include "QuickClick.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace {

class QuickClickFilter : public QObject
{
public:
    explicit QuickClickFilter(QTextEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != edit_->viewport())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            lastDoubleClick_.start(); // a press soon after is a triple click: Qt's
            // Qt handles the double click, so the moves and the release after it must reach Qt
            // too.
            selecting_ = false;
            return false;
        case QEvent::MouseButtonPress:
            return press(static_cast<QMouseEvent *>(event));
        case QEvent::MouseMove:
            return selecting_ && move(static_cast<QMouseEvent *>(event));
        case QEvent::MouseButtonRelease:
            return selecting_ && release(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }

private:
    bool takes(const QMouseEvent *event) const
    {
        if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || edit_->isReadOnly()
            || edit_->document()->blockCount() < kQuickClickBlocks)
            return false;
        // The timer is invalid until the first double click, and elapsed() means nothing before
        // that.
        if (lastDoubleClick_.isValid() && lastDoubleClick_.elapsed() < QApplication::doubleClickInterval())
            return false;
        const QTextCursor caret = edit_->textCursor();
        if (caret.hasSelection()) {
            const int at = edit_->cursorForPosition(event->position().toPoint()).position();
            // The end is exclusive: with 10 to 15 selected, a press at 14 goes to Qt and one at 15
            // is placed here.
            if (at >= caret.selectionStart() && at < caret.selectionEnd())
                return false; // may start a drag of the selected text
        }
        return true;
    }

    bool press(QMouseEvent *event)
    {
        if (!takes(event))
            return false;
        // The new cursor has no selection, so its position is also the anchor from which move()
        // selects.
        edit_->setTextCursor(edit_->cursorForPosition(event->position().toPoint()));
        selecting_ = true;
        event->accept();
        return true;
    }

    bool move(QMouseEvent *event)
    {
        // A move without the left button means the release was not seen here; the drag ends and Qt
        // gets the move.
        if (!(event->buttons() & Qt::LeftButton)) {
            selecting_ = false;
            return false;
        }
        QTextCursor cursor = edit_->textCursor();
        // The anchor stays at the press, so dragging backwards works: pressed at 100 and moved to
        // 40, it selects 40 to 100.
        cursor.setPosition(edit_->cursorForPosition(event->position().toPoint()).position(), QTextCursor::KeepAnchor);
        edit_->setTextCursor(cursor);
        edit_->ensureCursorVisible(); // dragged past the edge, the view follows
        event->accept();
        return true;
    }

    bool release(QMouseEvent *event)
    {
        selecting_ = false;
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QTextCursor cursor = edit_->textCursor();
        // A click without a drag selects nothing and leaves the selection clipboard as it was.
        if (clipboard && clipboard->supportsSelection() && cursor.hasSelection())
            clipboard->setText(cursor.selectedText(), QClipboard::Selection); // X11's selection, as Qt's release sets it
        event->accept();
        return true;
    }

    QTextEdit *edit_;
    bool selecting_ = false;
    QElapsedTimer lastDoubleClick_;
};

} // namespace

// The editor is the filter's parent and deletes it, so the caller keeps no pointer.
void installQuickClick(QTextEdit *edit) { edit->viewport()->installEventFilter(new QuickClickFilter(edit)); }
