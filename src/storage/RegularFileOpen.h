#pragma once
// Opening a document for reading without ever waiting: only a regular file
// of a size a document can have is opened.

#include <QString>

class QFile;

// The largest file read as a document, 256 MiB. A document takes four to
// eight times its file's size in memory (182 to 363 MB for 50 MB), and a
// load of 190 MB took a minute and 1.7 GB; beyond this a load would take
// minutes and many gigabytes, and Qt's text document counts in 31 bits.
constexpr qint64 kMaxDocumentFileBytes = qint64(256) << 20;

// Opens `file` (its file name set) for reading when it names a regular file
// no larger than `maxBytes`. A pipe, a device or a socket is refused without
// blocking: it is opened non-blocking and looked at through that very
// handle, so nothing can be swapped in between. Returns the reason it was
// not opened, or an empty string.
QString openRegularFileForReading(QFile &file, qint64 maxBytes = kMaxDocumentFileBytes);
