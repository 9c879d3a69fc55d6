#include "RichTextBoxLoad.h"

#include "LazyDocumentLayout.h"
#include "OpenUndo.h"
#include "RichTextBox.h"
#include "Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFileDevice>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>
#include <new>

namespace {

// A document with the settings of `like` that the box and the reader rely
// on. It has no layout while it is filled: a document nobody lays out is
// the cheapest to insert into.
std::unique_ptr<QTextDocument> emptyDocumentLike(const QTextDocument &like)
{
    // Owned as the box's own document is (by the box's text control), so the
    // box frees it when it is replaced in turn, or with the box.
    auto document = std::make_unique<QTextDocument>(like.parent());
    document->setDefaultFont(like.defaultFont());
    document->setDefaultTextOption(like.defaultTextOption());
    document->setDocumentMargin(like.documentMargin());
    document->setIndentWidth(like.indentWidth());
    document->setUseDesignMetrics(like.useDesignMetrics());
    document->setUndoRedoEnabled(false); // a load is no editing step
    return document;
}

} // namespace

QString notEnoughMemoryToLoad() { return QStringLiteral("there is not enough memory to open it"); }

QString loadIntoBox(RichTextBox &box, QFileDevice &file)
{
    QTextDocument *current = box.document();
    std::unique_ptr<QTextDocument> loaded = emptyDocumentLike(*current);
    try {
        QTextCursor cursor(loaded.get());
        cursor.setBlockCharFormat(box.baseCharFormat());
        rtf::insertRtf(cursor, file, box.baseCharFormat()); // a piece at a time: the file is never held whole
    } catch (const std::bad_alloc &) {
        return notEnoughMemoryToLoad(); // the half-read document goes; the box never saw it
    }
    if (file.error() != QFileDevice::NoError)
        return file.errorString(); // the new document goes; the box never saw it

    loaded->setUndoRedoEnabled(current->isUndoRedoEnabled());
    loaded->setModified(false);
    // A null page until the box takes it: making the layout here lays out
    // nothing. Taking it, the box gives it its page and lays out the first
    // screen and the end; the rest is laid out when it is shown.
    loaded->setPageSize(QSizeF(0, 0));
    loaded->documentLayout()->setPaintDevice(current->documentLayout()->paintDevice());

    const bool hadUndo = current->isUndoAvailable();
    const bool hadRedo = current->isRedoAvailable();
    OpenUndo *openUndo = OpenUndo::of(box);
    if (openUndo)
        openUndo->keepReplaced(); // kept for Undo; otherwise the box frees it
    useLazyLayout(loaded.get(), &box);
    box.setDocument(loaded.release());
    box.setCurrentCharFormat(box.baseCharFormat());
    if (openUndo)
        openUndo->loaded();
    // The old document's states end with it; say so as an edit would.
    if (hadUndo)
        emit box.undoAvailable(false);
    if (hadRedo)
        emit box.redoAvailable(false);
    return QString();
}
