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
    UnderlineKind, // ControlWord::character: the UnderlineKind
    Color,
    Background,   // \highlightN, \chcbpatN, \cbN
    Strike,
    StrikeDouble,
    Superscript,
    Subscript,
    NoSuperSub,
    RaiseBy,      // \upN
    LowerBy,      // \dnN
    Hidden,
    // Paragraph formatting
    ParagraphDefault,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabStop,
    TabKind,     // ControlWord::character: the TabKind of the next \tx
    PageBreakBefore,
    PageBreak,
    // Document and tables
    DefaultFont,
    AnsiCodepage,
    MacCharset,
    PcCharset,
    PcaCharset,
    PageSetup,   // ControlWord::character: the PageValue
    Landscape,   // \landscape: the paper lies on its side
    FontCharset,
    FontCodepage,
    Red,
    Green,
    Blue,
    // Pictures
    PictureKind, // ControlWord::character: the PictureKind
    PictureWidth,
    PictureHeight,
    PictureGoalWidth,
    PictureGoalHeight,
    PictureScaleX,
    PictureScaleY,
    // Destinations
    FontTable,
    ColorTable,
    Picture,      // \pict
    Skip,         // a destination without document text
    Text,         // a destination whose text is document text (\fldrslt, \listtext)
    PicturesOnly, // a destination of which only the pictures are read (\object, \result)
    UnicodePair,  // \upr: the ANSI part is dropped, its \ud part read
    UnicodePart,  // \ud
    Kept,         // a destination kept whole; ControlWord::character: its KeptKind (RtfNotes.h)
    NoteNumber,   // \chftn
    // Tables and lists
    Table,           // ControlWord::character: the TableWord
    TableProperties, // \nesttableprops: the row properties of a nested table
    List,            // ControlWord::character: the ListWord
    ListTable,       // \listtable, \listoverridetable
    ListNumbering,   // \pn: a paragraph's older numbering
    ListText,        // \listtext (0), \pntext (1): the number as text
};

// Underlines as RTF names them; the ones Qt draws otherwise are kept by name.
enum UnderlineKind : char16_t {
    NoUnderline, SingleUnderline, DoubleUnderline, DottedUnderline, DashUnderline, DashDotUnderline,
    DashDotDotUnderline, WaveUnderline, WordUnderline, ThickUnderline,
};

enum TabKind : char16_t { LeftTab, RightTab, CenterTab, DecimalTab };

enum PictureKind : char16_t { OtherPicture, PngPicture, JpegPicture };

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
