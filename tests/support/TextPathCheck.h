#pragma once
// The text of a document read by the reader's document path, and the same
// read by its text path, each character with whether it is drawn in the
// glyph font, so the two paths can be compared.

#include "RtfTextSink.h"

#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>

// `text` as the plain text has it (one '\n' per line end, no object
// characters); `fonts` holds for each of its characters 'g' when it is in the
// glyph font, 'o' in another font and '|' for a line end.
struct GlyphText
{
    QString text;
    QString fonts;
    bool stoppedAtTable = false; // the text path gives no table's text
    bool operator==(const GlyphText &o) const { return text == o.text && fonts == o.fonts; }
};

inline bool isGlyphFamily(const QTextCharFormat &format)
{
    return format.fontFamilies().toStringList().value(0).compare(QLatin1String("Ombrita"), Qt::CaseInsensitive) == 0;
}

// A document's text as the text written out takes it from the document:
// paragraph and line separators are line ends, object characters (hidden
// text, pictures) are left out.
inline GlyphText glyphTextOf(const QTextDocument &document)
{
    GlyphText out;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            out.text += QLatin1Char('\n');
            out.fonts += QLatin1Char('|');
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QChar font = isGlyphFamily(fragment.charFormat()) ? QLatin1Char('g') : QLatin1Char('o');
            for (const QChar ch : fragment.text()) {
                if (ch == QChar::ObjectReplacementCharacter)
                    continue;
                const bool lineEnd = ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
                out.text += lineEnd ? QChar(QLatin1Char('\n')) : ch;
                out.fonts += lineEnd ? QChar(QLatin1Char('|')) : font;
            }
        }
    }
    return out;
}

class GlyphTextSink : public rtf::TextSink
{
public:
    void text(QStringView text, bool glyphFont) override
    {
        collected.text += text;
        collected.fonts += QString(text.size(), glyphFont ? QLatin1Char('g') : QLatin1Char('o'));
    }
    void paragraphEnd() override
    {
        collected.text += QLatin1Char('\n');
        collected.fonts += QLatin1Char('|');
    }
    GlyphText collected;
};

// The text path's text of `data`, streamed through `window`. At a table it
// stops, and the text is that of a document (`--convert-to txt` turns to it).
inline GlyphText textPathOf(const QByteArray &data, const rtf::StreamWindow &window = rtf::StreamWindow(),
                            rtf::ReadMode mode = rtf::ReadMode::Auto)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    GlyphTextSink sink;
    try {
        rtf::readText(buffer, sink, true, mode, window);
    } catch (const rtf::TableInText &) {
        sink.collected.stoppedAtTable = true;
    }
    return sink.collected;
}
