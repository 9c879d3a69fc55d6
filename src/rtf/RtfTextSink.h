#pragma once
// The text path of the RTF reader: a document's text alone, handed on as it
// is read, with no QTextDocument in between. It gives what the document read
// from the same file holds as plain text: what `--convert-to txt` writes.

#include "RtfEdits.h"
#include "RtfReader.h"

#include <QStringView>

class QIODevice;

namespace rtf {

// Thrown by the text path at a document's first table. What a document
// gives as the text of a table (rows as lines, cells apart by tabs, cells
// that merged cells cover left out) is the table's, built as it is laid
// out; the caller takes the text from a document instead.
struct TableInText
{
};

// Receives the text of a document in order: runs of shown text, each with
// whether it is drawn in the glyph font, and the end of every paragraph but
// the last. Hidden text and pictures never reach it.
class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void text(QStringView text, bool glyphFont) = 0;
    virtual void paragraphEnd() = 0;
    // A foot- or endnote at this place: its own document, as a document
    // keeps it. The plain text follows the body with the notes.
    virtual void note(const QByteArray &noteRtf) { Q_UNUSED(noteRtf); }
    // A picture or hidden text stood here (not part of the text).
    virtual void object() {}
};

// Turns the reader's edits into the sink's calls. This is where the plain
// text's rules live: what a document's text keeps of each insertion, and
// what the text written out leaves out.
class TextRuns : public EditSink
{
public:
    explicit TextRuns(TextSink &sink) : sink_(sink) {}
    void take(EditBatch &batch) override;
    // One insertion of `text` as a document takes it.
    void insert(QStringView text, bool glyphFont);

private:
    TextSink &sink_;
};

// The text of the document `device` holds from its position on, RTF or plain
// bytes (one glyph code each, lines broken at CR LF, CR or LF), read a piece
// at a time: the document is never held whole. `baseIsGlyphFont`: text that
// names no font is in the glyph font. A read error ends the text where it
// happened; the caller sees it on the device. Large files are read on a
// second thread, the sink called on this one; `window`: how much of the RTF
// is held at a time.
void readText(QIODevice &device, TextSink &sink, bool baseIsGlyphFont, ReadMode mode = ReadMode::Auto,
              const StreamWindow &window = StreamWindow());

} // namespace rtf
