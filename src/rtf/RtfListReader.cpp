/*
 * Reads the numbering a file gives its paragraphs and makes QTextList items of it. For the list
 * tables, levels gather in defining_ until \listid stores them, and overrides lead from an \ls
 * number to a list id, the chain itemOf follows for positive keys. A numbered \pn group goes
 * through beginPn, pnControl and endPn in that order and gets a negative key into pnLists_.
 * ListBuilder then finds or creates the QTextList for an item's key and level.
 */
#include "RtfListReader.h"

#include <QTextCursor>
#include <QTextList>

namespace rtf {

QTextListFormat::Style listStyleOf(int numberFormat)
{
    switch (numberFormat) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: return QTextListFormat::ListDisc;
    case 255: return QTextListFormat::ListStyleUndefined; // "no number": not a list item
    default: return QTextListFormat::ListDecimal;
    }
}

void ListReader::tableControl(ListWord word, bool hasParameter, int parameter)
{
    const int p = hasParameter ? parameter : 0;
    switch (word) {
    case ListBegin:
        defining_ = List();
        definingLevel_ = -1;
        inOverride_ = false;
        break;
    // A tenth level and those after it write over the ninth, so the index stays within the array.
    case ListLevelBegin: definingLevel_ = qMin(definingLevel_ + 1, kMaxListLevels - 1); break;
    case LevelFormat:
        if (definingLevel_ >= 0)
            defining_.levels[definingLevel_].format = p;
        break;
    case LevelStart:
        if (definingLevel_ >= 0)
            defining_.levels[definingLevel_].start = qBound(0, p, 32767);
        break;
    case ListId:
        // Outside an override the id completes a definition: the levels read so far are copied
        // under it, so they must come first. Within one it names the list that a later \ls number
        // stands for.
        if (inOverride_)
            overrideId_ = p;
        else if (lists_.size() < kMaxLists)
            lists_.insert(p, defining_);
        break;
    case OverrideBegin:
        inOverride_ = true;
        overrideId_ = 0;
        break;
    case OverrideList:
    case ParagraphList: // \lsN within an override
        if (inOverride_ && overrides_.size() < kMaxLists)
            overrides_.insert(p, overrideId_);
        break;
    default: break;
    }
}

void ListReader::beginPn() { pn_ = Pn(); }

void ListReader::pnControl(ListWord word, bool hasParameter, int parameter)
{
    const int p = hasParameter ? parameter : 0;
    switch (word) {
    case PnLevel: pn_.level = qBound(0, p - 1, kMaxListLevels - 1); break;
    case PnBullet:
        pn_.level = 0;
        pn_.format = 23;
        break;
    case PnBody: pn_.level = 0; break;
    case PnContinue: pn_.numbered = false; break;
    case PnDecimal: pn_.format = 0; break;
    case PnUpperRoman: pn_.format = 1; break;
    case PnLowerRoman: pn_.format = 2; break;
    case PnUpperLetter: pn_.format = 3; break;
    case PnLowerLetter: pn_.format = 4; break;
    case PnStart: pn_.start = qBound(0, p, 32767); break;
    default: break;
    }
}

// Paragraphs in a row with the same numbering are items of one list; a
// \pnstart of its own, another kind or a paragraph between begins another.
int ListReader::endPn(int *level)
{
    *level = pn_.level;
    if (!pn_.numbered)
        return 0;
    const bool continues = pnRunOpen_ && pn_.level == lastPn_.level && pn_.format == lastPn_.format;
    if (!continues) {
        if (pnSerial_ >= kMaxLists)
            return 0;
        pnLists_.push_back(pn_);
        ++pnSerial_;
    }
    lastPn_ = pn_;
    pnRunOpen_ = true;
    // The third run has serial 3 and key -3, from which itemOf finds entry 2 of pnLists_.
    return -pnSerial_;
}

ListItem ListReader::itemOf(int key, int level) const
{
    ListItem item;
    item.key = key;
    item.level = qBound(0, level, kMaxListLevels - 1);
    if (key < 0) {
        const Pn &pn = pnLists_[size_t(-key - 1)];
        item.style = listStyleOf(pn.format);
        item.start = pn.start;
        return item;
    }
    // A number without an override looks for id -1; when no list is found, the item stays decimal
    // and starts at 1.
    const auto list = lists_.constFind(overrides_.value(key, -1));
    if (list == lists_.constEnd())
        return item;
    const Level &l = list->levels[item.level];
    item.style = listStyleOf(l.format);
    item.start = l.start;
    return item;
}

void ListBuilder::add(QTextCursor &cursor, const ListItem &item)
{
    // A level that shows no number (outline headings, as LibreOffice
    // writes them) makes the paragraph no item of any list.
    if (item.style == QTextListFormat::ListStyleUndefined)
        return;
    // Nine numbers per key keep the levels apart: key 2 at level 3 is 21, and key -1 covers -9 to
    // -1.
    const qint64 key = qint64(item.key) * kMaxListLevels + item.level;
    QPointer<QTextList> &list = lists_[key];
    // The pointer is null for a new key and also once the list has been deleted; either way a new
    // list takes the slot, as the reference writes back into lists_.
    if (list && list->document() == cursor.document()) {
        list->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(item.style);
    format.setIndent(item.level + 1);
    format.setProperty(ListStartProperty, item.start); // kept for the writer
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    format.setStart(item.start); // older Qt numbers every list from 1
#endif
    list = cursor.createList(format);
}

} // namespace rtf
