#include "CounterLocation.h"
#include "CheckedFileRead.h"
#include "SaveFileCommit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#ifndef TULIVO_SEED_FROM_BIN
#define TULIVO_SEED_FROM_BIN "../share/tulivo"
#endif

namespace {
// Copies the seed whole or not at all, so a broken copy never reads as a count.
bool copySeed(const QString &seed, const QString &target)
{
    QByteArray bytes;
    if (!readWholeFile(seed, &bytes).isEmpty())
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return commitWhole(out);
}

QString firstExisting(const QStringList &files)
{
    for (const QString &file : files)
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return file;
    return QString();
}
} // namespace

bool folderAcceptsFiles(const QString &dir) { return QFileInfo(dir).isDir() && QFileInfo(dir).isWritable(); }

CounterPlaces defaultCounterPlaces()
{
    CounterPlaces places;
    places.programDir = QCoreApplication::applicationDirPath();
    places.userDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Where the install put it beside the program first, then the system's data folders.
    places.seedFiles << QDir::cleanPath(places.programDir + QStringLiteral("/" TULIVO_SEED_FROM_BIN "/")
                                        + usageCounterFileName());
    places.seedFiles << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                  QStringLiteral("tulivo/") + usageCounterFileName());
    places.canWrite = folderAcceptsFiles;
    return places;
}

QString usageCounterFilePath(const CounterPlaces &places)
{
    const QString besideProgram = places.programDir + QLatin1Char('/') + usageCounterFileName();
    const QString seed = firstExisting(places.seedFiles);
    // A writable program folder keeps its own file. The one exception is an
    // installed program run by a user who may write there (root): with no
    // file beside it and a seed installed, it counts in the user's file too,
    // rather than failing at every start.
    const bool ownFile = places.canWrite && places.canWrite(places.programDir);
    if (ownFile && (QFileInfo(besideProgram).exists() || seed.isEmpty()))
        return besideProgram;

    if (places.userDataDir.isEmpty())
        return besideProgram;
    const QString userFile = places.userDataDir + QLatin1Char('/') + usageCounterFileName();
    if (QFileInfo(userFile).exists() || seed.isEmpty())
        return userFile;
    if (QDir().mkpath(places.userDataDir))
        copySeed(seed, userFile);
    return userFile;
}

QString usageCounterFilePath() { return usageCounterFilePath(defaultCounterPlaces()); }
