#pragma once
// The line format that glyph maps and the normalisation table share: UTF-8
// lines "left=right", '#' starting a comment line, blank lines ignored.
// Blanks around either side, a trailing CR and a byte-order mark are
// dropped. The split is at the last '=', since only the left side may hold
// the glyph '='. On the left, "\#" stands for '#', so that a line may
// begin with the glyph '#' without being a comment.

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

// A line that cannot be read: "NAME:LINE: reason".
struct PairLineError
{
    int line = 0;
    QString text;
};

// The pairs of `bytes` that can be read; every line that cannot is added to
// *errors.
QList<PairLine> readPairLines(const QByteArray &bytes, const QString &name, const SideCheck &checkLeft,
                              const SideCheck &checkRight, QList<PairLineError> *errors);
// The pairs, or std::nullopt with *error listing every line that cannot be
// read, one a line.
std::optional<QList<PairLine>> readPairLines(const QByteArray &bytes, const QString &name,
                                             const SideCheck &checkLeft, const SideCheck &checkRight,
                                             QString *error);
// The errors in line order, one a line.
QString joinPairLineErrors(QList<PairLineError> errors);

} // namespace unicode
