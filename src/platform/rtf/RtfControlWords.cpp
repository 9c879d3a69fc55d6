#include "RtfControlWords.h"

#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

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
    {"page", Kind::Symbol, Action::Paragraph},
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
    {"uld", Kind::Toggle, Action::Underline},
    {"uldash", Kind::Toggle, Action::Underline},
    {"uldashd", Kind::Toggle, Action::Underline},
    {"uldashdd", Kind::Toggle, Action::Underline},
    {"uldb", Kind::Toggle, Action::Underline},
    {"ulth", Kind::Toggle, Action::Underline},
    {"ulw", Kind::Toggle, Action::Underline},
    {"ulwave", Kind::Toggle, Action::Underline},
    {"ulnone", Kind::Flag, Action::UnderlineNone},
    {"cf", Kind::Value, Action::Color},
    {"cb", Kind::Value, Action::Dropped},
    {"highlight", Kind::Value, Action::Dropped},
    {"chcbpat", Kind::Value, Action::Dropped},

    // Paragraph formatting
    {"pard", Kind::Flag, Action::ParagraphDefault},
    {"ql", Kind::Flag, Action::AlignLeft},
    {"qr", Kind::Flag, Action::AlignRight},
    {"qc", Kind::Flag, Action::AlignCenter},
    {"qj", Kind::Flag, Action::AlignJustify},
    {"qd", Kind::Flag, Action::AlignJustify},

    // Document, font table and colour table
    {"deff", Kind::Value, Action::DefaultFont},
    {"ansicpg", Kind::Value, Action::AnsiCodepage},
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
    {"upr", Kind::Destination, Action::UnicodePair},
    {"ud", Kind::Destination, Action::UnicodePart},
    // Destinations that hold no document text; \*-marked ones are skipped anyway
    {"annotation", Kind::Destination, Action::Skip},
    {"atnauthor", Kind::Destination, Action::Skip},
    {"atnid", Kind::Destination, Action::Skip},
    {"author", Kind::Destination, Action::Skip},
    {"buptim", Kind::Destination, Action::Skip},
    {"comment", Kind::Destination, Action::Skip},
    {"creatim", Kind::Destination, Action::Skip},
    {"doccomm", Kind::Destination, Action::Skip},
    {"do", Kind::Destination, Action::Skip},
    {"fldinst", Kind::Destination, Action::Skip},
    {"footer", Kind::Destination, Action::Skip},
    {"footerf", Kind::Destination, Action::Skip},
    {"footerl", Kind::Destination, Action::Skip},
    {"footerr", Kind::Destination, Action::Skip},
    {"footnote", Kind::Destination, Action::Skip},
    {"ftncn", Kind::Destination, Action::Skip},
    {"ftnsep", Kind::Destination, Action::Skip},
    {"ftnsepc", Kind::Destination, Action::Skip},
    {"aftncn", Kind::Destination, Action::Skip},
    {"aftnsep", Kind::Destination, Action::Skip},
    {"aftnsepc", Kind::Destination, Action::Skip},
    {"generator", Kind::Destination, Action::Skip},
    {"header", Kind::Destination, Action::Skip},
    {"headerf", Kind::Destination, Action::Skip},
    {"headerl", Kind::Destination, Action::Skip},
    {"headerr", Kind::Destination, Action::Skip},
    {"info", Kind::Destination, Action::Skip},
    {"keywords", Kind::Destination, Action::Skip},
    {"listtable", Kind::Destination, Action::Skip},
    {"listoverridetable", Kind::Destination, Action::Skip},
    {"nonshppict", Kind::Destination, Action::Skip},
    {"object", Kind::Destination, Action::Skip},
    {"objdata", Kind::Destination, Action::Skip},
    {"operator", Kind::Destination, Action::Skip},
    {"pict", Kind::Destination, Action::Skip},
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

const ControlWord *findControlWord(QByteArrayView name)
{
    static const auto table = [] {
        std::unordered_map<std::string_view, const ControlWord *> map;
        for (const ControlWord &word : kWords)
            map.emplace(word.name, &word);
        return map;
    }();
    const auto it = table.find(std::string_view(name.data(), size_t(name.size())));
    return it == table.end() ? nullptr : it->second;
}

} // namespace rtf
