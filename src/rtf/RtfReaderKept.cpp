// Notes, annotations, bookmarks, headers and footers: groups kept whole
// and read again as documents of their own.
#include "RtfReaderState.h"

namespace rtf::reading {

void Reader::beginKept(int kind)
{
    skipGroup(); // what the capture leaves, the closing brace, ends a skipped group
    if (keptNestingAllowed())
        capture_.begin(kind);
}

// The tokens of a kept group go to the capture; false for its closing brace.
bool Reader::keepToken(const Token &token)
{
    if (token.type == Token::ControlWord && token.text == "bin") {
        if (token.hasParameter)
            tokens_.skipBytes(token.parameter);
        return true;
    }
    if (capture_.take(token))
        return true;
    finishKept();
    return false;
}

void Reader::finishKept()
{
    KeptPart part{capture_.kind(), capture_.finish(), {}, {}};
    switch (part.kind) {
    // Names are kept as text, which other writers may have formatted.
    case AnnotationId: annotationId_ = nameRtf(nameText(part.rtf)); return;
    case AnnotationAuthor: annotationAuthor_ = nameRtf(nameText(part.rtf)); return;
    case BookmarkStart:
    case BookmarkEnd: part.rtf = nameRtf(nameText(part.rtf)); break;
    default: {
        // The group read as a document of its own, with this file's tables.
        QByteArray document = "{\\rtf1\\ansi\\ansicpg" + QByteArray::number(fonts_.documentCodepage());
        if (fonts_.defaultFont() >= 0)
            document += "\\deff" + QByteArray::number(fonts_.defaultFont());
        document += tablesRtf_ + part.rtf + '}';
        const int number = isNoteKind(part.kind) ? ++notesRead_ : 0;
        part.rtf = keptDocument(document, base_, number);
        if (part.kind == Annotation) {
            part.id = std::exchange(annotationId_, QByteArray());
            part.author = std::exchange(annotationAuthor_, QByteArray());
        }
    }
    }
    if (isPagePartKind(part.kind)) {
        addEdit(Edit::PagePart, 0, qsizetype(batch_.kept.size()));
    } else {
        beginOutput();
        flushRun();
        addEdit(Edit::Kept, formatOf(runChars_), qsizetype(batch_.kept.size()));
    }
    batch_.kept.push_back(std::move(part));
}

// \chftn: the number of the note that follows, or in a note its own. In
// hidden text it is plain text, as a save keeps it.
void Reader::addNoteNumber()
{
    const int number = currentNoteNumber() > 0 ? currentNoteNumber() : notesRead_ + 1;
    GroupState &s = state();
    const CharState outer = s.chars;
    s.chars.noteNumber = !s.chars.hidden;
    for (const QChar digit : QString::number(number))
        addChar(digit.unicode());
    s.chars = outer;
}

} // namespace rtf::reading
