#pragma once
// The line format that glyph maps and the normalisation table share: UTF-8
// lines "left=right", '#' starting a comment line, blank lines ignored.
// Blanks around either side, a trailing CR and a byte-order mark are
// dropped. The split is at the last '=', since only the left side may hold
// the glyph '='.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace unicode {

struct PairLine
{
    QString left;
    QString right;
    int line = 0; // 1-based
};

// Checks one side; returns the reason it cannot be read, or an empty string.
using SideCheck = std::function<QString(const QString &side)>;

// The pairs of `bytes`, or std::nullopt with *error set to
// "NAME:LINE: reason" for the first line that cannot be read.
std::optional<QList<PairLine>> readPairLines(const QByteArray &bytes, const QString &name,
                                             const SideCheck &checkLeft, const SideCheck &checkRight,
                                             QString *error);

} // namespace unicode
