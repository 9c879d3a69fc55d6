#include "OpenUndo.h"

#include "RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>
#include <QTextDocument>

OpenUndo::OpenUndo(RichTextBox &box) : QObject(&box), box_(box)
{
    box.installEventFilter(this);
    box.viewport()->installEventFilter(this); // the context menu is the viewport's
}

OpenUndo *OpenUndo::attach(RichTextBox &box)
{
    if (OpenUndo *existing = of(box))
        return existing;
    return new OpenUndo(box);
}

OpenUndo *OpenUndo::of(const RichTextBox &box)
{
    return box.findChild<OpenUndo *>(QString(), Qt::FindDirectChildrenOnly);
}

void OpenUndo::keepReplaced()
{
    letGo();
    QTextDocument *current = box_.document();
    const QTextCursor caret = box_.textCursor();
    asideAnchor_ = caret.anchor();
    asidePosition_ = caret.position();
    current->setParent(nullptr); // the box frees a replaced document it owns
    aside_.reset(current);
}

void OpenUndo::loaded()
{
    state_ = State::Opened;
    keepThroughEdits_ = false;
    follow();
}

void OpenUndo::pasted()
{
    loaded();
    keepThroughEdits_ = true;
}

void OpenUndo::swap()
{
    QTextDocument *outgoing = box_.document();
    QObject *owner = outgoing->parent();
    const QTextCursor caret = box_.textCursor();
    const int anchor = caret.anchor();
    const int position = caret.position();

    QTextDocument *incoming = aside_.release();
    incoming->setParent(owner);
    incoming->documentLayout()->setPaintDevice(outgoing->documentLayout()->paintDevice());
    outgoing->setParent(nullptr);
    aside_.reset(outgoing);
    box_.setDocument(incoming);

    QTextCursor restored(incoming);
    restored.setPosition(qBound(0, asideAnchor_, incoming->characterCount() - 1));
    restored.setPosition(qBound(0, asidePosition_, incoming->characterCount() - 1), QTextCursor::KeepAnchor);
    box_.setTextCursor(restored);
    box_.ensureCursorVisible();
    asideAnchor_ = anchor;
    asidePosition_ = position;
    undoneSinceSwap_ = 0;
    follow();
}

// Any change to the document in the box that is not our own step ends the
// chance to swap back.
void OpenUndo::follow()
{
    disconnect(edits_);
    edits_ = connect(box_.document(), &QTextDocument::contentsChange, this, &OpenUndo::edited);
}

void OpenUndo::edited()
{
    if (stepping_)
        return;
    // After a paste, an edit its document records is one more step before
    // the swap back; one it does not record (its history cleared) ends it.
    if (state_ == State::Opened && keepThroughEdits_ && box_.document()->isUndoAvailable())
        return;
    letGo();
}

void OpenUndo::letGo()
{
    disconnect(edits_);
    aside_.reset();
    state_ = State::None;
    keepThroughEdits_ = false;
}

void OpenUndo::undo()
{
    QTextDocument *document = box_.document();
    if (state_ == State::Opened && !(keepThroughEdits_ && document->isUndoAvailable())) {
        swap();
        state_ = State::Undone;
        return;
    }
    // Further back in the restored document's own history, or the pasted
    // document's edits: the swap stays the next step of redo once these are
    // redone. (Counted here: Qt's count of redo steps misses typed ones.)
    const bool counted = state_ == State::Undone && document->isUndoAvailable();
    stepping_ = state_ != State::None;
    box_.undo();
    stepping_ = false;
    if (counted)
        ++undoneSinceSwap_;
}

void OpenUndo::redo()
{
    if (state_ == State::Undone && (undoneSinceSwap_ == 0 || !box_.document()->isRedoAvailable())) {
        swap();
        state_ = State::Opened;
        return;
    }
    if (state_ == State::Undone)
        --undoneSinceSwap_;
    stepping_ = state_ != State::None;
    box_.redo();
    stepping_ = false;
}

// The box's own menu, with its Undo and Redo taking the open's step too.
void OpenUndo::showContextMenu(const QContextMenuEvent &event)
{
    QMenu *menu = box_.createStandardContextMenu(event.pos());
    QObject *control = box_.document()->parent(); // what the menu's items call
    for (QAction *action : menu->actions()) {
        const bool isUndo = action->objectName() == QLatin1String("edit-undo");
        const bool isRedo = action->objectName() == QLatin1String("edit-redo");
        if (!isUndo && !isRedo)
            continue;
        disconnect(action, nullptr, control, nullptr);
        if (isUndo) {
            action->setEnabled(canUndoOpen() || box_.document()->isUndoAvailable());
            connect(action, &QAction::triggered, this, &OpenUndo::undo);
        } else {
            action->setEnabled(canRedoOpen() || box_.document()->isRedoAvailable());
            connect(action, &QAction::triggered, this, &OpenUndo::redo);
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event.globalPos());
}

bool OpenUndo::eventFilter(QObject *watched, QEvent *event)
{
    if (state_ == State::None || box_.isReadOnly())
        return QObject::eventFilter(watched, event);
    if (watched == box_.viewport() && event->type() == QEvent::ContextMenu) {
        showContextMenu(*static_cast<QContextMenuEvent *>(event));
        return true;
    }
    if (watched != &box_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Undo)) {
        undo();
        return true;
    }
    if (key->matches(QKeySequence::Redo)) {
        redo();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
