#include "RtfTextSink.h"

#include "Rtf.h"
#include "RtfNotes.h"
#include "RtfReader.h"

#include <QIODevice>

namespace rtf {

namespace {

// Characters that a document's insertion turns into a paragraph break
// (QTextCursor::insertText), and the line separator, which a document's
// plain text shows as a line end too.
bool breaksLine(char16_t ch)
{
    return ch == u'\n' || ch == u'\r' || ch == 0x2029 || ch == 0x2028 || ch == 0xFDD0 || ch == 0xFDD1;
}

// Plain bytes, as a document takes them: lines split at CR LF, CR or LF, in
// the base font. A CR at the end of one piece may pair with an LF that
// begins the next.
void readPlain(QIODevice &device, QByteArray bytes, TextSink &sink, bool glyphFont)
{
    bool afterCr = false;
    QString line;
    for (;;) {
        qsizetype start = 0;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c != '\r' && c != '\n')
                continue;
            if (!(c == '\n' && afterCr && i == start)) {
                if (i > start) {
                    line = QString::fromLatin1(bytes.constData() + start, i - start);
                    sink.text(line, glyphFont);
                }
                sink.paragraphEnd();
            }
            afterCr = c == '\r';
            start = i + 1;
        }
        if (start < bytes.size()) {
            line = QString::fromLatin1(bytes.constData() + start, bytes.size() - start);
            sink.text(line, glyphFont);
            afterCr = false;
        }
        bytes = device.read(1024 * 1024);
        if (bytes.isEmpty())
            return;
    }
}

} // namespace

void TextRuns::take(EditBatch &batch)
{
    // Only text edits carry shown text; hidden text and pictures stand in a
    // document as object characters, which the plain text leaves out.
    for (const Edit &edit : batch.edits) {
        if (edit.kind == Edit::Text)
            insert(QStringView(batch.text).sliced(edit.from, edit.length), edit.value != 0);
        else if (edit.kind == Edit::Kept && isNoteKind(batch.kept[size_t(edit.from)].kind))
            sink_.note(batch.kept[size_t(edit.from)].rtf);
        else if (edit.kind == Edit::TableRow)
            throw TableInText();
        else if (edit.kind == Edit::Hidden || edit.kind == Edit::Picture)
            sink_.object();
    }
    batch.clear();
}

void TextRuns::insert(QStringView text, bool glyphFont)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        if ((ch > u'\r' && ch < 0x2028) || (!breaksLine(ch) && ch != QChar::ObjectReplacementCharacter))
            continue; // the first test passes nearly all characters at once
        if (i > start)
            sink_.text(text.sliced(start, i - start), glyphFont);
        if (ch != QChar::ObjectReplacementCharacter) {
            // CR LF within one insertion is one break.
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            sink_.paragraphEnd();
        } else {
            sink_.object();
        }
        start = i + 1;
    }
    if (start < text.size())
        sink_.text(text.sliced(start), glyphFont);
}

void readText(QIODevice &device, TextSink &sink, bool baseIsGlyphFont, ReadMode mode, const StreamWindow &window)
{
    QByteArray lead;
    if (!takeLeadOfRtf(device, lead)) {
        readPlain(device, lead + device.read(1024 * 1024), sink, baseIsGlyphFont);
        return;
    }
    TextRuns runs(sink);
    readRtfText(device, runs, baseIsGlyphFont, mode, window);
}

} // namespace rtf
