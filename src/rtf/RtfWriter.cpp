// Writes a document range as RTF that RichEdit, WordPad, Word and LibreOffice
// read: a font table, a colour table when colours are used, and per run the
// font, size, bold, italic, underline kind, strikethrough, raised or lowered
// text, text and background colour; hidden text and PNG or JPEG pictures;
// per paragraph its alignment, indents, spacing, tab stops and page break.
#include "Rtf.h"

#include "PageSetup.h"
#include "RtfControlWords.h"
#include "RtfFormats.h"
#include "RtfListWriter.h"
#include "RtfNotes.h"
#include "RtfTableWriter.h"
#include "RtfWriterParts.h"

#include <QBuffer>
#include <QColor>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include <vector>

namespace rtf {

namespace {

using namespace writing;

// One piece of a paragraph in the range: `length` characters from `offset`
// in `fragment`, in format `formatIndex`.
struct Piece
{
    int formatIndex;
    QTextFragment fragment; // invalid for the mark of an empty paragraph
    int offset;
    int length;
};

// Walks the range in document order: `paragraph(const QTextBlock &)` before
// each paragraph, `piece(const Piece &)` for each of its runs, `paragraphEnd()`
// after it. Positions are counted along the way: asking the document for
// them costs a tree search each.
template <typename ParagraphFn, typename PieceFn, typename ParagraphEndFn>
void forEachPiece(const QTextDocument &document, int from, int end, ParagraphFn paragraph, PieceFn piece,
                  ParagraphEndFn paragraphEnd)
{
    QTextBlock block = document.findBlock(from);
    for (int blockPosition = block.position(); block.isValid() && blockPosition <= end;
         blockPosition += block.length(), block = block.next()) {
        paragraph(block);
        int position = blockPosition;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int length = fragment.length();
            const int start = qMax(from, position);
            const int stop = qMin(end, position + length);
            if (start < stop)
                piece(Piece{fragment.charFormatIndex(), fragment, start - position, stop - start});
            position += length;
        }
        const int blockLength = block.length();
        if (blockLength == 1) // an empty paragraph keeps the format of its mark
            piece(Piece{block.charFormatIndex(), QTextFragment(), 0, 0});
        paragraphEnd();
        if (blockPosition + blockLength - 1 >= end)
            break; // this paragraph's break lies outside the range
    }
}

// A picture as PNG or JPEG data; a picture held decoded is written as PNG.
struct PictureData
{
    QByteArray bytes;
    bool jpeg = false;
    QSize pixels;
};

PictureData pictureData(const QTextDocument &document, const QString &name)
{
    PictureData data;
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(name));
    QImage image;
    if (resource.userType() == QMetaType::QByteArray) {
        data.bytes = resource.toByteArray();
        QBuffer buffer(&data.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QByteArray format = reader.format();
        data.pixels = reader.size();
        if ((format == "png" || format == "jpeg" || format == "jpg") && data.pixels.isValid()) {
            data.jpeg = format != "png";
            return data;
        }
        image = QImage::fromData(data.bytes);
    } else if (resource.userType() == QMetaType::QImage) {
        image = resource.value<QImage>();
    } else if (resource.userType() == QMetaType::QPixmap) {
        image = resource.value<QPixmap>().toImage();
    }
    data = PictureData();
    if (image.isNull())
        return data;
    QBuffer buffer(&data.bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    data.pixels = image.size();
    return data;
}

void writePicture(Output &out, const QTextDocument &document, const RunFormat &run)
{
    const PictureData data = pictureData(document, run.picture);
    if (data.bytes.isEmpty())
        return;
    const double width = run.pictureWidth > 0 ? run.pictureWidth : data.pixels.width();
    const double height = run.pictureHeight > 0 ? run.pictureHeight : data.pixels.height();
    out.raw("{");
    out.word("pict");
    out.word(data.jpeg ? "jpegblip" : "pngblip");
    out.word("picw", data.pixels.width());
    out.word("pich", data.pixels.height());
    out.word("picwgoal", qRound(width * kTwipsPerPixel));
    out.word("pichgoal", qRound(height * kTwipsPerPixel));
    out.raw("\r\n");
    out.hex(data.bytes);
    out.raw("}");
}

// The document's headers and footers, in the order of their names.
QByteArray writtenPageParts(const QTextDocument &document, Formats &formats)
{
    QByteArray groups;
    const QVariantMap parts = document.property(kPagePartsProperty).toMap();
    for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
        const int kind = pagePartKind(it.key());
        if (kind != NotKept)
            groups += formats.keptGroup(kind, it.value().toByteArray());
    }
    return groups;
}

void write(Output &out, const QTextDocument &document, int from, int to)
{
    const int last = document.characterCount() - 1;
    const int end = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, end);

