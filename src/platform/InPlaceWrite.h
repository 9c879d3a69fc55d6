#pragma once
// Writing over an existing file where no new file can be made beside it (a
// folder that refuses new entries, while the file itself may be written).

#include <QString>

#include <functional>

class QIODevice;

// Writes what `write` produces over the file at `path`, which must exist,
// and cuts the file to that length. The old bytes are kept in memory until
// the new ones are all written and put back when writing fails, so a failed
// write leaves the file as it was. Returns the error, or an empty string.
QString writeInPlace(const QString &path, const std::function<bool(QIODevice &)> &write);
