#pragma once
// A copy of a document's content that can be taken on the user-interface
// thread in short slices and turned back into a document on any other
// thread: the raw text, the format table and, per paragraph, its formats and
// runs. The formats are implicitly shared, so no format data is copied.

#include "PageSetup.h"

#include <QFont>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <QUrl>
#include <QVariant>

#include "SnapshotTables.h"

#include <atomic>
#include <memory>
#include <vector>

struct DocumentSnapshot
{
    struct Run
    {
        int length;
        int format; // index into formats
    };
    struct Paragraph
    {
        int position; // of its first character in text
        int blockFormat;
        int markFormat; // the character format of the paragraph mark
        int firstRun;   // index into runs
    };

    QString text; // the document's text; each paragraph is followed by one separator
    QList<QTextFormat> formats;
    QFont defaultFont;
    PageSetup page; // the paper and margins it prints on
    QVariant pageParts; // its headers and footers
    // Pictures are resources of their document, not formats: their data
    // (implicitly shared, read-only here) by resource name.
    QList<QPair<QUrl, QVariant>> images;
    std::vector<Paragraph> paragraphs;
    std::vector<Run> runs;
    std::vector<SnapshotTable> tables;
    QHash<int, int> lists; // list object number to format number
};

// Reads a document into a snapshot a slice at a time, so that no single step
// holds up the user. Edits made between steps are followed: the paragraphs
// from the first edited one on are read again, so the finished snapshot is
// the document as it is when the last step ends.
class SnapshotReader
{
public:
    explicit SnapshotReader(QTextDocument *document);
    ~SnapshotReader();
    SnapshotReader(const SnapshotReader &) = delete;
    SnapshotReader &operator=(const SnapshotReader &) = delete;

    // Reads for about `budgetNs` nanoseconds; true once the whole document is
    // read. False for good when the document went away (see failed()).
    bool step(qint64 budgetNs);
    bool failed() const { return document_.isNull(); }
    QTextDocument *document() const { return document_.data(); }
    // How often an edit before the reader's place sent it back.
    int timesSentBack() const { return sentBack_; }
    // The snapshot, once step() returned true.
    std::unique_ptr<DocumentSnapshot> take() { return std::move(snapshot_); }

private:
    void contentsChanged(int position);
    void readParagraph();

    QPointer<QTextDocument> document_;
    QMetaObject::Connection changes_;
    std::unique_ptr<DocumentSnapshot> snapshot_;
    QTextBlock next_;   // the next paragraph to read; invalid when all are read
    int nextPosition_ = 0;
    bool done_ = false;
    bool refind_ = false;
    int sentBack_ = 0;
};

// The whole snapshot at once (tests, and documents that are small).
std::unique_ptr<DocumentSnapshot> takeSnapshot(QTextDocument &document);

// Fills `target`, an empty document that no other thread touches, with the
// snapshot's content. Stops early, leaving `target` partly filled, when
// `stop` becomes true; returns false then.
bool rebuildDocument(const DocumentSnapshot &snapshot, QTextDocument &target,
                     const std::atomic<bool> *stop = nullptr);
