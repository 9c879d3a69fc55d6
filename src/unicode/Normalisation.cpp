#include "Normalisation.h"

#include "MalayalamText.h"
#include "PairLines.h"
#include "Resources.h"

#include <QFile>

#include <algorithm>

namespace unicode {

namespace {

QString checkSide(const QString &side)
{
    for (const QChar c : side)
        if (!isMapUnicode(c.unicode()))
            return QStringLiteral("U+%1 is no Unicode Malayalam").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return QString();
}

// The rules with their indexes. A typed side A B C puts the rule under C in byLast and marks A and
// B as inside, which is what tells the buffer to wait after them.
struct Table
{
    QList<NormalisationRule> rules;
    QList<int> byLast[0x80]; // rules by the last typed character (Malayalam block), longest first
    QList<int> byLastOther;  // rules whose typed side ends outside the block (ZWJ)
    bool inside[0x80] = {};  // Malayalam characters a typed side holds before its last
    bool insideOther = false; // ZWJ or ZWNJ does
    bool straight[0x80] = {}; // neither inside nor last in any typed side
    int longestTyped = 1;

    const QList<int> &endingWith(char16_t c) const
    {
        static const QList<int> none;
        if (isMalayalam(c))
            return byLast[c - 0x0D00];
        return c == zwj || c == zwnj ? byLastOther : none;
    }
    // Whether `c` can be followed by the rest of a typed side.
    bool mayGoOn(char16_t c) const
    {
        if (isMalayalam(c))
            return inside[c - 0x0D00];
        return (c == zwj || c == zwnj) && insideOther;
    }
};

const Table &table()
{
    static const Table loaded = [] {
        Table t;
        ensureResources(); // the table ships inside the program
        QFile file(QStringLiteral(":/unicode/normalisation.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        const auto lines = readPairLines(file.readAll(), file.fileName(), checkSide, checkSide, static_cast<QString *>(nullptr));
        if (!lines)
            return t;
        for (const PairLine &line : *lines) {
            const int index = int(t.rules.size());
            t.rules.append({line.left, line.right});
            const char16_t last = line.left.back().unicode();
            if (isMalayalam(last))
                t.byLast[last - 0x0D00].append(index);
            else
                t.byLastOther.append(index);
            t.longestTyped = std::max(t.longestTyped, int(line.left.size()));
            for (qsizetype i = 0; i + 1 < line.left.size(); ++i) {
                const char16_t c = line.left.at(i).unicode();
                if (isMalayalam(c))
                    t.inside[c - 0x0D00] = true;
                else
                    t.insideOther = true;
            }
        }
        for (int c = 0; c < 0x80; ++c)
            t.straight[c] = !t.inside[c] && t.byLast[c].isEmpty();
        auto longer = [&t](int a, int b) { return t.rules.at(a).typed.size() > t.rules.at(b).typed.size(); };
        for (QList<int> &list : t.byLast)
            std::stable_sort(list.begin(), list.end(), longer);
        std::stable_sort(t.byLastOther.begin(), t.byLastOther.end(), longer);
        return t;
    }();
    return loaded;
}

} // namespace

const QList<NormalisationRule> &normalisationRules() { return table().rules; }

// A typed side of n characters can have at most n - 1 of them waiting, so holding more would be
// useless. The cap at half the capacity leaves room for new characters and for written text.
Normaliser::Normaliser()
    : holdBack_(std::min(table().longestTyped - 1, capacity / 2)), straight_(table().straight)
{
}

void Normaliser::rewriteTail()
{
    const Table &t = table();
    // A rewrite can complete another rule's typed side, so look again; each
    // rewrite shortens the text or changes its last character, which the
    // table's rules never undo in a cycle.
    for (int guard = 0; guard < 8 && count_ > 0; ++guard) {
        bool rewritten = false;
        // Only rules ending in the last held character can have become complete, as the earlier
        // ones were checked when they arrived.
        for (const int index : t.endingWith(held_[count_ - 1])) {
            const NormalisationRule &rule = t.rules.at(index);
            const int typed = int(rule.typed.size());
            if (typed > count_ || QStringView(held_ + count_ - typed, typed) != rule.typed)
                continue;
            const int written = int(rule.written.size());
            // A result that would overflow the buffer is passed over and the next rule is tried.
            if (count_ - typed + written > capacity)
                continue;
            const int start = count_ - typed;
            // The written characters all take the position of the first typed one: A and B from 4
            // and 5, rewritten as C, give C the position 4.
            const qint64 from = heldFrom_[start];
            for (int i = 0; i < written; ++i) {
                held_[start + i] = rule.written.at(i).unicode();
                heldFrom_[start + i] = from;
            }
            count_ = start + written;
            rewritten = true;
            break;
        }
        if (!rewritten)
            return;
    }
}

// Writes out the oldest characters and moves the others to the front. One position is added per
// character, which keeps both lists the same length for callers that pair them.
void Normaliser::release(int count, QString &out, QList<qint64> *positions)
{
    if (count <= 0)
        return;
    out.append(QStringView(held_, count));
    if (positions)
        positions->append(QList<qint64>(heldFrom_, heldFrom_ + count));
    count_ -= count;
    std::copy(held_ + count, held_ + count + count_, held_);
    std::copy(heldFrom_ + count, heldFrom_ + count + count_, heldFrom_);
}

void Normaliser::pushHeld(char16_t c, QString &out, qint64 from, QList<qint64> *positions)
{
    const Table &t = table();
    // A full buffer gives up its oldest character, so there is always room for the new one.
    if (count_ == capacity)
        release(1, out, positions);
    held_[count_] = c;
    heldFrom_[count_] = from;
    ++count_;
    if (!t.endingWith(c).isEmpty())
        rewriteTail();
    // What no later character can make part of a rule goes out now.
    int keep = 0;
    // Counts back from the end and stops at a character that no typed side continues after, since
    // no rule can reach across it. With X A B held, where A and B can go on and X cannot, A and B
    // stay and X is released.
    while (keep < count_ && keep < holdBack_ && t.mayGoOn(held_[count_ - 1 - keep]))
        ++keep;
    release(count_ - keep, out, positions);
}

void Normaliser::finish(QString &out, QList<qint64> *positions)
{
    // Rules were applied as the characters came in, so what is left is already in its final form.
    release(count_, out, positions);
}

// Normalises a complete text with a normaliser of its own. Map entries get their normalised side
// from here, under the same rules as converted text, so the two can be compared.
QString normalise(QStringView text)
{
    QString out;
    out.reserve(text.size());
    Normaliser normaliser;
    normaliser.push(text, out);
    normaliser.finish(out);
    return out;
}

} // namespace unicode
