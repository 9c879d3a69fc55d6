#pragma once
// Writes a document's lists as RTF lists: a \listtable and a
// \listoverridetable in the header with one list per QTextList, \lsN\ilvlN
// on its items, and the item's number as {\listtext ...} for readers that
// do not number lists themselves.

#include <QByteArray>
#include <QHash>
#include <QTextBlock>

#include <vector>

class QTextDocument;
class QTextList;

namespace rtf {

class ListWriter
{
public:
    explicit ListWriter(const QTextDocument &document);

    // While the formats are gathered: the lists the paragraphs are items of.
    void note(const QTextBlock &block);
    QByteArray header() const;
    // The \ls number of `block`'s list, 0 for none.
    int numberOf(const QTextBlock &block) const;
    QByteArray paragraphWords(const QTextBlock &block) const;
    QByteArray numberText(const QTextBlock &block) const;

private:
    bool enabled_ = false;
    QHash<const QTextList *, int> numbers_;
    std::vector<const QTextList *> lists_;
};

} // namespace rtf
