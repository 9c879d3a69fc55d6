#pragma once
// Puts a QSaveFile in place only when every byte reached the disk.

#include <QSaveFile>

// Qt's commit() lets a failing write of the bytes still in the buffer pass,
// so a small file on a full disk would be cut short and reported written.
// Flushing first catches that; on failure the old file stays as it was. The
// uncommitted new file is left for the caller to cancel (or for QSaveFile to
// remove), so the caller can still see the full disk when naming the error.
inline bool commitWhole(QSaveFile &file)
{
    if (!file.flush())
        return false;
    return file.commit();
}
