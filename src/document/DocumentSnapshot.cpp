/*
 * Copies a document into flat arrays one paragraph at a time, and replays those arrays through a
 * cursor into another document. Text, paragraphs and runs grow together as step() walks the
 * blocks, and contentsChanged() cuts all three back together when an edit lands in what was
 * already read. What belongs to the document as a whole is gathered in the step that reaches the
 * end. take() moves the snapshot out, so it is the last call on a reader.
 */
#include "DocumentSnapshot.h"

#include "RtfFormats.h"

#include <QElapsedTimer>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>

#include <algorithm>
#include <limits>

SnapshotReader::SnapshotReader(QTextDocument *document)
    : document_(document), snapshot_(std::make_unique<DocumentSnapshot>())
{
    if (!document)
        return;
    // A document tells of its edits only once it has a layout; one shown in
    // a box has one already.
    document->documentLayout();
    changes_ = QObject::connect(document, &QTextDocument::contentsChange, document,
                                [this](int position, int, int) { contentsChanged(position); });
    // Room for all of it at once: growing a large text copies it, in one slice.
    snapshot_->text.reserve(document->characterCount());
    snapshot_->paragraphs.reserve(size_t(document->blockCount()));
    snapshot_->runs.reserve(size_t(document->blockCount()) * 4);
    next_ = document->begin();
}

// The lambda holds `this` while its context is the document, which may outlive the reader, so the
// connection is cut here.
SnapshotReader::~SnapshotReader() { QObject::disconnect(changes_); }

void SnapshotReader::contentsChanged(int position)
{
    // The block handle may not survive the edit; it is found again by its
    // position, which an edit after it leaves alone.
    refind_ = true;
    // An edit from here on touches only unread paragraphs, which are read later in their new
    // state.
    if (position >= nextPosition_)
        return;
    // Paragraphs that end before the edit are unchanged, and so are their
    // positions; the rest is read again.
    std::vector<DocumentSnapshot::Paragraph> &paragraphs = snapshot_->paragraphs;
    // Finds the first paragraph that starts after the edit. With paragraphs at 0, 6 and 12 and an
    // edit at 8 this gives 12, and the step back gives 6: the text is cut to 6 characters and the
    // paragraphs at 6 and 12 are dropped.
    auto edited = std::upper_bound(paragraphs.begin(), paragraphs.end(), position,
                                   [](int p, const DocumentSnapshot::Paragraph &paragraph) { return p < paragraph.position; });
    if (edited != paragraphs.begin())
        --edited; // the paragraph holding the edit
    if (edited == paragraphs.end())
        return;
    ++sentBack_;
    // Both values are read through the iterator, so they are taken before erase() invalidates it.
    nextPosition_ = edited->position;
    snapshot_->runs.resize(size_t(edited->firstRun));
    paragraphs.erase(edited, paragraphs.end());
    snapshot_->text.truncate(nextPosition_);
    // Makes step() gather the formats, tables, lists and pictures again at the end.
    done_ = false;
}

void SnapshotReader::readParagraph()
{
    DocumentSnapshot &snapshot = *snapshot_;
    snapshot.paragraphs.push_back(
        {nextPosition_, next_.blockFormatIndex(), next_.charFormatIndex(), int(snapshot.runs.size())});
    for (auto it = next_.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        snapshot.text += fragment.text();
        snapshot.runs.push_back({fragment.length(), fragment.charFormatIndex()});
    }
    snapshot.text += QChar::ParagraphSeparator;
    // length() counts the separator too, so nextPosition_ stays equal to the size of the text:
    // "abc" adds 3 + 1 characters and has length 4.
    nextPosition_ += next_.length();
    next_ = next_.next();
}

