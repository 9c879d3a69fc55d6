#pragma once
// Numbered and bulleted paragraphs as the RTF reader meets them: the list
// table (\listtable, \listoverridetable) that \lsN and \ilvlN refer to, and
// the older paragraph numbering of \pn groups; and, on the applier's side,
// the QTextList each item joins.

#include <QHash>
#include <QPointer>
#include <QTextListFormat>

#include <vector>

class QTextCursor;
class QTextList;

namespace rtf {

constexpr int kMaxListLevels = 9;
constexpr int kMaxLists = 32767;

// The control words of lists; ControlWord::character of Action::List.
enum ListWord : char16_t {
    ListBegin, ListId, ListLevelBegin, LevelFormat, LevelStart, OverrideBegin, OverrideList,
    ParagraphList, ParagraphLevel, PnLevel, PnBullet, PnBody, PnContinue, PnDecimal, PnUpperLetter,
    PnLowerLetter, PnUpperRoman, PnLowerRoman, PnStart,
};

// A list's first number (int), as the file gives it.
constexpr int ListStartProperty = QTextFormat::UserProperty + 0x7300;

// One paragraph's list: which list it is an item of, at which level, and
// how that level numbers.
struct ListItem
{
    int key = 0; // > 0: \lsN; < 0: a run of \pn paragraphs
    int level = 0;
    QTextListFormat::Style style = QTextListFormat::ListDecimal;
    int start = 1;
};

class ListReader
{
public:
    // Inside \listtable and \listoverridetable.
    void tableControl(ListWord word, bool hasParameter, int parameter);
    bool tableGiven() const { return tableGiven_; }
    void setTableGiven() { tableGiven_ = true; }

    // A \pn group: its words, then the list key of its paragraph (0: none)
    // and the level.
    void beginPn();
    void pnControl(ListWord word, bool hasParameter, int parameter);
    int endPn(int *level);
    // A paragraph that is no item ends a run of \pn items.
    void paragraphWithoutList() { pnRunOpen_ = false; }

    ListItem itemOf(int key, int level) const;

private:
    struct Level
    {
        int format = 0; // \levelnfc
        int start = 1;
    };
    struct List
    {
        Level levels[kMaxListLevels];
    };
    struct Pn
    {
        int level = 0; // 0-based
        int format = 0;
        int start = 1;
        bool numbered = true;
        bool operator==(const Pn &o) const
        {
            return level == o.level && format == o.format && start == o.start && numbered == o.numbered;
        }
    };

    QHash<int, List> lists_;     // by \listid
    QHash<int, int> overrides_;  // \ls number to \listid
    List defining_;
    int definingId_ = 0;
    int definingLevel_ = -1;
    int overrideId_ = 0;
    bool inOverride_ = false;
    bool tableGiven_ = false;

    Pn pn_;
    Pn lastPn_;
    bool pnRunOpen_ = false;
    int pnSerial_ = 0;
    std::vector<Pn> pnLists_; // by serial - 1
};

// The style of RTF's number format \levelnfcN (0 decimal, 1 and 2 upper and
// lower Roman, 3 and 4 upper and lower letters, 23 bullet, 255 none, which is
// ListStyleUndefined).
QTextListFormat::Style listStyleOf(int numberFormat);

class ListBuilder
{
public:
    // The paragraph at the cursor becomes an item of the item's list.
    void add(QTextCursor &cursor, const ListItem &item);

private:
    QHash<qint64, QPointer<QTextList>> lists_;
};

} // namespace rtf
