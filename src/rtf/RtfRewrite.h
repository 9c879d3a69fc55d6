#pragma once
// Saving a file's RTF again, straight from the file: the bytes that reading
// it into an empty document and writing that document (writeRtf) give, with
// no QTextDocument in between. The text goes through a paragraph at a time,
// so time and memory grow with the file's size alone. This covers documents
// of paragraphs of formatted text; a document with anything else (a table,
// list, picture, hidden text, note, header or footer, style sheet) is left
// to the document, before a byte is written.

#include <QFont>
#include <QTextCharFormat>

class QFileDevice;
class QIODevice;

namespace rtf {

// Unless the result is Written, what `output` got is to be thrown away.
enum class RewriteResult {
    Written,
    NeedsDocument, // the document has more than this path copies, or is no RTF
    ReadFailed,    // `input` has the error
    WriteFailed,   // `output` took less than it was given
};

// Writes to `output` the RTF of the document `input` holds from its position
// on, as the document read from it would be written: `defaultFont` is the
// document's default font, `baseFormat` the format of text that names no
// font (see insertRtf). The file is read twice, the tables coming first in
// the output, so `input` must be able to seek.
RewriteResult rewriteRtf(QFileDevice &input, QIODevice &output, const QFont &defaultFont,
                         const QTextCharFormat &baseFormat);

} // namespace rtf
