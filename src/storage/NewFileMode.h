#pragma once
// A file the program creates is readable as the user's umask says, as a
// file a shell or any editor creates is: 0666 without the umask's bits.
// QTemporaryFile creates files for the owner alone, which is right for a
// scratch file but wrong for one that takes a document's place.

#include <QString>

// Gives `path` the mode of a newly created file; false when it cannot.
bool giveNewFileMode(const QString &path);
