#pragma once
// The control words and symbols the reader knows, each with its kind and the
// action it takes. Everything not listed here is ignored.

#include <QByteArrayView>

namespace rtf {

enum class Kind {
    Flag,        // acts by its presence; a parameter is meaningless
    Toggle,      // on without parameter or with a nonzero one, off with 0
    Value,       // needs its parameter
    Symbol,      // stands for a character
    Destination, // starts a group of its own kind of content
};

enum class Action {
    // Characters and breaks
    Character,   // Symbol: emits ControlWord::character
    Paragraph,
    Cell,
    Row,
    Unicode,     // \uN
    UnicodeSkip, // \ucN
    Binary,      // \binN
    HexByte,     // \' when damaged
    Ignorable,   // \*
    Dropped,     // read and dropped: properties the box does not have
    // Character formatting
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Color,
    // Paragraph formatting
    ParagraphDefault,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    // Document and tables
    DefaultFont,
    AnsiCodepage,
    MacCharset,
    PcCharset,
    PcaCharset,
    FontCharset,
    FontCodepage,
    Red,
    Green,
    Blue,
    // Destinations
    FontTable,
    ColorTable,
    Skip,         // a destination without document text
    Text,         // a destination whose text is document text (\fldrslt, \listtext)
    UnicodePair,  // \upr: the ANSI part is dropped, its \ud part read
    UnicodePart,  // \ud
};

struct ControlWord
{
    const char *name;
    Kind kind;
    Action action;
    char16_t character = 0;
};

// The entry for a control word's letters, or for a control symbol's one
// character; nullptr when unknown.
const ControlWord *findControlWord(QByteArrayView name);

} // namespace rtf
