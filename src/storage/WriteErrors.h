#pragma once
// Saying why a write failed. Qt names no reason for a short write, which is
// what a full disk gives when it takes part of a block: the message would
// read "Unknown error".

#include <QString>

class QFileDevice;

// Said when the disk that was written has no room left.
QString diskFullReason();
// True when the disk holding `path` (a file or a folder) has no room left.
bool diskIsFull(const QString &path);
// Why writing `file` failed: Qt's reason where it has one, else what the
// disk's free room tells. Ask before the file is removed or cut back, which
// frees the room again.
QString writeFailureReason(const QFileDevice &file);

// What a failed save of `path` says, for `reason`: the same words wherever
// a document is saved.
QString cannotSaveError(const QString &path, const QString &reason);
