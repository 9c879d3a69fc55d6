#pragma once
// The font table and colour table of an RTF document, as the reader fills
// them from \fonttbl and \colortbl and looks them up for the text.

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <climits>
#include <vector>

namespace rtf {

class ByteDecoder;

// Entries beyond this are ignored, so a table cannot grow without bound.
constexpr int kMaxTableEntries = 65536;

class FontTable
{
public:
    explicit FontTable(ByteDecoder &decoder) : decoder_(decoder) {}

    // While reading the table: \fN starts an entry, \fcharsetN and \cpgN
    // describe it, its text up to ';' is its name.
    void beginFont(int number);
    void setCharset(int charset);
    void setCodepage(int codepage);
    void addNameBytes(QByteArrayView bytes);
    void addNameChar(char16_t ch);
    void endFont(); // at the end of the entry's group or of the table

    void setDocumentCodepage(int codepage) { documentCodepage_ = codepage; }
    int documentCodepage() const { return documentCodepage_; }
    void setDefaultFont(int number)
    {
        defaultFont_ = number;
        forgetShown();
    }
    int defaultFont() const { return defaultFont_; }
    // Text whose font is neither in the table nor the default one shows in
    // the reader's base font, whose bytes are glyph codes or not.
    void setBaseIsGlyphFont(bool glyphs) { baseIsGlyphFont_ = glyphs; }

    // Font `number` as the text shows it: the table's entry, else the
    // default font's (\deff), else the base font. Its name, empty for the
    // base font; and how the bytes of its text are decoded (kBytesAsGlyphs
    // for the glyph font and symbol fonts). -1 means the default font.
    // Both follow the same entry, so bytes shown in the glyph font are glyph
    // codes, and characters read back from a saved file come out the same.
    QString family(int number) const;
    int codepageOf(int number) const;
    // Whether that font is the glyph font itself (symbol fonts are not).
    bool isGlyphFont(int number) const;

private:
    struct Font
    {
        QString name;
        QByteArray pendingName; // bytes of the name not yet decoded
        int charset = -1;
        int codepage = 0; // from \cpg; 0: none
        bool nameDone = false;
        bool glyphName = false; // the finished name is the glyph font's, known once per font
    };
    bool hasGlyphName(const Font &font) const;
    // The last font looked up, as text asks for the same one run after run;
    // forgotten whenever the table changes.
    void forgetShown() { shownNumber_ = kNoneShown; }
    static constexpr int kNoneShown = INT_MIN;
    mutable int shownNumber_ = kNoneShown;
    mutable const Font *shownFont_ = nullptr;
    Font *defining();
    const Font *shown(int number) const;
    void decodePendingName(Font &font);

    ByteDecoder &decoder_;
    QHash<int, Font> fonts_;
    int defining_ = -1;
    int defaultFont_ = -1;
    int documentCodepage_ = 1252;
    bool baseIsGlyphFont_ = false;
};

class ColorTable
{
public:
    void setRed(int value) { set(red_, value); }
    void setGreen(int value) { set(green_, value); }
    void setBlue(int value) { set(blue_, value); }
    // Text of the table: each ';' ends an entry, automatic when it gave no component.
    void addBytes(QByteArrayView bytes);
    // The colour of entry `index`; invalid for automatic and unknown entries.
    QColor at(int index) const;

private:
    void set(int &component, int value);

    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool given_ = false;
};

} // namespace rtf
