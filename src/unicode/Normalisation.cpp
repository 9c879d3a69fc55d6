#include "Normalisation.h"

#include "MalayalamText.h"
#include "PairLines.h"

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

struct Table
{
    QList<NormalisationRule> rules;
    QList<int> byLast[0x80]; // rules by the last typed character (Malayalam block), longest first
    QList<int> byLastOther;  // rules whose typed side ends outside the block (ZWJ)
    int longestTyped = 1;

    const QList<int> &endingWith(char16_t c) const
    {
        static const QList<int> none;
        if (isMalayalam(c))
            return byLast[c - 0x0D00];
        return c == zwj || c == zwnj ? byLastOther : none;
    }
};

const Table &table()
{
    static const Table loaded = [] {
        Table t;
        QFile file(QStringLiteral(":/unicode/normalisation.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return t;
        const auto lines = readPairLines(file.readAll(), file.fileName(), checkSide, checkSide, nullptr);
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
        }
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

Normaliser::Normaliser() : holdBack_(table().longestTyped - 1) {}

void Normaliser::rewriteTail()
{
    const Table &t = table();
    // A rewrite can complete another rule's typed side, so look again; each
    // rewrite shortens the text or changes its last character, which the
    // table's rules never undo in a cycle.
    for (int guard = 0; guard < 8 && !held_.isEmpty(); ++guard) {
        bool rewritten = false;
        for (const int index : t.endingWith(held_.back().unicode())) {
            const NormalisationRule &rule = t.rules.at(index);
            if (held_.endsWith(rule.typed)) {
                const qsizetype start = held_.size() - rule.typed.size();
                const qint64 from = heldFrom_.at(start);
                held_.chop(rule.typed.size());
                heldFrom_.resize(start);
                held_ += rule.written;
                heldFrom_.insert(heldFrom_.size(), rule.written.size(), from);
                rewritten = true;
                break;
            }
        }
        if (!rewritten)
            return;
    }
}

void Normaliser::release(qsizetype count, QString &out, QList<qint64> *positions)
{
    out.append(QStringView(held_).left(count));
    if (positions)
        positions->append(QList<qint64>(heldFrom_.begin(), heldFrom_.begin() + count));
    held_.remove(0, count);
    heldFrom_.remove(0, count);
}

void Normaliser::push(char16_t c, QString &out, qint64 from, QList<qint64> *positions)
{
    held_.append(QChar(c));
    heldFrom_.append(from);
    rewriteTail();
    if (held_.size() > holdBack_)
        release(held_.size() - holdBack_, out, positions);
}

void Normaliser::finish(QString &out, QList<qint64> *positions)
{
    release(held_.size(), out, positions);
}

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
