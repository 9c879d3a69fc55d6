/*
 * Adds up and words the tallies, which sit in 256 slots indexed by code. message() puts a heading
 * over the lines describe() makes.
 */
#include "UnmappedCodes.h"

namespace unicode {

void UnmappedCodes::merge(const UnmappedCodes &other, qint64 paragraphOffset)
{
    for (int code = 0; code < 256; ++code) {
        const Seen &theirs = other.seen_[code];
        if (theirs.count == 0)
            continue;
        Seen &ours = seen_[code];
        // Must come before the counts are added, while zero still means unseen. Paragraph 2 with
        // offset 10 becomes 12; a paragraph already held stays, so merge in document order.
        if (ours.count == 0)
            ours.paragraph = theirs.paragraph + paragraphOffset;
        ours.count += theirs.count;
    }
    total_ += other.total_;
}

QStringList UnmappedCodes::describe() const
{
    QStringList lines;
    for (int code = 0; code < 256; ++code) {
        const Seen &seen = seen_[code];
        if (seen.count == 0)
            continue;
        lines << QStringLiteral("glyph code 0x%1 (%2 %3, first in paragraph %4)")
                     .arg(QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0')))
                     .arg(seen.count)
                     .arg(seen.count == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                     .arg(seen.paragraph);
    }
    return lines;
}

QString UnmappedCodes::message() const
{
    if (total_ == 0)
        return QString();
    // The total counts occurrences: one code met three times gives 3 above a single line.
    return QStringLiteral("%1 glyph code(s) have no entry in the glyph map and are kept as they are:\n%2")
        .arg(total_)
        .arg(describe().join(QLatin1Char('\n')));
}

} // namespace unicode
