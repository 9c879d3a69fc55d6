#include "RichTextBoxLoad.h"

#include "LazyDocumentLayout.h"
#include "LoadMemory.h"
#include "OpenUndo.h"
#include "RegularFileOpen.h"
#include "RichTextBox.h"
#include "Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <new>

QString notEnoughMemoryToLoad() { return QStringLiteral("there is not enough memory to open it"); }

QString openFileToLoad(const QString &path, QFile &file)
{
    const QFileInfo info(path);
    file.setFileName(path);
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    if (QString reason = openRegularFileForReading(file); !reason.isEmpty())
        return reason;
    if (!memoryEnoughToLoad(file.size())) {
        file.close();
        return notEnoughMemoryToLoad();
    }
    return QString();
}

QString cannotReadMessage(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(path, reason);
}

LoadSettings loadSettingsOf(const RichTextBox &box)
{
    const QTextDocument &like = *box.document();
    LoadSettings settings;
    settings.font = like.defaultFont();
    settings.textOption = like.defaultTextOption();
    settings.margin = like.documentMargin();
    settings.indentWidth = like.indentWidth();
    settings.designMetrics = like.useDesignMetrics();
    settings.base = box.baseCharFormat();
    return settings;
}

std::unique_ptr<QTextDocument> readNewDocument(const LoadSettings &settings, QIODevice &device, QString *error)
{
    // No layout while it is filled: a document nobody lays out is the
    // cheapest to insert into.
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(settings.font);
    document->setDefaultTextOption(settings.textOption);
    document->setDocumentMargin(settings.margin);
    document->setIndentWidth(settings.indentWidth);
    document->setUseDesignMetrics(settings.designMetrics);
    document->setUndoRedoEnabled(false); // a load is no editing step
    try {
        QTextCursor cursor(document.get());
        cursor.setBlockCharFormat(settings.base);
        rtf::insertRtf(cursor, device, settings.base); // a piece at a time: the file is never held whole
    } catch (const std::bad_alloc &) {
        *error = notEnoughMemoryToLoad(); // the half-read document goes; the box never saw it
        return nullptr;
    }
    if (const auto *file = qobject_cast<QFileDevice *>(&device); file && file->error() != QFileDevice::NoError) {
        *error = file->errorString(); // the new document goes; the box never saw it
        return nullptr;
    }
    return document;
}

namespace {

// The layout prepared for the box's width (prepareLazyLayout), or null.
// Asked without documentLayout(), which would make Qt's layout first.
LazyDocumentLayout *preparedLayoutOf(QTextDocument &loaded)
{
    auto *prepared = loaded.findChild<LazyDocumentLayout *>(QString(), Qt::FindDirectChildrenOnly);
    return prepared && loaded.documentLayout() == prepared ? prepared : nullptr;
}

} // namespace

bool layOutLoadedForBox(RichTextBox &box, QTextDocument &loaded, int ms)
{
    LazyDocumentLayout *prepared = preparedLayoutOf(loaded);
    if (!prepared)
        return true;
    QPaintDevice *device = box.document()->documentLayout()->paintDevice();
    if (prepared->paintDevice() != device)
        prepared->setPaintDevice(device);
    return prepared->layOutAgainOnThisThreadFor(ms);
}

void putLoadedInBox(RichTextBox &box, std::unique_ptr<QTextDocument> loaded, bool undoable)
{
    QTextDocument *current = box.document();
    // Owned as the box's own document is (by the box's text control), so the
    // box frees it when it is replaced in turn, or with the box.
    loaded->setParent(current->parent());
    loaded->setUndoRedoEnabled(current->isUndoRedoEnabled());
    loaded->setModified(false);
    // A null page until the box takes it: making the layout here lays out
    // nothing. Taking it, the box gives it its page and lays out the first
    // screen and the end; the rest is laid out when it is shown. A document
    // whose layout was prepared for the box's width (prepareLazyLayout)
    // keeps its page, and the box taking it lays out nothing more.
    // Asked without documentLayout(), which would make Qt's layout first.
    LazyDocumentLayout *prepared = preparedLayoutOf(*loaded);
    if (!prepared)
        loaded->setPageSize(QSizeF(0, 0));
    loaded->documentLayout()->setPaintDevice(current->documentLayout()->paintDevice());
    if (prepared) {
        prepared->setAnchor(box.verticalScrollBar());
        prepared->layOutAgainOnThisThread(); // what layOutLoadedForBox() left, if any
    }

    const bool hadUndo = current->isUndoAvailable();
    const bool hadRedo = current->isRedoAvailable();
    OpenUndo *openUndo = undoable ? OpenUndo::of(box) : nullptr;
    if (openUndo)
        openUndo->keepReplaced(); // kept for Undo; otherwise the box frees it
    useLazyLayout(loaded.get(), &box);
    // A long document prepared with room for the vertical scroll bar: the bar
    // is there before the box sets the page, which then stays as prepared.
    const bool barAsNeeded = prepared && box.verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded;
    if (barAsNeeded)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box.setDocument(loaded.release());
    if (barAsNeeded)
        box.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    box.setCurrentCharFormat(box.baseCharFormat());
    if (openUndo)
        openUndo->loaded();
    // The old document's states end with it; say so as an edit would.
    if (hadUndo)
        emit box.undoAvailable(false);
    if (hadRedo)
        emit box.redoAvailable(false);
}

QString loadIntoBox(RichTextBox &box, QFileDevice &file)
{
    QString error;
    std::unique_ptr<QTextDocument> loaded = readNewDocument(loadSettingsOf(box), file, &error);
    if (!loaded)
        return error;
    putLoadedInBox(box, std::move(loaded));
    return QString();
}
