/*
 * Turns Qt character and paragraph formats into RTF control words, and text into escaped RTF
 * bytes. While Formats resolves a format index to a RunFormat, it adds the fonts and colours it
 * meets to two lists, and the positions there become the numbers written in the runs. The tables
 * are therefore complete only once every format in use has been resolved. writeRunFormat emits the
 * differences from the run before, whereas writeParagraphFormat starts from a reset each time.
 * Both write through Output, whose delimit_ flag carries over from a control word to the text that
 * follows it.
 */
#include "RtfWriterParts.h"

#include "Alignment.h"
#include "RtfControlWords.h"
#include "RtfNotes.h"

#include <QTextCharFormat>

#include <charconv>

namespace rtf::writing {

namespace {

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
        // Double, word and thick underlines have no Qt style of their own, so they travel in a
        // property. A missing or other value reads as a single underline.
        const int kind = format.intProperty(UnderlineKindProperty);
        return kind == DoubleUnderline || kind == WordUnderline || kind == ThickUnderline ? char16_t(kind)
                                                                                         : char16_t(SingleUnderline);
    }
    }
}

// The windows-1252 byte of a character above 255, or 0 when it has none.
// Readers that ignore \uN show this byte in its place.
char cp1252Byte(char16_t c)
{
    static const char16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // Also keeps a zero character from matching the zeros that mark unassigned bytes in the table.
    if (c <= 0xFF)
        return 0;
    // The position in the table gives the byte: U+201C is entry 19, so 0x80 + 19 = 0x93.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c)
            return char(0x80 + i);
    }
    return 0;
}

} // namespace

// The reference points into the hash, so a later call that inserts another format may invalidate
// it. Copy the RunFormat to keep it longer.
const RunFormat &Formats::of(int formatIndex)
{
    auto it = byIndex_.find(formatIndex);
    if (it == byIndex_.end())
        it = byIndex_.insert(formatIndex, resolve(formatAt_(formatIndex)));
    return *it;
}

RunFormat Formats::resolve(const QTextCharFormat &format)
{
    const QFont &base = defaultFont_;
    // The family list wins over the older single-family property, and only its first name is used.
    // An absent property yields an empty string and falls through to the next source.
    QString family = format.property(QTextFormat::FontFamilies).toStringList().value(0);
    if (family.isEmpty())
        family = format.property(QTextFormat::FontFamily).toString();
    if (family.isEmpty())
        family = base.family();
    double points = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                   : base.pointSizeF();
    // A QFont sized in pixels reports -1 points, which ends up here as 12 points.
    if (points <= 0)
        points = 12;

    RunFormat run;
    run.font = fontIndex(family);
    run.glyphFont = isGlyphFont(family);
    // RTF counts font sizes in half points, so 10.5 points becomes 21. The lower bound keeps a
    // tiny size from rounding to 0.
    run.halfPoints = qBound(1, qRound(points * 2), 3276);
    // Weights below Bold, such as DemiBold, are written as not bold.
    run.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::Bold
                                                           : base.weight() >= QFont::Bold;
    run.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : base.italic();
    // Either property counts as an explicit choice, so a format that says "no underline" overrides
    // an underlined default font.
    if (format.hasProperty(QTextFormat::TextUnderlineStyle) || format.hasProperty(QTextFormat::FontUnderline))
        run.underline = underlineKind(format);
    else
        run.underline = base.underline() ? SingleUnderline : NoUnderline;
    if (format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : base.strikeOut())
        run.strike = format.boolProperty(DoubleStrike) ? 2 : 1;
    const QTextCharFormat::VerticalAlignment vertical = format.verticalAlignment();
    run.vertical = vertical == QTextCharFormat::AlignSuperScript ? 1 : vertical == QTextCharFormat::AlignSubScript ? 2 : 0;
    // Without a brush the index stays 0, the automatic colour, and nothing is added to the table.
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
        // run.kept must be set first, as it is passed on here. The fonts and colours of the group
        // join the same tables as those of the runs.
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
    // The comparison is case-sensitive, so names that differ only in case get separate entries.
    int index = fonts.indexOf(family);
    if (index < 0) {
        index = int(fonts.size());
        fonts.append(family);
    }
    return index;
}

