#pragma once
// Opening a document for reading without ever waiting: only a regular file
// of a size a document can have is opened.

#include <QString>

class QFile;

// The largest file read as a document, 256 MiB. A document takes about
// three and a half times its file's size in memory (182 MB for 50 MB), and
// its text positions must stay within the 2^31 characters of Qt's text
// document; beyond this a load would take minutes and gigabytes.
constexpr qint64 kMaxDocumentFileBytes = qint64(256) << 20;

// Opens `file` (its file name set) for reading when it names a regular file
// no larger than `maxBytes`. A pipe, a device or a socket is refused without
// blocking: it is opened non-blocking and looked at through that very
// handle, so nothing can be swapped in between. Returns the reason it was
// not opened, or an empty string.
QString openRegularFileForReading(QFile &file, qint64 maxBytes = kMaxDocumentFileBytes);