bool SnapshotReader::step(qint64 budgetNs)
{
    if (document_.isNull())
        return false;
    QElapsedTimer clock;
    clock.start();
    if (refind_) {
        next_ = document_->findBlock(nextPosition_);
        refind_ = false;
    }
    while (next_.isValid()) {
        readParagraph();
        // The clock is read after a paragraph, so even a tiny budget gets one done; the last
        // paragraph goes on to the finish even when over budget.
        if (clock.nsecsElapsed() >= budgetNs && next_.isValid())
            return false;
    }
    if (!done_) {
        done_ = true;
        // Taken last, so formats added by edits between steps are in the table that the runs
        // index.
        snapshot_->formats = document_->allFormats();
        snapshot_->defaultFont = document_->defaultFont();
        snapshot_->page = pageSetupOf(*document_);
        snapshot_->pageParts = document_->property(rtf::kPagePartsProperty);
        snapshot_->tables = snapshotTables(*document_);
        snapshot_->lists = snapshotLists(*document_);
        // An edit after the end can bring the reader here again; without this the pictures would
        // be listed twice.
        snapshot_->images.clear();
        for (const QTextFormat &format : std::as_const(snapshot_->formats)) {
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QVariant data = document_->resource(QTextDocument::ImageResource, name);
            if (data.isValid())
                snapshot_->images.append({name, data});
        }
    }
    return true;
}

std::unique_ptr<DocumentSnapshot> takeSnapshot(QTextDocument &document)
{
    SnapshotReader reader(&document);
    while (!reader.step(std::numeric_limits<qint64>::max())) {
    }
    return reader.take();
}

bool rebuildDocument(const DocumentSnapshot &snapshot, QTextDocument &target, const std::atomic<bool> *stop)
{
    target.setUndoRedoEnabled(false);
    target.setDefaultFont(snapshot.defaultFont);
    setPageSetup(target, snapshot.page);
    target.setProperty(rtf::kPagePartsProperty, snapshot.pageParts);
    for (const auto &[name, data] : snapshot.images)
        target.addResource(QTextDocument::ImageResource, name, data);
    const auto format = [&](int index) {
        return index >= 0 && index < snapshot.formats.size() ? snapshot.formats.at(index) : QTextFormat();
    };
    // Each format converted once; most runs share a few.
    std::vector<QTextCharFormat> charFormats(size_t(snapshot.formats.size()));
    std::vector<bool> converted(charFormats.size(), false);
    const auto charFormat = [&](int index) -> const QTextCharFormat & {
        static const QTextCharFormat none;
        if (index < 0 || size_t(index) >= charFormats.size())
            return none;
        if (!converted[size_t(index)]) {
            charFormats[size_t(index)] = snapshot.formats.at(index).toCharFormat();
            converted[size_t(index)] = true;
        }
        return charFormats[size_t(index)];
    };
    QTextCursor cursor(&target);
    cursor.beginEditBlock();
    TableRebuilder tables(snapshot);
    ListRebuilder lists(snapshot);
    const size_t count = snapshot.paragraphs.size();
    for (size_t i = 0; i < count; ++i) {
        if (stop && stop->load(std::memory_order_relaxed))
            return false;
        const DocumentSnapshot::Paragraph &paragraph = snapshot.paragraphs[i];
        QTextBlockFormat blockFormat = format(paragraph.blockFormat).toBlockFormat();
        // Its list's number is the old document's: the list is made anew.
        const int listObject = blockFormat.hasProperty(QTextFormat::ObjectIndex) ? blockFormat.objectIndex() : -1;
        blockFormat.clearProperty(QTextFormat::ObjectIndex);
        const bool inTable = tables.beforeParagraph(cursor, paragraph.position);
        // An empty document already has one paragraph, which takes the first formats; inserting
        // another would leave a blank one before it.
        if (i == 0 || inTable) {
            cursor.setBlockFormat(blockFormat);
            cursor.setBlockCharFormat(charFormat(paragraph.markFormat));
        } else {
            cursor.insertBlock(blockFormat, charFormat(paragraph.markFormat));
        }
        lists.add(cursor, listObject);
        // Runs end where the next paragraph's begin: with firstRun 0, 2, 2 and 5 runs in all, the
        // paragraphs get runs 0-1, none and 2-4.
        const size_t lastRun = i + 1 < count ? size_t(snapshot.paragraphs[i + 1].firstRun) : snapshot.runs.size();
        int position = paragraph.position;
        for (size_t run = size_t(paragraph.firstRun); run < lastRun; ++run) {
            const DocumentSnapshot::Run &piece = snapshot.runs[run];
            // The runs leave out the separator, which insertText() would turn into a further
            // paragraph.
            cursor.insertText(snapshot.text.mid(position, piece.length), charFormat(piece.format));
            position += piece.length;
        }
    }
    cursor.endEditBlock();
    return true;
}
