/*
 * Cuts a byte buffer into lines, splits each into a left and a right side and passes both to the
 * caller's checks, left first. The first failure ends the read, so the caller gets all pairs in
 * file order or none. Repeated left sides are kept as separate pairs.
 */
#include "PairLines.h"

#include <QStringDecoder>

namespace unicode {

std::optional<QList<PairLine>> readPairLines(const QByteArray &bytes, const QString &name,
                                             const SideCheck &checkLeft, const SideCheck &checkRight,
                                             QString *error)
{
    auto fail = [&](int line, const QString &reason) -> std::optional<QList<PairLine>> {
        if (error)
            *error = QStringLiteral("%1:%2: %3").arg(name).arg(line).arg(reason);
        return std::nullopt;
    };
    QList<PairLine> pairs;
    int lineNumber = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        // A last line without a newline still counts.
        if (end < 0)
            end = bytes.size();
        ++lineNumber;
        QByteArray raw = bytes.mid(start, end - start);
        start = end + 1;
        if (lineNumber == 1 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        // A fresh decoder for each line ties a decoding error to its own line. Cutting at the
        // newline byte beforehand cannot split a character, since that byte never occurs inside a
        // longer UTF-8 sequence.
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString text = decoder.decode(raw);
        if (decoder.hasError())
            return fail(lineNumber, QStringLiteral("the line is not UTF-8 text"));
        text = text.trimmed();
        if (text.isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        // For "==x" the last '=' is at 1, giving left "=" and right "x".
        const qsizetype equals = text.lastIndexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(lineNumber, QStringLiteral("no \"=\" between the two sides"));
        PairLine pair;
        pair.left = text.left(equals).trimmed();
        pair.right = text.mid(equals + 1).trimmed();
        pair.line = lineNumber;
        if (pair.left.isEmpty())
            return fail(lineNumber, QStringLiteral("nothing before the \"=\""));
        if (pair.right.isEmpty())
            return fail(lineNumber, QStringLiteral("nothing after the \"=\""));
        if (const QString reason = checkLeft(pair.left); !reason.isEmpty())
            return fail(lineNumber, reason);
        if (const QString reason = checkRight(pair.right); !reason.isEmpty())
            return fail(lineNumber, reason);
        pairs.append(pair);
    }
    return pairs;
}

} // namespace unicode
