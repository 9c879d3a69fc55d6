#include "RtfEdits.h"

#include "RtfFormats.h"
#include "RtfNotes.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <atomic>
#include <utility>

namespace rtf {

namespace {

// The paragraph properties the reader sets; a paragraph format read replaces
// all of them, and leaves the paragraph's others alone.
constexpr int kParagraphProperties[] = {
    QTextFormat::BlockAlignment,  QTextFormat::BlockLeftMargin,  QTextFormat::BlockRightMargin,
    QTextFormat::TextIndent,      QTextFormat::BlockTopMargin,   QTextFormat::BlockBottomMargin,
    QTextFormat::LineHeight,      QTextFormat::LineHeightType,   QTextFormat::TabPositions,
    QTextFormat::PageBreakPolicy, QTextFormat::ObjectIndex, // its list, if any, comes with a List edit
    ParagraphStyleProperty,
};

template <typename Format>
Format &defineIn(std::vector<Format> &table, int number, Format &&format)
{
    if (size_t(number) >= table.size())
        table.resize(size_t(number) + 1);
    return table[size_t(number)] = std::move(format);
}

// Picture names never repeat within a run, so a picture pasted into a
// document never takes the place of one it holds.
QUrl newPictureName()
{
    static std::atomic<quint64> next{1};
    return QUrl(QStringLiteral("%1:%2").arg(QLatin1String(kPictureScheme)).arg(next++));
}

void insertKept(QTextCursor &cursor, QTextCharFormat format, const KeptPart &part)
{
    format.setObjectType(kKeptObject);
    format.setProperty(KeptKindProperty, part.kind);
    format.setProperty(KeptRtf, part.rtf);
    if (part.kind == Annotation) {
        format.setProperty(AnnotationIdProperty, part.id);
        format.setProperty(AnnotationAuthorProperty, part.author);
    }
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

// A later header of a kind (of a later section) takes the earlier one's place.
void keepPagePart(QTextDocument &document, const KeptPart &part)
{
    if (part.kind == StyleSheet) {
        document.setProperty(kStyleSheetProperty, part.rtf);
        return;
    }
    QVariantMap parts = document.property(kPagePartsProperty).toMap();
    parts.insert(QLatin1String(pagePartWord(part.kind)), part.rtf);
    document.setProperty(kPagePartsProperty, parts);
}

// The rows of the table of level `depth` that the batch holds from the row
// at edit `first` on, up to the table's end.
int rowsInBatch(const EditBatch &batch, size_t first, int depth)
{
    int rows = 0;
    for (size_t i = first; i < batch.edits.size(); ++i) {
        const Edit &edit = batch.edits[i];
        if (edit.kind == Edit::TableEnd && edit.value <= depth)
            break;
        if (edit.kind == Edit::TableRow && edit.value == depth && !batch.rows[size_t(edit.from)].cells.empty())
            ++rows;
    }
    return qMax(1, rows);
}

} // namespace

QTextBlockFormat withParagraphFormat(QTextBlockFormat block, const QTextBlockFormat &read)
{
    for (const int property : kParagraphProperties)
        block.clearProperty(property);
    block.merge(read);
    return block;
}

EditApplier::EditApplier(QTextCursor &cursor)
    : cursor_(cursor), hostBlockFormat_(cursor.blockFormat()), takesPageParts_(cursor.document()->isEmpty())
{
}

void EditApplier::take(EditBatch &batch)
{
    for (const Edit &edit : batch.edits) {
        if (edit.kind != Edit::Hidden && edit.kind != Edit::DefineFormat && edit.kind != Edit::DefineParagraph
            && edit.kind != Edit::PagePart)
            flushHidden();
        switch (edit.kind) {
        case Edit::DefineFormat:
            defineIn(formats_, edit.value, std::move(batch.formats[size_t(edit.from)]));
            break;
        case Edit::DefineParagraph:
            defineIn(paragraphs_, edit.value, std::move(batch.paragraphs[size_t(edit.from)]));
            break;
        case Edit::Text:
            // A view of the batch's text: the document copies it, so no
            // string is made per run.
            cursor_.insertText(QString::fromRawData(batch.text.constData() + edit.from, edit.length),
                               formats_[size_t(edit.value)]);
            break;
        case Edit::Paragraph:
            cursor_.setBlockFormat(withParagraphFormat(cursor_.blockFormat(), paragraphs_[size_t(edit.value)]));
            break;
        case Edit::Hidden:
            addHidden(formats_[size_t(edit.value)], QStringView(batch.text).sliced(edit.from, edit.length));
            break;
        case Edit::Picture: {
            Picture &picture = batch.pictures[size_t(edit.from)];
            const QUrl name = newPictureName();
            cursor_.document()->addResource(QTextDocument::ImageResource, name, std::move(picture.bytes));
            QTextImageFormat image;
            image.merge(formats_[size_t(edit.value)]);
            image.setObjectType(QTextFormat::ImageObject);
            image.setName(name.toString());
            if (picture.width > 0 && picture.height > 0) {
                image.setWidth(picture.width);
                image.setHeight(picture.height);
            }
            cursor_.insertImage(image);
            break;
        }
        case Edit::Kept:
            insertKept(cursor_, formats_[size_t(edit.value)], batch.kept[size_t(edit.from)]);
            break;
        case Edit::PagePart:
            if (takesPageParts_)
                keepPagePart(*cursor_.document(), batch.kept[size_t(edit.from)]);
            break;
        case Edit::HostFormat:
            cursor_.setBlockFormat(hostBlockFormat_);
            break;
        case Edit::TableRow: {
            const int depth = edit.value;
            const int known = tables_.needsRows(depth) ? rowsInBatch(batch, size_t(&edit - batch.edits.data()), depth) : 1;
            tables_.startRow(cursor_, batch.rows[size_t(edit.from)], depth, known);
            break;
        }
        case Edit::TableCell: tables_.nextCell(cursor_, edit.value); break;
        case Edit::TableRowEnd: tables_.endRow(edit.value); break;
        case Edit::TableEnd:
            tables_.endTable(cursor_, edit.value);
            break;
        case Edit::List: lists_.add(cursor_, batch.lists[size_t(edit.from)]); break;
        }
    }
    batch.clear();
}

// Hidden text that follows hidden text of the same format joins it, so one
// stretch of hidden text is one object however the file splits it, and
// reads back the same after a save. It is held until something else comes.
void EditApplier::addHidden(QTextCharFormat format, QStringView text)
{
    format.setObjectType(kHiddenTextObject);
    // A save keeps sizes in half points: two stretches whose sizes differ by
    // less (a base size of 15.75 beside \fs32) are one stretch once saved,
    // so they are one already.
    if (format.hasProperty(QTextFormat::FontPointSize))
        format.setFontPointSize(qRound(format.fontPointSize() * 2) / 2.0);
    if (hiddenPending_ && format != hiddenFormat_)
        flushHidden();
    if (!hiddenPending_) {
        hiddenFormat_ = format;
        hiddenText_.clear();
        hiddenPending_ = true;
    }
    hiddenText_ += text;
}

void EditApplier::flushHidden()
{
    if (!hiddenPending_)
        return;
    hiddenPending_ = false;
    // Right after hidden text of the same format, with nothing between them
    // in the document (a merged cell's end, say, puts nothing there), this
    // is more of the same stretch: once saved, the two read back as one.
    if (cursor_.positionInBlock() > 0) {
        QTextCharFormat before = cursor_.charFormat();
        if (before.objectType() == kHiddenTextObject) {
            const QString beforeText = before.stringProperty(HiddenText);
            QTextCharFormat compared = before;
            compared.clearProperty(HiddenText);
            QTextCursor previous(cursor_);
            previous.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            if (compared == hiddenFormat_ && previous.selectedText() == QString(QChar::ObjectReplacementCharacter)) {
                before.setProperty(HiddenText, beforeText + hiddenText_);
                previous.setCharFormat(before);
                return;
            }
        }
    }
    QTextCharFormat format = hiddenFormat_;
    format.setProperty(HiddenText, hiddenText_);
    cursor_.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void EditApplier::finish() { flushHidden(); }

void EditQueue::take(EditBatch &batch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return queued_.size() < maxQueued_ || abandoned_; });
    if (abandoned_)
        throw ReadAbandoned();
    queued_.push_back(std::move(batch));
    if (!spare_.empty()) {
        batch = std::move(spare_.back()); // its buffers are already grown
        spare_.pop_back();
    } else {
        batch = EditBatch();
    }
    changed_.notify_all();
}

void EditQueue::close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void EditQueue::abandon()
{
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    changed_.notify_all();
}

bool EditQueue::next(EditBatch &batch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (batch.text.capacity() > 0) { // an applied batch: its buffers serve again
        batch.clear();
        spare_.push_back(std::move(batch));
    }
    changed_.wait(lock, [this] { return !queued_.empty() || closed_; });
    if (queued_.empty())
        return false;
    batch = std::move(queued_.front());
    queued_.pop_front();
    changed_.notify_all();
    return true;
}

} // namespace rtf
