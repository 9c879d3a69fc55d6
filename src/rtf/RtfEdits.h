#pragma once
// The edits the RTF reader makes to a document, gathered in batches, so that
// reading and inserting can run on two threads: the reader fills batches, the
// thread that owns the document applies them at its cursor.

#include <QByteArray>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include "RtfListReader.h"
#include "RtfTableBuilder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class QTextCursor;

namespace rtf {

struct Edit
{
    enum Kind : int {
        DefineFormat, // `value`: the format's number, `from`: its place in `formats`
        Text,         // the characters from..from+length of `text`, in format `value`
        DefineParagraph, // `value`: the paragraph format's number, `from`: its place in `paragraphs`
        Paragraph,    // the paragraph at the cursor gets paragraph format `value`
        HostFormat,   // the paragraph at the cursor gets the one the insertion began in
        Hidden,       // the characters from..from+length of `text`, hidden, in format `value`
        Picture,      // picture `from` of `pictures`, in format `value`
        Kept,         // kept object `from` of `kept`, in format `value`
        PagePart,     // header or footer `from` of `kept`, for the document
        TableRow,     // a row of nesting level `value` begins, defined by `from` of `rows`
        TableCell,    // the cell of level `value` ends: the next cell of its row
        TableRowEnd,  // the row of level `value` ends
        TableEnd,     // the table of level `value` ends
        List,         // the paragraph at the cursor is an item of list `from` of `lists`, level `value`
    };
    Kind kind;
    int value;
    qsizetype from;
    qsizetype length;
};

// A picture as the file holds it; decoded by the document when shown.
struct Picture
{
    QByteArray bytes; // PNG or JPEG
    double width = 0; // shown size in pixels; 0: the picture's own
    double height = 0;
};

// A note, annotation, bookmark end, header or footer (RtfNotes.h).
struct KeptPart
{
    int kind;
    QByteArray rtf;
    QByteArray id, author; // an annotation's
};

struct EditBatch
{
    QString text;
    std::vector<Edit> edits;
    // Formats handed over with the batch; they move to the applier, so no
    // format object is ever used by both threads.
    std::vector<QTextCharFormat> formats;
    std::vector<QTextBlockFormat> paragraphs;
    std::vector<Picture> pictures;
    std::vector<KeptPart> kept;
    std::vector<RowDefinition> rows;
    std::vector<ListItem> lists;

    void clear()
    {
        text.resize(0); // the buffers are kept for the next batch
        edits.clear();
        formats.clear();
        paragraphs.clear();
        pictures.clear();
        kept.clear();
        rows.clear();
        lists.clear();
    }
    bool isEmpty() const { return edits.empty(); }
};

// Where filled batches go. `take` consumes the batch and leaves it empty.
class EditSink
{
public:
    virtual ~EditSink() = default;
    virtual void take(EditBatch &batch) = 0;
};

// What a Paragraph edit makes of the format `block` a paragraph has: the
// properties the reader sets all come from `read`, the others stay.
QTextBlockFormat withParagraphFormat(QTextBlockFormat block, const QTextBlockFormat &read);

// Applies batches at a cursor.
class EditApplier : public EditSink
{
public:
    explicit EditApplier(QTextCursor &cursor);
    void take(EditBatch &batch) override;
    // After the last batch: inserts what is still held.
    void finish();

private:
    void addHidden(QTextCharFormat format, QStringView text);
    void flushHidden();

    QTextCursor &cursor_;
    QTextCharFormat hiddenFormat_;
    QString hiddenText_;
    bool hiddenPending_ = false;
    QTextBlockFormat hostBlockFormat_;
    const bool takesPageParts_; // the insertion fills an empty document
    std::vector<QTextCharFormat> formats_;
    std::vector<QTextBlockFormat> paragraphs_;
    TableBuilder tables_;
    ListBuilder lists_;
};

// Hands batches from the reading thread to the applying one. At most
// `maxQueued` batches wait, which bounds the memory whatever the file's size.
class EditQueue : public EditSink
{
public:
    explicit EditQueue(size_t maxQueued) : maxQueued_(maxQueued) {}

    void take(EditBatch &batch) override; // the reader's side; waits while full
    void close();                         // the reader has finished
    // The applier's side has stopped taking: the reader's next hand-over
    // throws ReadAbandoned, which ends its read.
    void abandon();
    // The applier's side: the next batch into `batch` (whose buffers are
    // recycled); false once the reader has finished and all are taken.
    bool next(EditBatch &batch);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<EditBatch> queued_;
    std::vector<EditBatch> spare_;
    size_t maxQueued_;
    bool closed_ = false;
    bool abandoned_ = false;
};

// Thrown to the reader by an abandoned EditQueue.
struct ReadAbandoned
{
};

} // namespace rtf
