#pragma once
// The glyph codes a conversion met that the map has no entry for: how often
// each one came and the first paragraph it stood in, for the messages that
// name them ("glyph code 0xE9 (3 times, first in paragraph 2)").

#include <QString>
#include <QStringList>

#include <array>

namespace unicode {

class UnmappedCodes
{
public:
    // `paragraph` counts from 1.
    void add(char16_t code, qint64 paragraph)
    {
        Seen &seen = seen_[code & 0xFF];
        if (seen.count++ == 0)
            seen.paragraph = paragraph;
        ++total_;
    }
    // Takes in what `other` met, its paragraphs counted after `paragraphOffset`.
    void merge(const UnmappedCodes &other, qint64 paragraphOffset = 0);

    qint64 total() const { return total_; }
    bool isEmpty() const { return total_ == 0; }
    // One line a code, in the order of the codes.
    QStringList describe() const;
    // The lines joined for a message or stderr, under a line giving the total.
    QString message() const;

private:
    struct Seen
    {
        qint64 count = 0;
        qint64 paragraph = 0;
    };
    std::array<Seen, 256> seen_{};
    qint64 total_ = 0;
};

} // namespace unicode
