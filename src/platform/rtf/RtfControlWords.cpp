/*
 * Maps the name of an RTF control word to a fixed description of what it stands for. The knowledge
 * sits in one constant table, whose rows pair a name with a kind, an action and, for some, an
 * extra value. A hash index over the rows is made on the first lookup and only read from then on,
 * so callers need no setup and no order of calls. Lookups hand out pointers to the rows
 * themselves, or null for a name that has no row. Nothing here parses text or changes a document:
 * the caller splits off the name and acts on the row it gets.
 */
#include "RtfControlWords.h"

#include "RtfNotes.h"

#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

// Names stand without the leading backslash and without the number that may follow: \fs24 is found
// under "fs". Several names may share an action, as cb, highlight and chcbpat do, and where they
// differ in detail the fourth value tells them apart: the character code for Character, the style
// for UnderlineKind, 0 to 5 for the PageSetup measures, the sort of content for Kept. So emdash
// gives 0x2014 and margl gives 2. Rows that need no such value leave it out. The order of the rows
// carries no meaning as long as no name occurs twice.
constexpr ControlWord kWords[] = {
    // Control symbols
    {"\\", Kind::Symbol, Action::Character, u'\\'},
    {"{", Kind::Symbol, Action::Character, u'{'},
    {"}", Kind::Symbol, Action::Character, u'}'},
    {"~", Kind::Symbol, Action::Character, 0x00A0},
    {"-", Kind::Symbol, Action::Character, 0x00AD},
    {"_", Kind::Symbol, Action::Character, 0x2011},
    {"\t", Kind::Symbol, Action::Character, u'\t'},
    {"\n", Kind::Symbol, Action::Paragraph},
    {"*", Kind::Flag, Action::Ignorable},
    {"'", Kind::Symbol, Action::HexByte},

    // Characters
    {"tab", Kind::Symbol, Action::Character, u'\t'},
    {"line", Kind::Symbol, Action::Character, 0x2028},
    {"lbr", Kind::Symbol, Action::Character, 0x2028},
    {"emdash", Kind::Symbol, Action::Character, 0x2014},
    {"endash", Kind::Symbol, Action::Character, 0x2013},
    {"emspace", Kind::Symbol, Action::Character, 0x2003},
    {"enspace", Kind::Symbol, Action::Character, 0x2002},
    {"qmspace", Kind::Symbol, Action::Character, 0x2005},
    {"bullet", Kind::Symbol, Action::Character, 0x2022},
    {"lquote", Kind::Symbol, Action::Character, 0x2018},
    {"rquote", Kind::Symbol, Action::Character, 0x2019},
    {"ldblquote", Kind::Symbol, Action::Character, 0x201C},
    {"rdblquote", Kind::Symbol, Action::Character, 0x201D},
    {"zwj", Kind::Symbol, Action::Character, 0x200D},
    {"zwnj", Kind::Symbol, Action::Character, 0x200C},
    {"zwbo", Kind::Symbol, Action::Character, 0x200B},
    {"ltrmark", Kind::Symbol, Action::Character, 0x200E},
    {"rtlmark", Kind::Symbol, Action::Character, 0x200F},
    {"par", Kind::Symbol, Action::Paragraph},
    {"sect", Kind::Symbol, Action::Paragraph},
    {"page", Kind::Symbol, Action::PageBreak},
    {"cell", Kind::Symbol, Action::Cell},
    {"nestcell", Kind::Symbol, Action::Cell},
    {"row", Kind::Symbol, Action::Row},
    {"u", Kind::Value, Action::Unicode},
    {"uc", Kind::Value, Action::UnicodeSkip},
    {"bin", Kind::Value, Action::Binary},

    // Character formatting
    {"plain", Kind::Flag, Action::Plain},
    {"f", Kind::Value, Action::Font},
    {"fs", Kind::Value, Action::FontSize},
    {"b", Kind::Toggle, Action::Bold},
    {"i", Kind::Toggle, Action::Italic},
    {"ul", Kind::Toggle, Action::Underline},
    {"uld", Kind::Toggle, Action::UnderlineKind, DottedUnderline},
    {"uldash", Kind::Toggle, Action::UnderlineKind, DashUnderline},
    {"uldashd", Kind::Toggle, Action::UnderlineKind, DashDotUnderline},
    {"uldashdd", Kind::Toggle, Action::UnderlineKind, DashDotDotUnderline},
    {"uldb", Kind::Toggle, Action::UnderlineKind, DoubleUnderline},
    {"ulth", Kind::Toggle, Action::UnderlineKind, ThickUnderline},
    {"ulw", Kind::Toggle, Action::UnderlineKind, WordUnderline},
    {"ulwave", Kind::Toggle, Action::UnderlineKind, WaveUnderline},
    {"ulnone", Kind::Flag, Action::UnderlineNone},
    {"cf", Kind::Value, Action::Color},
    {"cb", Kind::Value, Action::Background},
    {"highlight", Kind::Value, Action::Background},
    {"chcbpat", Kind::Value, Action::Background},
    {"strike", Kind::Toggle, Action::Strike},
    {"striked", Kind::Toggle, Action::StrikeDouble},
    {"super", Kind::Flag, Action::Superscript},
    {"sub", Kind::Flag, Action::Subscript},
    {"nosupersub", Kind::Flag, Action::NoSuperSub},
    {"up", Kind::Toggle, Action::RaiseBy},
    {"dn", Kind::Toggle, Action::LowerBy},
    {"v", Kind::Toggle, Action::Hidden},

    // Paragraph formatting
    {"pard", Kind::Flag, Action::ParagraphDefault},
    {"ql", Kind::Flag, Action::AlignLeft},
    {"qr", Kind::Flag, Action::AlignRight},
    {"qc", Kind::Flag, Action::AlignCenter},
    {"qj", Kind::Flag, Action::AlignJustify},
    {"qd", Kind::Flag, Action::AlignJustify},
    {"li", Kind::Value, Action::LeftIndent},
    {"ri", Kind::Value, Action::RightIndent},
    {"fi", Kind::Value, Action::FirstIndent},
    {"sb", Kind::Value, Action::SpaceBefore},
    {"sa", Kind::Value, Action::SpaceAfter},
    {"sl", Kind::Value, Action::LineSpacing},
    {"slmult", Kind::Value, Action::LineMultiple},
    {"tx", Kind::Value, Action::TabStop},
    {"tqr", Kind::Flag, Action::TabKind, RightTab},
    {"tqc", Kind::Flag, Action::TabKind, CenterTab},
    {"tqdec", Kind::Flag, Action::TabKind, DecimalTab},
    {"pagebb", Kind::Toggle, Action::PageBreakBefore},

    // Pictures
    {"pngblip", Kind::Flag, Action::PictureKind, PngPicture},
    {"jpegblip", Kind::Flag, Action::PictureKind, JpegPicture},
    {"emfblip", Kind::Flag, Action::PictureKind, OtherPicture},
    {"wmetafile", Kind::Flag, Action::PictureKind, OtherPicture},
    {"macpict", Kind::Flag, Action::PictureKind, OtherPicture},
    {"pmmetafile", Kind::Flag, Action::PictureKind, OtherPicture},
    {"dibitmap", Kind::Flag, Action::PictureKind, OtherPicture},
    {"wbitmap", Kind::Flag, Action::PictureKind, OtherPicture},
    {"picw", Kind::Value, Action::PictureWidth},
    {"pich", Kind::Value, Action::PictureHeight},
    {"picwgoal", Kind::Value, Action::PictureGoalWidth},
    {"pichgoal", Kind::Value, Action::PictureGoalHeight},
    {"picscalex", Kind::Value, Action::PictureScaleX},
    {"picscaley", Kind::Value, Action::PictureScaleY},

    // Document, font table and colour table
    {"deff", Kind::Value, Action::DefaultFont},
    {"ansicpg", Kind::Value, Action::AnsiCodepage},
    {"paperw", Kind::Value, Action::PageSetup, 0},
    {"paperh", Kind::Value, Action::PageSetup, 1},
    {"margl", Kind::Value, Action::PageSetup, 2},
    {"margr", Kind::Value, Action::PageSetup, 3},
    {"margt", Kind::Value, Action::PageSetup, 4},
    {"margb", Kind::Value, Action::PageSetup, 5},
    {"mac", Kind::Flag, Action::MacCharset},
    {"pc", Kind::Flag, Action::PcCharset},
    {"pca", Kind::Flag, Action::PcaCharset},
    {"fcharset", Kind::Value, Action::FontCharset},
    {"cpg", Kind::Value, Action::FontCodepage},
    {"red", Kind::Value, Action::Red},
    {"green", Kind::Value, Action::Green},
    {"blue", Kind::Value, Action::Blue},

    // Destinations
    {"fonttbl", Kind::Destination, Action::FontTable},
    {"colortbl", Kind::Destination, Action::ColorTable},
    {"fldrslt", Kind::Destination, Action::Text},
    {"listtext", Kind::Destination, Action::Text},
    {"pntext", Kind::Destination, Action::Text},
    // An embedded object shows the picture of its result; a shape's picture
    // is read, its older alternative skipped.
    {"object", Kind::Destination, Action::PicturesOnly},
    {"result", Kind::Destination, Action::PicturesOnly},
    {"shppict", Kind::Destination, Action::Text},
    {"pict", Kind::Destination, Action::Picture},
    {"upr", Kind::Destination, Action::UnicodePair},
    // Notes, annotations, bookmarks, headers and footers are kept whole
    {"bkmkstart", Kind::Destination, Action::Kept, BookmarkStart},
    {"bkmkend", Kind::Destination, Action::Kept, BookmarkEnd},
    {"chftn", Kind::Flag, Action::NoteNumber},
    {"ud", Kind::Destination, Action::UnicodePart},
    // Destinations that hold no document text; \*-marked ones are skipped anyway
    {"annotation", Kind::Destination, Action::Kept, Annotation},
    {"atnauthor", Kind::Destination, Action::Kept, AnnotationAuthor},
    {"atnid", Kind::Destination, Action::Kept, AnnotationId},
    {"author", Kind::Destination, Action::Skip},
    {"buptim", Kind::Destination, Action::Skip},
    {"comment", Kind::Destination, Action::Skip},
    {"creatim", Kind::Destination, Action::Skip},
    {"doccomm", Kind::Destination, Action::Skip},
    {"do", Kind::Destination, Action::Skip},
    {"fldinst", Kind::Destination, Action::Skip},
    {"footer", Kind::Destination, Action::Kept, Footer},
    {"footerf", Kind::Destination, Action::Kept, FooterFirst},
    {"footerl", Kind::Destination, Action::Kept, FooterLeft},
    {"footerr", Kind::Destination, Action::Kept, FooterRight},
    {"footnote", Kind::Destination, Action::Kept, Footnote},
    {"ftncn", Kind::Destination, Action::Skip},
    {"ftnsep", Kind::Destination, Action::Skip},
    {"ftnsepc", Kind::Destination, Action::Skip},
    {"aftncn", Kind::Destination, Action::Skip},
    {"aftnsep", Kind::Destination, Action::Skip},
    {"aftnsepc", Kind::Destination, Action::Skip},
    {"generator", Kind::Destination, Action::Skip},
    {"header", Kind::Destination, Action::Kept, Header},
    {"headerf", Kind::Destination, Action::Kept, HeaderFirst},
    {"headerl", Kind::Destination, Action::Kept, HeaderLeft},
    {"headerr", Kind::Destination, Action::Kept, HeaderRight},
    {"info", Kind::Destination, Action::Skip},
    {"keywords", Kind::Destination, Action::Skip},
    {"listtable", Kind::Destination, Action::Skip},
    {"listoverridetable", Kind::Destination, Action::Skip},
    {"nonshppict", Kind::Destination, Action::Skip},
    {"objdata", Kind::Destination, Action::Skip},
    {"operator", Kind::Destination, Action::Skip},
    {"pn", Kind::Destination, Action::Skip},
    {"printim", Kind::Destination, Action::Skip},
    {"private", Kind::Destination, Action::Skip},
    {"revtbl", Kind::Destination, Action::Skip},
    {"revtim", Kind::Destination, Action::Skip},
    {"rsidtbl", Kind::Destination, Action::Skip},
    {"shp", Kind::Destination, Action::Skip},
    {"shpinst", Kind::Destination, Action::Skip},
    {"shprslt", Kind::Destination, Action::Skip},
    {"stylesheet", Kind::Destination, Action::Skip},
    {"subject", Kind::Destination, Action::Skip},
    {"tc", Kind::Destination, Action::Skip},
    {"template", Kind::Destination, Action::Skip},
    {"title", Kind::Destination, Action::Skip},
    {"txe", Kind::Destination, Action::Skip},
    {"xe", Kind::Destination, Action::Skip},
};

} // namespace