int Formats::colorIndex(const QColor &color)
{
    // rgb() drops the alpha, so a translucent colour shares the entry of its opaque form. Results
    // start at 1 because 0 means automatic or none.
    const QRgb rgb = color.rgb();
    for (size_t i = 0; i < colors.size(); ++i) {
        if (colors[i].rgb() == rgb)
            return int(i) + 1;
    }
    colors.push_back(QColor::fromRgb(rgb));
    return int(colors.size());
}

void Output::text(QStringView text, bool glyphFont)
{
    // Written straight into the buffer, made large enough for the longest
    // form of every character: "\u-32768\'hh".
    constexpr qsizetype kMaxBytesPerChar = 12;
    static const char digits[] = "0123456789abcdef";
    const qsizetype used = bytes_.size();
    const qsizetype needed = used + text.size() * kMaxBytesPerChar;
    // Growing to at least twice the capacity keeps many short runs from reallocating the buffer
    // each time.
    if (needed > bytes_.capacity())
        bytes_.reserve(qMax(needed, 2 * bytes_.capacity()));
    bytes_.resize(needed);
    // Taken only after the resize, which may move the buffer and would leave an earlier pointer
    // dangling.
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
            // The space ends the control word and is swallowed by the reader. Without it, "\b"
            // followed by "old" would read as the word "\bold".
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
            // Codes from 0x8000 up wrap to negative numbers: 0xF020 is 61472 and is written as
            // -4064.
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
            // The fallback has already ended the number, so a space here would show up as text.
            delimit_ = false;
        }
    }
    // Cuts off the part of the worst-case space that was not used.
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
        // Going through text() escapes special characters in the name and adds the space that
        // separates it from \fcharset.
        out.text(normalFontName(fonts[i]), false);
        out.raw(";}");
    }
    out.raw("}\r\n");
}

void writeColorTable(Output &out, const std::vector<QColor> &colors)
{
    if (colors.empty())
        return;
    // The lone semicolon is entry 0, the automatic colour, which makes the first listed colour
    // number 1, as colorIndex() counts.
    out.raw("{\\colortbl ;");
    for (const QColor &color : colors) {
        out.word("red", color.red());
        out.word("green", color.green());
        out.word("blue", color.blue());
        out.raw(";");
    }
    out.raw("}\r\n");
}

// Only font and size are forced for the first run. The other properties are still compared with
// `current`, which must hold what the reader assumes at that point.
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
        // Indexed by the underline value, so the order must match the underline constants.
        static const char *const kUnderlines[] = {"ulnone", "ul",     "uldb",   "uld",  "uldash",
                                                  "uldashd", "uldashdd", "ulwave", "ulw", "ulth"};
        out.word(kUnderlines[run.underline]);
    }
    if (run.strike != current.strike) {
        // Double strike has its own off switch: going from double to single writes \striked0 and
        // then \strike.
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

int twips(double pixels) { return qRound(pixels * kTwipsPerPixel); }

ParagraphFormat paragraphFormat(const QTextBlockFormat &block)
{
    ParagraphFormat p;
    p.alignment = alignmentCode(block.alignment());
    p.style = block.intProperty(ParagraphStyleProperty);
    p.leftIndent = twips(block.leftMargin());
    p.rightIndent = twips(block.rightMargin());
    p.firstIndent = twips(block.textIndent());
    p.spaceBefore = twips(block.topMargin());
    p.spaceAfter = twips(block.bottomMargin());
    switch (block.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        if (qRound(block.lineHeight()) != 100) {
            // 240 stands for single spacing, so 150 percent gives 360. A height that rounds to 100
            // percent leaves 0 and writes no spacing at all.
            p.lineSpacing = qRound(block.lineHeight() * 240 / 100);
            p.lineMultiple = true;
        }
        break;
    case QTextBlockFormat::MinimumHeight: p.lineSpacing = twips(block.lineHeight()); break;
    // The sign carries the meaning in RTF: a positive \sl is a minimum height, a negative one an
    // exact height.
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
    // \pard resets the paragraph to defaults, which is why zero values can be left out below.
    out.word("pard");
    if (p.style != 0)
        out.word("s", p.style);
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
        // The alignment word must come before the \tx it applies to. A left tab has none.
        out.word("tx", twips(tab.position));
    }
}

} // namespace rtf::writing
