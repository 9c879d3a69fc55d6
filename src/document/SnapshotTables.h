#pragma once
// The tables of a document snapshot: where each table and each of its cells
// lies, in the document's positions, with their format numbers, so that
// the rebuilt document has the same tables around the same paragraphs.
#include <cstddef>
#include <vector>

#include <QHash>

class QTextCursor;
class QTextList;
class QTextDocument;
class QTextTable;
struct DocumentSnapshot;

struct SnapshotTable
{
    struct Cell
    {
        int row, column, rowSpan, columnSpan;
        int format;
        int firstPosition, lastPosition;
    };
    int format;
    int rows, columns;
    int firstPosition, lastPosition;
    std::vector<Cell> cells; // in the document's order
};

// The lists of `document`: each list's object number and its format number.
QHash<int, int> snapshotLists(const QTextDocument &document);

// Makes the paragraphs items of lists again: block formats keep the object
// number of their list in the document the snapshot was taken of.
class ListRebuilder
{
public:
    explicit ListRebuilder(const DocumentSnapshot &snapshot) : snapshot_(snapshot) {}
    void add(QTextCursor &cursor, int objectIndex);

private:
    const DocumentSnapshot &snapshot_;
    QHash<int, QTextList *> built_;
};

// Every table of `document`, a table before the ones nested in it.
std::vector<SnapshotTable> snapshotTables(const QTextDocument &document);

// Puts the tables back while a snapshot's paragraphs are inserted in order.
class TableRebuilder
{
public:
    explicit TableRebuilder(const DocumentSnapshot &snapshot) : snapshot_(snapshot) {}
    // Before the paragraph at `position`: opens the tables that begin there
    // and leaves those that ended, moving the cursor. True when the
    // paragraph takes the block at the cursor rather than a new one.
    bool beforeParagraph(QTextCursor &cursor, int position);

private:
    struct Open
    {
        const SnapshotTable *table;
        QTextTable *built;
        size_t cell;
    };
    const DocumentSnapshot &snapshot_;
    size_t next_ = 0;
    std::vector<Open> open_;
};
