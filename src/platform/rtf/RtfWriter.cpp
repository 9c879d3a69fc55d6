// Writes a document range as RTF that RichEdit, WordPad, Word and LibreOffice
// read: a font table, a colour table when colours are used, and per run the
// font, size, bold, italic, underline and colour; per paragraph its alignment.
#include "Rtf.h"

#include "Alignment.h"

#include <QColor>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace rtf {

namespace {

// The glyph font draws bytes, so it is written with the symbol charset:
// readers then keep each byte as it is instead of mapping it through a code page.
const QLatin1String kGlyphFont("Ombrita");

bool isGlyphFont(const QString &family) { return family.compare(kGlyphFont, Qt::CaseInsensitive) == 0; }

struct Run
{
    int font = 0;
    int halfPoints = 24;
    int color = 0; // index in the colour table; 0 is automatic
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString text;
};

struct Paragraph
{
    int alignment = 0; // 0 left, 1 right, 2 centred, 3 justified
    std::vector<Run> runs;
};


// Collects the paragraphs of the range with their formats resolved, and the
// fonts and colours they use.
class Collector
{
public:
    explicit Collector(const QTextDocument &document) : document_(document) {}

    void collect(int from, int end);

    std::vector<Paragraph> paragraphs;
    QStringList fonts;
    std::vector<QColor> colors; // entries after the automatic one

private:
    Run runFor(const QTextCharFormat &format);
    int fontIndex(const QString &family);
    int colorIndex(const QColor &color);

    const QTextDocument &document_;
};

void Collector::collect(int from, int end)
{
    for (QTextBlock block = document_.findBlock(from); block.isValid() && block.position() <= end;
         block = block.next()) {
        Paragraph paragraph;
        paragraph.alignment = alignmentCode(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = qMax(from, fragment.position());
            const int stop = qMin(end, fragment.position() + fragment.length());
            if (start >= stop)
                continue;
            Run run = runFor(fragment.charFormat());
            run.text = fragment.text().mid(start - fragment.position(), stop - start);
            paragraph.runs.push_back(std::move(run));
        }
        if (block.length() == 1) {
            // An empty paragraph keeps the format of its mark.
            Run mark = runFor(block.charFormat());
            paragraph.runs.push_back(std::move(mark));
        }
        paragraphs.push_back(std::move(paragraph));
        if (block.position() + block.length() - 1 >= end)
            break; // this paragraph's break lies outside the range
    }
}

Run Collector::runFor(const QTextCharFormat &format)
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

    Run run;
    run.font = fontIndex(family);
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

int Collector::fontIndex(const QString &family)
{
    int index = fonts.indexOf(family);
    if (index < 0) {
        index = int(fonts.size());
        fonts.append(family);
    }
    return index;
}

int Collector::colorIndex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i].rgb() == rgb)
            return int(i) + 1;
    }
    colors.push_back(QColor::fromRgb(rgb));
    return int(colors.size());
}

// The RTF text being written. A control word needs a delimiter only when
// plain text follows it.
class Output
{
public:
    void raw(const char *s) { bytes_ += s; delimit_ = false; }
    void word(const char *name) { bytes_ += '\\'; bytes_ += name; delimit_ = true; }
    void word(const char *name, int value)
    {
        word(name);
        bytes_ += QByteArray::number(value);
    }
    void hexByte(unsigned value)
    {
        static const char digits[] = "0123456789abcdef";
        bytes_ += "\\'";
        bytes_ += digits[(value >> 4) & 15];
        bytes_ += digits[value & 15];
        delimit_ = false;
    }
    void unicode(char16_t unit)
    {
        bytes_ += "\\u";
        bytes_ += QByteArray::number(qint16(unit)); // RTF takes a signed 16-bit number
        bytes_ += '?';
        delimit_ = false;
    }
    void plain(char c)
    {
        if (delimit_)
            bytes_ += ' ';
        delimit_ = false;
        bytes_ += c;
    }
    void text(const QString &text, bool glyphFont);
    QByteArray take() { return std::move(bytes_); }

private:
    QByteArray bytes_;
    bool delimit_ = false;
};

void Output::text(const QString &text, bool glyphFont)
{
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == '\\' || c == '{' || c == '}') {
            const char escaped[] = {'\\', char(c), 0};
            raw(escaped);
        } else if (c == '\t') {
            word("tab");
        } else if (c == QChar::LineSeparator) {
            word("line");
        } else if (c >= 0x20 && c < 0x7F) {
            plain(char(c));
        } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF) || (glyphFont && c <= 0xFF)) {
            hexByte(c);
        } else {
            // Above 255, and codes 128-159 in a text font, where a byte
            // would be read through windows-1252.
            unicode(c);
        }
    }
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

void writeRunFormat(Output &out, const Run &run, Run &current, bool first)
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

} // namespace

QByteArray writeRtf(const QTextDocument &document, int from, int to)
{
    const int last = document.characterCount() - 1;
    const int end = to < 0 ? last : qMin(to, last);
    from = qBound(0, from, end);

    Collector collector(document);
    if (from < end)
        collector.collect(from, end);
    if (collector.fonts.isEmpty())
        collector.fonts.append(document.defaultFont().family());

    Output out;
    out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    writeFontTable(out, collector.fonts);
    writeColorTable(out, collector.colors);

    // Every paragraph ends with one \par, the last as well: the reader takes
    // the final \par as the end of the last paragraph, not as a new one.
    Run current;
    bool firstRun = true;
    int alignment = -1;
    for (const Paragraph &paragraph : collector.paragraphs) {
        if (paragraph.alignment != alignment) {
            static const char *const kAlignments[] = {"ql", "qr", "qc", "qj"};
            out.word("pard");
            if (paragraph.alignment != 0)
                out.word(kAlignments[paragraph.alignment]);
            alignment = paragraph.alignment;
        }
        for (const Run &run : paragraph.runs) {
            writeRunFormat(out, run, current, firstRun);
            firstRun = false;
            out.text(run.text, isGlyphFont(collector.fonts[run.font]));
        }
        out.word("par");
        out.raw("\r\n");
    }
    out.raw("}");
    return out.take();
}

} // namespace rtf
