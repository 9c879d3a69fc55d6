// Writes a document range as RTF that RichEdit, WordPad, Word and LibreOffice
// read: a font table, a colour table when colours are used, and per run the
// font, size, bold, italic, underline and colour; per paragraph its alignment.
#include "Rtf.h"

#include "Alignment.h"

#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QTextBlock>
#include <QTextDocument>

#include <charconv>
#include <vector>

namespace rtf {

namespace {

// The glyph font draws bytes, so it is written with the symbol charset:
// readers then keep each byte as it is instead of mapping it through a code page.
const QLatin1String kGlyphFont("Ombrita");

bool isGlyphFont(const QString &family) { return family.compare(kGlyphFont, Qt::CaseInsensitive) == 0; }

// The character format of a run as it is written.
struct RunFormat
{
    int font = 0;
    int halfPoints = 24;
    int color = 0; // index in the colour table; 0 is automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool glyphFont = false;
};

// Resolves the character formats the range uses, in document order, and the
// fonts and colours they need. Formats are resolved once per format index, so
// the document's text is read for the output only, never held a second time.
class Formats
{
public:
    explicit Formats(const QTextDocument &document) : document_(document) {}

    const RunFormat &of(int formatIndex);

    QStringList fonts;
    std::vector<QColor> colors; // entries after the automatic one

private:
    RunFormat resolve(const QTextCharFormat &format);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);

    const QTextDocument &document_;
    QHash<int, RunFormat> byIndex_;
};

const RunFormat &Formats::of(int formatIndex)
{
    auto it = byIndex_.find(formatIndex);
    if (it == byIndex_.end())
        it = byIndex_.insert(formatIndex, resolve(document_.allFormats().at(formatIndex).toCharFormat()));
    return *it;
}

RunFormat Formats::resolve(const QTextCharFormat &format)
{
    const QFont base = document_.defaultFont();
    QString family = format.property(QTextFormat::FontFamilies).toStringList().value(0);
    if (family.isEmpty())
        family = format.property(QTextFormat::FontFamily).toString();
    if (family.isEmpty())
        family = base.family();
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                   : base.pointSizeF();
    if (points <= 0)
        points = 12;

    RunFormat run;
    run.font = fontIndex(family);
    run.glyphFont = isGlyphFont(family);
    run.halfPoints = qBound(1, qRound(points * 2), 3276);
    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::Bold
                                                           : base.weight() >= QFont::Bold;
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    run.underline = format.hasProperty(QTextFormat::TextUnderlineStyle)
            || format.hasProperty(QTextFormat::FontUnderline)
        ? format.fontUnderline()
        : base.underline();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.color = colorIndex(format.foreground().color());
    return run;
}

int Formats::fontIndex(const QString &family)
{
    int index = fonts.indexOf(family);
    if (index < 0) {
        index = int(fonts.size());
        fonts.append(family);
    }
    return index;
}

int Formats::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i].rgb() == rgb)
            return int(i) + 1;
    }
    colors.push_back(QColor::fromRgb(rgb));
    return int(colors.size());
}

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

// The RTF text being written, collected in a buffer that is handed to a
// device whenever it fills, so a large document is never held whole. A
// control word needs a delimiter only when plain text follows it.
class Output
{
public:
    explicit Output(QIODevice *device = nullptr) : device_(device)
    {
        if (device_)
            bytes_.reserve(kChunk + kChunk / 8);
    }

    void raw(const char *s) { bytes_ += s; delimit_ = false; }
    void word(const char *name) { bytes_ += '\\'; bytes_ += name; delimit_ = true; }
    void word(const char *name, int value)
    {
        word(name);
        bytes_ += QByteArray::number(value);
    }
    void text(QStringView text, bool glyphFont);

    // Hands what is buffered to the device once a chunk has gathered.
    void drain()
    {
        if (device_ && bytes_.size() >= kChunk)
            flush();
    }
    // False when the device took less than it was given.
    bool finish()
    {
        flush();
        return ok_;
    }
    QByteArray take() { return std::move(bytes_); }

private:
    static constexpr qsizetype kChunk = 1 << 20;

    void flush()
    {
        if (!device_ || bytes_.isEmpty())
            return;
        if (ok_ && device_->write(bytes_) != bytes_.size())
            ok_ = false;
        bytes_.resize(0); // keeps the capacity for the next chunk
    }

    QIODevice *device_;
    QByteArray bytes_;
    bool delimit_ = false;
    bool ok_ = true;
};

