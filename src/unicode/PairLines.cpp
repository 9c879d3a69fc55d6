/*
 * Splits a byte buffer into lines and each line into a checked pair. The first readPairLines does
 * the parsing and carries on past a bad line; the second calls it and gives up all the pairs if
 * even one line failed. Each error keeps its line number beside its text, so that
 * joinPairLineErrors can sort by number.
 */
#include "PairLines.h"

#include <QStringDecoder>

#include <algorithm>

namespace unicode {

QList<PairLine> readPairLines(const QByteArray &bytes, const QString &name, const SideCheck &checkLeft,
                              const SideCheck &checkRight, QList<PairLineError> *errors)
{
    QList<PairLine> pairs;
    int lineNumber = 0;
    // Reads lineNumber by reference, so the count must be raised before a line can fail. With null
    // `errors` a bad line is dropped silently.
    auto fail = [&](const QString &reason) {
        if (errors)
            errors->append({lineNumber, QStringLiteral("%1:%2: %3").arg(name).arg(lineNumber).arg(reason)});
    };
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        ++lineNumber;
        QByteArray raw = bytes.mid(start, end - start);
        // Without a final newline this becomes size + 1, which ends the loop.
        start = end + 1;
        if (lineNumber == 1 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        // A new decoder for each line keeps a broken sequence from spoiling the lines after it.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(raw);
        if (decoder.hasError()) {
            fail(QStringLiteral("the line is not UTF-8 text"));
            continue;
        }
        text = text.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // "a=b=c" gives "a=b" and "c".
        const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
        if (equals < 0) {
            fail(QStringLiteral("no \"=\" between the two sides"));
            continue;
        }
        PairLine pair;
        pair.left = text.left(equals).trimmed();
        // Done after the comment test: "\#=x" passes it, then its left side becomes "#".
        pair.left.replace(QLatin1String("\\#"), QLatin1String("#"));
        pair.right = text.mid(equals + 1).trimmed();
        pair.line = lineNumber;
        if (pair.left.isEmpty()) {
            fail(QStringLiteral("nothing before the \"=\""));
            continue;
        }
        if (pair.right.isEmpty()) {
            fail(QStringLiteral("nothing after the \"=\""));
            continue;
        }
        // The checks get trimmed, unescaped text; a refused left side skips the right, so a line
        // gives one error at most.
        if (const QString reason = checkLeft(pair.left); !reason.isEmpty()) {
            fail(reason);
            continue;
        }
        if (const QString reason = checkRight(pair.right); !reason.isEmpty()) {
            fail(reason);
            continue;
        }
        pairs.append(pair);
    }
    return pairs;
}

std::optional<QList<PairLine>> readPairLines(const QByteArray &bytes, const QString &name,
                                             const SideCheck &checkLeft, const SideCheck &checkRight,
                                             QString *error)
{
    QList<PairLineError> errors;
    QList<PairLine> pairs = readPairLines(bytes, name, checkLeft, checkRight, &errors);
    if (!errors.isEmpty()) {
        if (error)
            *error = joinPairLineErrors(errors);
        return std::nullopt;
    }
    return pairs;
}

QString joinPairLineErrors(QList<PairLineError> errors)
{
    // Stable, so errors with the same line number keep their given order.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const PairLineError &a, const PairLineError &b) { return a.line < b.line; });
    QStringList lines;
    for (const PairLineError &error : errors)
        lines << error.text;
    return lines.join(QLatin1Char('\n'));
}

} // namespace unicode
