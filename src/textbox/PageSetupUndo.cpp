/*
 * Changes a document's page and records the earlier and the new page as one step on its undo
 * stack; the first change, undo and redo share one function, so each is announced alike.
 */
#include "PageSetupUndo.h"

#include "PageSetup.h"

#include <QAbstractUndoItem>
#include <QTextDocument>

namespace {

void put(QTextDocument &document, const PageSetup &page)
{
    setPageSetup(document, page);
    emit document.contentsChanged();
}

// Owned by the document's undo stack, so it never outlives the document.
class PageSetupStep final : public QAbstractUndoItem
{
public:
    PageSetupStep(QTextDocument &document, const PageSetup &before, const PageSetup &after)
        : document_(document), before_(before), after_(after)
    {
    }
    void undo() override { put(document_, before_); }
    void redo() override { put(document_, after_); }

private:
    QTextDocument &document_;
    PageSetup before_;
    PageSetup after_;
};

} // namespace

void changePageSetup(QTextDocument &document, const PageSetup &page)
{
    const PageSetup before = pageSetupOf(document);
    if (before == page)
        return;
    // The page is set here because appendUndoItem() only stores the step and does not call its
    // redo().
    put(document, page);
    if (document.isUndoRedoEnabled())
        document.appendUndoItem(new PageSetupStep(document, before, page));
}
