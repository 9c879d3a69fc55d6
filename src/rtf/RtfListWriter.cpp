/*
 * Writes a document's QTextLists as RTF tables, with the words that tie paragraphs to them. The
 * constructor looks whether there is a list format at all; without one the other methods give
 * nothing. note numbers the lists in the order their paragraphs are given, and must have seen them
 * before header and the paragraph methods run, as a list it has not met has number 0 and gets no
 * words.
 */
#include "RtfListWriter.h"

#include "RtfListReader.h"

#include <QTextDocument>
#include <QTextList>

namespace rtf {

namespace {

QByteArray word(const char *name, int value) { return '\\' + QByteArray(name) + QByteArray::number(value); }

// RTF's \levelnfc of a list style.
int numberFormatOf(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return 0;
    case QTextListFormat::ListUpperRoman: return 1;
    case QTextListFormat::ListLowerRoman: return 2;
    case QTextListFormat::ListUpperAlpha: return 3;
    case QTextListFormat::ListLowerAlpha: return 4;
    // Circles, squares and any style not named above are written as bullets, like discs.
    default: return 23;
    }
}

// Indent 1 is level 0, the reverse of the indent ListBuilder sets.
int levelOf(const QTextList &list) { return qBound(0, list.format().indent() - 1, kMaxListLevels - 1); }

} // namespace

ListWriter::ListWriter(const QTextDocument &document)
{
    for (const QTextFormat &format : document.allFormats()) {
        if (format.isListFormat()) {
            enabled_ = true;
            break;
        }
    }
}

void ListWriter::note(const QTextBlock &block)
{
    if (!enabled_)
        return;
    const QTextList *list = block.textList();
    if (!list || numbers_.contains(list) || lists_.size() >= size_t(kMaxLists))
        return;
    lists_.push_back(list);
    // The size after the push is the number, so numbers start at 1 and 0 is left to mean no list;
    // header writes the same number as index + 1.
    numbers_.insert(list, int(lists_.size()));
}

QByteArray ListWriter::header() const
{
    if (lists_.empty())
        return QByteArray();
    QByteArray out = "{\\*\\listtable\r\n";
    for (size_t i = 0; i < lists_.size(); ++i) {
        const QTextListFormat format = lists_[i]->format();
        const int nfc = numberFormatOf(format.style());
        const int start = format.hasProperty(ListStartProperty) ? format.intProperty(ListStartProperty) : 1;
        const int id = int(i) + 1;
        out += "{\\list" + word("listtemplateid", id) + "\\listsimple0";
        // Every level numbers alike, so the item's level is the list's own.
        for (int level = 0; level < kMaxListLevels; ++level) {
            out += "{\\listlevel" + word("levelnfc", nfc) + word("levelnfcn", nfc) + "\\leveljc0"
                + word("levelstartat", start) + "\\levelfollow0";
            // The first byte of \leveltext is its length: one bullet, or two for a placeholder and
            // a period. The placeholder is the level itself, so level 3 gives \'02\'03. and
            // \levelnumbers says it stands at position 1.
            if (nfc == 23)
                out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
            else
                out += "{\\leveltext\\'02\\'" + QByteArray::number(level, 16).rightJustified(2, '0')
                    + ".;}{\\levelnumbers\\'01;}";
            // Each level is indented by another 720 twips, 2160 at level 2, and the number hangs
            // 360 to the left of the text.
            out += "\\fi-360" + word("li", 720 * (level + 1)) + "}";
        }
        out += word("listid", id) + "}\r\n";
    }
    out += "}{\\*\\listoverridetable\r\n";
    for (size_t i = 0; i < lists_.size(); ++i) {
        const int id = int(i) + 1;
        out += "{\\listoverride" + word("listid", id) + "\\listoverridecount0" + word("ls", id) + "}\r\n";
    }
    return out + "}\r\n";
}

int ListWriter::numberOf(const QTextBlock &block) const
{
    if (!enabled_)
        return 0;
    return numbers_.value(block.textList(), 0);
}

QByteArray ListWriter::paragraphWords(const QTextBlock &block) const
{
    const int number = numberOf(block);
    if (number == 0)
        return QByteArray();
    // The space ends the control word; without it a paragraph that begins with a digit would
    // change the level.
    return word("ls", number) + word("ilvl", levelOf(*block.textList())) + ' ';
}

QByteArray ListWriter::numberText(const QTextBlock &block) const
{
    const QTextList *list = block.textList();
    if (!list || numberOf(block) == 0)
        return QByteArray();
    QByteArray number;
    if (numberFormatOf(list->format().style()) == 23) {
        number = "\\u8226\\'95";
    } else {
        const QTextListFormat format = list->format();
        const int start = format.hasProperty(ListStartProperty) ? format.intProperty(ListStartProperty) : 1;
        // The item's number from the list's first, as other readers show it.
        const int n = list->itemNumber(block) + start;
        // itemNumber counts from 0, so the third item of a list that starts at 5 has n = 2 + 5 =
        // 7.
        switch (format.style()) {
        case QTextListFormat::ListDecimal: number = QByteArray::number(n); break;
        default: number = list->itemText(block).toLatin1(); break;
        }
        // Qt's item text normally ends in the list's suffix, a period by default, which must not
        // be doubled.
        if (!number.endsWith('.'))
            number += '.';
    }
    return "{\\listtext\\pard\\plain " + number + "\\tab}";
}

} // namespace rtf
