// Writes a document range as RTF that RichEdit, WordPad, Word and LibreOffice
// read: a font table, a colour table when colours are used, and per run the
// font, size, bold, italic, underline kind, strikethrough, raised or lowered
// text, text and background colour; hidden text and PNG or JPEG pictures;
// per paragraph its alignment, indents, spacing, tab stops and page break.
#include "Rtf.h"

#include "Alignment.h"
#include "PageSetup.h"
#include "RtfControlWords.h"
#include "RtfFormats.h"
#include "RtfListWriter.h"
#include "RtfNotes.h"
#include "RtfTableWriter.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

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
    int background = 0; // index in the colour table; 0 is none
    char16_t underline = NoUnderline;
    int strike = 0; // 1 single, 2 double
    int vertical = 0; // 1 superscript, 2 subscript
    bool bold = false;
    bool italic = false;
    bool glyphFont = false;
    // Not written as run properties: what an object character stands for.
    bool hidden = false;
    QString hiddenText;
    QString picture; // the image resource's name
    double pictureWidth = 0, pictureHeight = 0; // pixels; 0: the picture's own
    int kept = NotKept; // a note, annotation or bookmark: its KeptKind
    QByteArray keptGroup; // and the group that writes it
    bool noteNumber = false; // the text a \chftn stands for

    bool sameProperties(const RunFormat &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && color == o.color && background == o.background
            && underline == o.underline && strike == o.strike && vertical == o.vertical && bold == o.bold
            && italic == o.italic;
    }
};

char16_t underlineKind(const QTextCharFormat &format)
{
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline: return NoUnderline;
    case QTextCharFormat::DashUnderline: return DashUnderline;
    case QTextCharFormat::DotLine: return DottedUnderline;
    case QTextCharFormat::DashDotLine: return DashDotUnderline;
    case QTextCharFormat::DashDotDotLine: return DashDotDotUnderline;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: return WaveUnderline;
    default: {
        const int kind = format.intProperty(UnderlineKindProperty);
        return kind == DoubleUnderline || kind == WordUnderline || kind == ThickUnderline ? char16_t(kind)
                                                                                         : char16_t(SingleUnderline);
    }
    }
}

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

public:
    // A kept group, with the fonts and colours it uses numbered in the tables.
    QByteArray keptGroup(int kind, const QByteArray &rtf, const QByteArray &id = {}, const QByteArray &author = {})
    {
        return rtf::keptGroup(kind, rtf, id, author, [this](const QString &f) { return fontIndex(f); },
                              [this](const QColor &c) { return colorIndex(c); });
    }

private:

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
    if (format.hasProperty(QTextFormat::TextUnderlineStyle) || format.hasProperty(QTextFormat::FontUnderline))
        run.underline = underlineKind(format);
    else
        run.underline = base.underline() ? SingleUnderline : NoUnderline;
    if (format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : base.strikeOut())
        run.strike = format.boolProperty(DoubleStrike) ? 2 : 1;
    const QTextCharFormat::VerticalAlignment vertical = format.verticalAlignment();
    run.vertical = vertical == QTextCharFormat::AlignSuperScript ? 1 : vertical == QTextCharFormat::AlignSubScript ? 2 : 0;
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        run.color = colorIndex(format.foreground().color());
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        run.background = colorIndex(format.background().color());
    run.noteNumber = format.boolProperty(NoteNumber);
    if (format.objectType() == kHiddenTextObject) {
        run.hidden = true;
        run.hiddenText = format.stringProperty(HiddenText);
    } else if (format.objectType() == kKeptObject) {
        run.kept = format.intProperty(KeptKindProperty);
        run.keptGroup = keptGroup(run.kept, format.property(KeptRtf).toByteArray(),
                                  format.property(AnnotationIdProperty).toByteArray(),
                                  format.property(AnnotationAuthorProperty).toByteArray());
    } else if (format.isImageFormat()) {
        const QTextImageFormat image = format.toImageFormat();
        run.picture = image.name();
        run.pictureWidth = image.width();
        run.pictureHeight = image.height();
    }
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
    // Binary data as lines of hex digits, handed on as it fills.
    void hex(QByteArrayView data)
    {
        static const char digits[] = "0123456789abcdef";
        for (qsizetype i = 0; i < data.size(); ++i) {
            const uchar b = uchar(data[i]);
            bytes_ += digits[b >> 4];
            bytes_ += digits[b & 15];
            if (i % 64 == 63)
                bytes_ += "\r\n";
            if (i % 65536 == 65535)
                drain();
        }
        delimit_ = false;
    }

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

