#pragma once
// Open as one step of undo: the document a load replaced is kept aside, so
// Undo right after the load puts it back (text, formats, caret, its own
// undo history) and Redo brings the opened file again. The kept document
// is let go at the next edit that is no undo or redo. A large paste swaps a
// document in the same way; its edits afterwards are undone first, and the
// undo after the last of them swaps back, as a paste's own step would.

#include <QObject>
#include <QPointer>

#include <memory>

class QContextMenuEvent;
class QTextDocument;
class RichTextBox;

class OpenUndo : public QObject
{
    Q_OBJECT
public:
    // Makes loads into `box` undoable from now on; returns the box's one instance.
    static OpenUndo *attach(RichTextBox &box);
    // The box's instance when loads into it are undoable, else null.
    static OpenUndo *of(const RichTextBox &box);

    // Called by a load just before its document takes the box's place: the
    // box's document (and caret) is taken over, so the swap does not free it.
    void keepReplaced();
    // After the load's document took the box's place: undo may begin.
    void loaded();
    // After a pasted document took the box's place: as loaded(), but the old
    // document stays through the edits that follow, behind their undo steps.
    void pasted();

    bool canUndoOpen() const { return state_ == State::Opened; }
    bool canRedoOpen() const { return state_ == State::Undone; }
    // Ctrl+Z and Ctrl+Shift+Z of the box: the step of the open when it is
    // the next one, the document's own steps otherwise.
    void undo();
    void redo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit OpenUndo(RichTextBox &box);
    enum class State { None, Opened, Undone };

    void swap();
    void showContextMenu(const QContextMenuEvent &event);
    void follow();
    void edited();
    void letGo();

    RichTextBox &box_;
    std::unique_ptr<QTextDocument> aside_; // not in the box, kept for the swap back
    int asideAnchor_ = 0;
    int asidePosition_ = 0;
    State state_ = State::None;
    bool keepThroughEdits_ = false; // a paste's: edits of the new document keep the old one
    int undoneSinceSwap_ = 0; // steps of the restored document's own undone since the swap
    bool stepping_ = false; // an undo or redo of ours is changing the text
    QMetaObject::Connection edits_;
};
