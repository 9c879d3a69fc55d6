#pragma once
// Reading a whole file into memory with the checks a document's open makes
// (RegularFileOpen.h, LoadMemory.h): only a regular file, never waited on,
// no larger than the limit, and only when the memory can take what reading
// it needs. Running out of memory on the way is a reason, never an abort.

#include "RegularFileOpen.h"

#include <QByteArray>
#include <QString>

// Reads all of `path` into `bytes`. Returns why it could not, or an empty
// string. A file that grows while it is read is refused too.
QString readWholeFile(const QString &path, QByteArray *bytes, qint64 maxBytes = kMaxDocumentFileBytes);