void Output::text(QStringView text, bool glyphFont)
{
    // Written straight into the buffer, made large enough for the longest
    // form of every character: "\u-32768?".
    constexpr qsizetype kMaxBytesPerChar = 9;
    static const char digits[] = "0123456789abcdef";
    const qsizetype used = bytes_.size();
    const qsizetype needed = used + text.size() * kMaxBytesPerChar;
    if (needed > bytes_.capacity())
        bytes_.reserve(qMax(needed, 2 * bytes_.capacity()));
    bytes_.resize(needed);
    char *const begin = bytes_.data();
    char *p = begin + used;
    const auto put = [&p](const char *s) {
        while (*s)
            *p++ = *s++;
    };
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            *p++ = '\\';
            *p++ = char(c);
            delimit_ = false;
        } else if (c == '\t') {
            put("\\tab");
            delimit_ = true;
        } else if (c == QChar::LineSeparator) {
            put("\\line");
            delimit_ = true;
        } else if (c >= 0x20 && c < 0x7F) {
            if (delimit_)
                *p++ = ' ';
            delimit_ = false;
            *p++ = char(c);
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (glyphFont && c <= 0xFF)) {
            *p++ = '\\';
            *p++ = '\'';
            *p++ = digits[(c >> 4) & 15];
            *p++ = digits[c & 15];
            delimit_ = false;
        } else {
            // Above 255, and codes 128-159 in a text font, where a byte
            // would be read through windows-1252. RTF takes a signed 16-bit number.
            put("\\u");
            p = std::to_chars(p, begin + needed, int(qint16(c))).ptr;
            *p++ = '?';
            delimit_ = false;
        }
    }
    bytes_.resize(p - begin);
}

void writeFontTable(Output &out, const QStringList &fonts)
{
    out.raw("{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i) {
        out.raw("{");
        out.word("f", i);
        out.word("fnil");
        out.word("fcharset", isGlyphFont(fonts[i]) ? 2 : 0);
        QString name = fonts[i];
        name.remove(QLatin1Char(';'));
        out.text(name, false);
        out.raw(";}");
    }
    out.raw("}\r\n");
}

void writeColorTable(Output &out, const std::vector<QColor> &colors)
{
    if (colors.empty())
        return;
    out.raw("{\\colortbl ;");
    for (const QColor &color : colors) {
        out.word("red", color.red());
        out.word("green", color.green());
        out.word("blue", color.blue());
        out.raw(";");
    }
    out.raw("}\r\n");
}

void writeRunFormat(Output &out, const RunFormat &run, RunFormat &current, bool first)
{
    if (first || run.font != current.font)
        out.word("f", run.font);
    if (first || run.halfPoints != current.halfPoints)
        out.word("fs", run.halfPoints);
    if (run.bold != current.bold)
        out.word(run.bold ? "b" : "b0");
    if (run.italic != current.italic)
        out.word(run.italic ? "i" : "i0");
    if (run.underline != current.underline)
        out.word(run.underline ? "ul" : "ulnone");
    if (run.color != current.color)
        out.word("cf", run.color);
    current = run;
}

void write(Output &out, const QTextDocument &document, int from, int to)
{
    const int last = document.characterCount() - 1;
    const int end = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, end);

    // The tables come first in the file, so the formats are resolved before
    // any text is written.
    Formats formats(document);
    if (from < end)
        forEachPiece(
            document, from, end, [](const QTextBlock &) {},
            [&](const Piece &piece) { formats.of(piece.formatIndex); }, [] {});
    if (formats.fonts.isEmpty())
        formats.fonts.append(document.defaultFont().family());

    out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    writeFontTable(out, formats.fonts);
    writeColorTable(out, formats.colors);

    // Every paragraph ends with one \par, the last as well: the reader takes
    // the final \par as the end of the last paragraph, not as a new one.
    RunFormat current;
    bool firstRun = true;
    int alignment = -1;
    const auto paragraph = [&](const QTextBlock &block) {
        const int code = alignmentCode(block.blockFormat().alignment());
        if (code == alignment)
            return;
        static const char *const kAlignments[] = {"ql", "qr", "qc", "qj"};
        out.word("pard");
        if (code != 0)
            out.word(kAlignments[code]);
        alignment = code;
    };
    const auto piece = [&](const Piece &piece) {
        const RunFormat &run = formats.of(piece.formatIndex);
        writeRunFormat(out, run, current, firstRun);
        firstRun = false;
        if (!piece.fragment.isValid())
            return;
        const QString text = piece.fragment.text();
        out.text(QStringView(text).sliced(piece.offset, piece.length), run.glyphFont);
    };
    const auto paragraphEnd = [&] {
        out.word("par");
        out.raw("\r\n");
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