// Finds the row for a name by exact comparison, byte for byte. Case counts, so "B" does not find
// the row of "b", and a beginning is not enough: "uldas" finds nothing although "uldash" is there.
// A name passed with its number still attached, such as "fs24", finds nothing either, so the
// number has to be cut off first. Null is the ordinary answer for a word outside the table and
// must be checked for before the row is read.
const ControlWord *findControlWord(QByteArrayView name)
{
    // The index is built once, by the first call; C++ makes any other thread arriving meanwhile
    // wait until it is complete. Being const, it can then be read from several threads without a
    // lock. Its keys are views, not copies, of the names in kWords, which works because that array
    // lives as long as the program does.
    static const auto table = [] {
        std::unordered_map<std::string_view, const ControlWord *> map;
        // The reference matters: the address of each row is stored, and a loop by value would
        // store the address of a copy that is gone after its turn. emplace leaves an existing key
        // alone, so if a name were entered twice the earlier row would win and the later one would
        // be without effect, with no error to show it.
        for (const ControlWord &word : kWords)
            map.emplace(word.name, &word);
        return map;
    }();
    // The view is made from pointer and length, since the bytes of a QByteArrayView need not end
    // in a null and may be followed by the rest of the text they were cut from. No string is
    // allocated for the lookup. An empty name gives an empty view, which matches no row.
    const auto it = table.find(std::string_view(name.data(), size_t(name.size())));
    // The result points into kWords, so it stays valid for the whole run, may be kept by the
    // caller and must not be deleted. The same name gives the same address each time.
    return it == table.end() ? nullptr : it->second;
}

} // namespace rtf
