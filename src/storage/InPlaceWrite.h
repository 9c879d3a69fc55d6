#pragma once
// Writing over an existing file where no new file can be made beside it (a
// folder that refuses new entries, while the file itself may be written).

#include <QString>

#include <functional>

class QIODevice;

// Writes what `write` produces over the file at `path`, which must exist,
// and cuts the file to that length. The old bytes are kept in memory and in
// a journal on disk (InPlaceJournal.h) until the new ones are all written
// and synced: a failed write puts them back at once, a write cut off by a
// crash is undone at the next start. Returns the error, or an empty string.
QString writeInPlace(const QString &path, const std::function<bool(QIODevice &)> &write);