    // The tables come first in the file, so the formats are resolved before
    // any text is written.
    Formats formats(document.defaultFont(),
                    [&document](int index) { return document.allFormats().at(index).toCharFormat(); });
    ListWriter lists(document);
    if (from < end)
        forEachPiece(
            document, from, end, [&](const QTextBlock &block) { lists.note(block); },
            [&](const Piece &piece) { formats.of(piece.formatIndex); }, [] {});
    // Headers and footers belong to the whole document.
    const QByteArray pageParts = from == 0 && end == last ? writtenPageParts(document, formats) : QByteArray();
    TableWriter tables(document, from, end);
    tables.addColors(formats.colors);
    tables.setColors(&formats.colors);
    if (formats.fonts.isEmpty())
        formats.fonts.append(document.defaultFont().family());

    out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    writeFontTable(out, formats.fonts);
    writeColorTable(out, formats.colors);
    // The style sheet belongs to the whole document, as the page does.
    const QByteArray styleSheet = document.property(kStyleSheetProperty).toByteArray();
    if (from == 0 && end == last && !styleSheet.isEmpty()) {
        out.raw("{\\stylesheet");
        out.raw(styleSheet.constData());
        out.raw("}\r\n");
    }
    const auto rawIfAny = [&out](const QByteArray &bytes) {
        if (!bytes.isEmpty())
            out.raw(bytes.constData());
    };
    rawIfAny(lists.header());
    if (from == 0 && to < 0) // the page belongs to the whole document
        for (const auto &[name, value] : pageSetupWords(pageSetupOf(document))) {
            if (value < 0)
                out.word(name);
            else
                out.word(name, value);
        }
    rawIfAny(pageParts);

    // Every paragraph ends with one \par, the last as well: the reader takes
    // the final \par as the end of the last paragraph, not as a new one.
    RunFormat current;
    bool firstRun = true;
    ParagraphFormat written;
    bool firstParagraph = true;
    int writtenIndex = -1; // paragraphs of one format index need no second look
    int writtenDepth = 0, writtenList = 0; // the table level and list of the paragraph written
    const auto writeParagraph = [&](const QTextBlock &block, int depth, int list) {
        const int index = block.blockFormatIndex();
        if (!firstParagraph && index == writtenIndex && depth == writtenDepth && list == writtenList)
            return;
        writtenIndex = index;
        const ParagraphFormat format = paragraphFormat(block.blockFormat());
        if (!firstParagraph && format == written && depth == writtenDepth && list == writtenList)
            return;
        writeParagraphFormat(out, format);
        rawIfAny(tables.paragraphWords());
        rawIfAny(lists.paragraphWords(block));
        written = format;
        writtenDepth = depth;
        writtenList = list;
        firstParagraph = false;
    };
    NoteNumbering numbering;
    const auto paragraph = [&](const QTextBlock &block) {
        const int depth = tables.depthOf(block);
        if (depth > 0 || writtenDepth > 0)
            rawIfAny(tables.beforeParagraph());
        const int list = lists.numberOf(block);
        writeParagraph(block, depth, list);
        if (list != 0)
            rawIfAny(lists.numberText(block));
    };
    const auto piece = [&](const Piece &piece) {
        const RunFormat &run = formats.of(piece.formatIndex);
        if (firstRun || !run.sameProperties(current))
            writeRunFormat(out, run, current, firstRun);
        firstRun = false;
        if (!piece.fragment.isValid())
            return;
        const QString text = piece.fragment.text();
        const QStringView part = QStringView(text).sliced(piece.offset, piece.length);
        if (run.hidden || !run.picture.isEmpty() || run.kept != NotKept) {
            // Each object character of the piece is one hidden run or one picture.
            for (const QChar ch : part) {
                if (ch != QChar::ObjectReplacementCharacter) {
                    out.text(QStringView(&ch, 1), run.glyphFont);
                } else if (run.kept != NotKept) {
                    out.raw(run.keptGroup.constData());
                    if (isNoteKind(run.kept))
                        numbering.noteWritten();
                } else if (run.hidden) {
                    out.raw("{");
                    out.word("v");
                    out.text(run.hiddenText, run.glyphFont);
                    out.raw("}");
                } else {
                    writePicture(out, document, run);
                }
                out.drain();
            }
            return;
        }
        if (run.noteNumber && numbering.isNextNumber(part)) {
            out.word("chftn");
            numbering.numberWritten();
        } else
            out.text(part, run.glyphFont);
    };
    const auto paragraphEnd = [&] {
        if (tables.enabled()) {
            rawIfAny(tables.paragraphEnd());
        } else {
            out.word("par");
            out.raw("\r\n");
        }
        out.drain();
    };
    if (from < end)
        forEachPiece(document, from, end, paragraph, piece, paragraphEnd);
    out.raw("}");
}

} // namespace

QByteArray writeRtf(const QTextDocument &document, int from, int to)
{
    Output out;
    write(out, document, from, to);
    return out.take();
}

bool writeRtf(QIODevice &device, const QTextDocument &document, int from, int to)
{
    Output out(&device);
    write(out, document, from, to);
    return out.finish();
}

} // namespace rtf