// The windows-1252 byte of a character above 255, or 0 when it has none.
// Readers that ignore \uN show this byte in its place.
char cp1252Byte(char16_t c)
{
    static const char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (c <= 0xFF)
        return 0;
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

void Output::text(QStringView text, bool glyphFont)
{
    // Written straight into the buffer, made large enough for the longest
    // form of every character: "\u-32768\'hh".
    constexpr qsizetype kMaxBytesPerChar = 12;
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
            // would be read through windows-1252. RTF takes a signed 16-bit
            // number; the fallback for other readers is the windows-1252
            // byte of the character where there is one.
            put("\\u");
            p = std::to_chars(p, begin + needed, int(qint16(c))).ptr;
            const char fallback = glyphFont ? 0 : cp1252Byte(c);
            if (fallback) {
                *p++ = '\\';
                *p++ = '\'';
                *p++ = digits[(uchar(fallback) >> 4) & 15];
                *p++ = digits[uchar(fallback) & 15];
            } else {
                *p++ = '?';
            }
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
        out.text(normalFontName(fonts[i]), false);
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
    if (run.underline != current.underline) {
        static const char *const kUnderlines[] = {"ulnone", "ul",     "uldb",   "uld",  "uldash",
                                                  "uldashd", "uldashdd", "ulwave", "ulw", "ulth"};
        out.word(kUnderlines[run.underline]);
    }
    if (run.strike != current.strike) {
        if (current.strike == 2)
            out.word("striked0");
        out.word(run.strike == 0 ? "strike0" : run.strike == 1 ? "strike" : "striked1");
    }
    if (run.vertical != current.vertical)
        out.word(run.vertical == 0 ? "nosupersub" : run.vertical == 1 ? "super" : "sub");
    if (run.color != current.color)
        out.word("cf", run.color);
    // \highlight is what RichEdit, Word and LibreOffice all read as a run's background.
    if (run.background != current.background)
        out.word("highlight", run.background);
    current = run;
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

// The paragraph properties written, in the file's units.
struct ParagraphFormat
{
    int alignment = 0;
    int leftIndent = 0, rightIndent = 0, firstIndent = 0;
    int spaceBefore = 0, spaceAfter = 0;
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    QList<QTextOption::Tab> tabs;

    bool operator==(const ParagraphFormat &o) const
    {
        return alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent
            && firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter
            && lineSpacing == o.lineSpacing && lineMultiple == o.lineMultiple
            && pageBreakBefore == o.pageBreakBefore && tabs == o.tabs;
    }
};

int twips(double pixels) { return qRound(pixels * kTwipsPerPixel); }

ParagraphFormat paragraphFormat(const QTextBlockFormat &block)
{
    ParagraphFormat p;
    p.alignment = alignmentCode(block.alignment());
    p.leftIndent = twips(block.leftMargin());
    p.rightIndent = twips(block.rightMargin());
    p.firstIndent = twips(block.textIndent());
    p.spaceBefore = twips(block.topMargin());
    p.spaceAfter = twips(block.bottomMargin());
    switch (block.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qRound(block.lineHeight()) != 100) {
            p.lineSpacing = qRound(block.lineHeight() * 240 / 100);
            p.lineMultiple = true;
        }
        break;
    case QTextBlockFormat::MinimumHeight: p.lineSpacing = twips(block.lineHeight()); break;
    case QTextBlockFormat::FixedHeight: p.lineSpacing = -twips(block.lineHeight()); break;
    default: break;
    }
    p.pageBreakBefore = block.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
    p.tabs = block.tabPositions();
    return p;
}

void writeParagraphFormat(Output &out, const ParagraphFormat &p)
{
    static const char *const kAlignments[] = {"ql", "qr", "qc", "qj"};
    out.word("pard");
    if (p.alignment != 0)
        out.word(kAlignments[p.alignment]);
    const auto value = [&](const char *name, int v) {
        if (v != 0)
            out.word(name, v);
    };
    value("li", p.leftIndent);
    value("ri", p.rightIndent);
    value("fi", p.firstIndent);
    value("sb", p.spaceBefore);
    value("sa", p.spaceAfter);
    if (p.lineSpacing != 0) {
        out.word("sl", p.lineSpacing);
        out.word("slmult", p.lineMultiple ? 1 : 0);
    }
    if (p.pageBreakBefore)
        out.word("pagebb");
    for (const QTextOption::Tab &tab : p.tabs) {
        if (tab.type == QTextOption::RightTab)
            out.word("tqr");
        else if (tab.type == QTextOption::CenterTab)
            out.word("tqc");
        else if (tab.type == QTextOption::DelimiterTab)
            out.word("tqdec");
        out.word("tx", twips(tab.position));
    }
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
    Formats formats(document);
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
