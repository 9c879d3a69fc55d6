// Edit > Undo, Redo, Select All and Replace, View > Zoom and Keys Type at
// the Caret, the status panels of the active document, and documents
// dropped on the frame.
#include "frmMain.h"

#include "FileDrop.h"
#include "Form1.h"
#include "KeysAtCaret.h"
#include "OpenUndo.h"
#include "ReplaceDialog.h"
#include "RichTextBox.h"
#include "StatusBar.h"
#include "TextZoom.h"
#include "WordCount.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The null test makes an absent document and an absent box the same case, so callers need only one
// check.
RichTextBox *boxOf(Form1 *document) { return document ? document->T1 : nullptr; }

// What Ctrl+Z and Ctrl+Shift+Z in the box would do: the open's (or a large
// paste's) step when it is the next one, the document's own otherwise.
bool canUndo(const RichTextBox &box)
{
    // OpenUndo::of can give null, so it is tested before use; without one the answer rests on the
    // document's own history alone.
    const OpenUndo *openUndo = OpenUndo::of(box);
    return (openUndo && openUndo->canUndoOpen()) || box.document()->isUndoAvailable();
}

bool canRedo(const RichTextBox &box)
{
    const OpenUndo *openUndo = OpenUndo::of(box);
    return (openUndo && openUndo->canRedoOpen()) || box.document()->isRedoAvailable();
}

QString caretText(const RichTextBox &box)
{
    const QTextCursor caret = box.textCursor();
    // Qt counts blocks and positions from 0, so a caret at the very start reads "Ln 1, Col 1". A
    // block is a paragraph, so a line that merely wraps adds nothing to Ln.
    return QStringLiteral("Ln %1, Col %2").arg(caret.blockNumber() + 1).arg(caret.positionInBlock() + 1);
}

QString wordsText(qsizetype words)
{
    // A negative count yields empty text, while 0 still reads "0 words".
    if (words < 0)
        return QString();
    return words == 1 ? QStringLiteral("1 word") : QStringLiteral("%1 words").arg(words);
}

} // namespace

void frmMain::setUpEditCommands()
{
    menuItem(QStringLiteral("keysatcaret"))->setChecked(keysTypeAtCaret());
    auto *drop = new FileDrop(this, [this](const QStringList &paths) { openInNewWindows(paths); });
    // Each new document's viewport needs its own watch. With drop as the context object, the
    // connection ends when drop is destroyed.
    connect(this, &frmMain::documentWindowCreated, drop,
            [drop](Form1 *document) { drop->watch(document->T1->viewport()); });
}

ReplaceDialog *frmMain::replaceDialog() const { return replaceDialog_; }

void frmMain::undo()
{
    RichTextBox *box = boxOf(activeDocument());
    // refreshEditItems disables the menu items by the same read-only rule; keep the two in step.
    if (!box || box->isReadOnly())
        return;
    if (OpenUndo *openUndo = OpenUndo::of(*box))
        openUndo->undo();
    else
        box->undo();
}

void frmMain::redo()
{
    RichTextBox *box = boxOf(activeDocument());
    if (!box || box->isReadOnly())
        return;
    if (OpenUndo *openUndo = OpenUndo::of(*box))
        openUndo->redo();
    else
        box->redo();
}

void frmMain::selectAll()
{
    if (RichTextBox *box = boxOf(activeDocument())) {
        box->selectAll();
        box->SetFocus();
    }
}

void frmMain::showReplace()
{
    if (!activeDocument())
        return;
    // The dialog is made on first use and then kept. It gets a function, not a box, so each call
    // looks up the document active at that moment.
    if (!replaceDialog_)
        replaceDialog_ = new ReplaceDialog([this] { return boxOf(activeDocument()); }, this);
    replaceDialog_->present();
}

void frmMain::zoom(int direction)
{
    RichTextBox *box = boxOf(activeDocument());
    if (!box)
        return;
    TextZoom *zoom = TextZoom::attach(*box);
    // Only the sign of direction counts; 0 goes back to actual size.
    if (direction > 0)
        zoom->zoomIn();
    else if (direction < 0)
        zoom->zoomOut();
    else
        zoom->actualSize();
    // The new percentage can reach a limit, so the zoom items and the status panel are updated at
    // once.
    refreshEditItems();
}

void frmMain::toggleKeysAtCaret()
{
    // The item's check mark has already flipped with the click.
    setKeysTypeAtCaret(menuItem(QStringLiteral("keysatcaret"))->isChecked());
}

void frmMain::refreshEditItems()
{
    RichTextBox *box = boxOf(activeDocument());
    const bool editable = box && !box->isReadOnly();
    // editable is false when box is null, so the && keeps *box from being dereferenced without a
    // document.
    menuItem(QStringLiteral("undo"))->setEnabled(editable && canUndo(*box));
    menuItem(QStringLiteral("redo"))->setEnabled(editable && canRedo(*box));
    menuItem(QStringLiteral("selectall"))->setEnabled(box && box->TextLength() > 0);
    menuItem(QStringLiteral("replace"))->setEnabled(editable);
    // Without a box 100 is only a placeholder, since each zoom item also tests box.
    const int percent = box ? TextZoom::attach(*box)->percent() : 100;
    menuItem(QStringLiteral("zoomin"))->setEnabled(box && percent < TextZoom::maximum);
    menuItem(QStringLiteral("zoomout"))->setEnabled(box && percent > TextZoom::minimum);
    menuItem(QStringLiteral("actualsize"))->setEnabled(box && percent != 100);
    if (!box) {
        sbStatusBar->setDocumentPanels(QString(), QString(), QString());
        return;
    }
    // Only the %1 is replaced, so 150 shows as "150%".
    sbStatusBar->setDocumentPanels(caretText(*box), wordsText(WordCount::attach(*box)->words()),
                                   QStringLiteral("%1%").arg(percent));
}
