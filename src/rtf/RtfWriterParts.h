#pragma once
// What the RTF writer is made of: the output buffer, the font and colour
// tables, and the run and paragraph formats as they are written. Shared by
// the writer of a document and the one that copies a file's text straight
// through (RtfRewrite.h), so both write the same bytes.

#include "RtfControlWords.h"
#include "RtfFormats.h"
#include "RtfNotes.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <QTextFormat>
#include <QTextOption>

#include <functional>
#include <utility>
#include <vector>

namespace rtf::writing {

// The glyph font draws bytes, so it is written with the symbol charset:
// readers then keep each byte as it is instead of mapping it through a code page.
inline const QLatin1String kGlyphFont("Ombrita");

inline bool isGlyphFont(const QString &family) { return family.compare(kGlyphFont, Qt::CaseInsensitive) == 0; }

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

// Resolves the character formats the range uses, in document order, and the
// fonts and colours they need. Formats are resolved once per format index, so
// the document's text is read for the output only, never held a second time.
class Formats
{
public:
    // `formatAt` gives the character format of a format index; text that
    // names no font, size or style takes `defaultFont`'s.
    Formats(const QFont &defaultFont, std::function<QTextCharFormat(int)> formatAt)
        : defaultFont_(defaultFont), formatAt_(std::move(formatAt))
    {
    }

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
    QFont defaultFont_;
    std::function<QTextCharFormat(int)> formatAt_;
    QHash<int, RunFormat> byIndex_;
};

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

void writeFontTable(Output &out, const QStringList &fonts);
void writeColorTable(Output &out, const std::vector<QColor> &colors);
// The words that change `current` into `run`; `first`: the first run, which
// states its font and size whatever they are.
void writeRunFormat(Output &out, const RunFormat &run, RunFormat &current, bool first);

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
    int style = 0; // \sN

    bool operator==(const ParagraphFormat &o) const
    {
        return style == o.style && alignment == o.alignment && leftIndent == o.leftIndent && rightIndent == o.rightIndent
            && firstIndent == o.firstIndent && spaceBefore == o.spaceBefore && spaceAfter == o.spaceAfter
            && lineSpacing == o.lineSpacing && lineMultiple == o.lineMultiple
            && pageBreakBefore == o.pageBreakBefore && tabs == o.tabs;
    }
};

ParagraphFormat paragraphFormat(const QTextBlockFormat &block);
void writeParagraphFormat(Output &out, const ParagraphFormat &p);

} // namespace rtf::writing
