#pragma once
// Loading a document into a rich-text box so that a failed read costs
// nothing: the file is read into a new document, which takes the place of
// the box's own only once the whole file has been read.

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QTextOption>

#include <memory>

class QFile;
class QFileDevice;
class QIODevice;
class QTextDocument;
class RichTextBox;

// Reads what `file` holds from its position on (RTF, or plain bytes when it
// is no RTF) into a new document set up as the box's own, and puts that in
// the box's place, with nothing to undo and the caret at the start. On a read
// error the box keeps its document untouched (text, formats, undo, caret)
// and the error is returned; an empty string means success.
// Running out of memory while reading is such a read error.
QString loadIntoBox(RichTextBox &box, QFileDevice &file);
// The reason given for a file the memory cannot take.
QString notEnoughMemoryToLoad();

// Opens `path` for a load into `file`: only an existing regular file of a
// size a document can have, that the memory can take. The reason it cannot
// be read, or an empty string.
QString openFileToLoad(const QString &path, QFile &file);
// The message for a file that cannot be read, naming it and the reason.
QString cannotReadMessage(const QString &path, const QString &reason);

// The two halves of loadIntoBox, for a load on another thread: what a new
// document takes from the box's, the read (on any thread, into a document
// of that thread with no parent), and the swap (on the box's thread, once
// the document was moved there).
struct LoadSettings
{
    QFont font;
    QTextOption textOption;
    qreal margin = 0;
    qreal indentWidth = 0;
    bool designMetrics = false;
    QTextCharFormat base;
};
LoadSettings loadSettingsOf(const RichTextBox &box);
// The document `device` holds from its position on, or null with the reason
// in `error` (a file's read error, running out of memory).
std::unique_ptr<QTextDocument> readNewDocument(const LoadSettings &settings, QIODevice &device, QString *error);
// Before putLoadedInBox, in event-loop turns of about `ms`: lays out again
// on this thread what the reading thread laid out for the box (Qt's font
// engines are each thread's own). False while some is left; what is left
// when the document is put in the box is laid out there, at once.
bool layOutLoadedForBox(RichTextBox &box, QTextDocument &loaded, int ms);
// Puts a document read by readNewDocument in the box's place, as loadIntoBox
// does: one step of undo where the box keeps opens undoable (OpenUndo),
// unless `undoable` is false (a window made for the file has nothing to go
// back to).
void putLoadedInBox(RichTextBox &box, std::unique_ptr<QTextDocument> loaded, bool undoable = true);
