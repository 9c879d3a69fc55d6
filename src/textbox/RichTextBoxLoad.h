#pragma once
// Loading a document into a rich-text box so that a failed read costs
// nothing: the file is read into a new document, which takes the place of
// the box's own only once the whole file has been read.

#include <QString>

class QFileDevice;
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
