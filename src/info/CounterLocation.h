#pragma once
// Where the usage counter file lives.
//
// A copy of the program in a folder it may write (the build folder, a
// portable copy) keeps "021rtlv.olx" beside the executable. Installed
// system-wide, that folder is read-only for users, so each user gets a file
// of their own in the user's data folder, seeded on the first start from the
// never-run file installed in share/tulivo/. With no seed there the returned
// path names no file, and the counter step fails as for any missing file.

#include <QString>
#include <QStringList>
#include <functional>

struct CounterPlaces
{
    QString programDir;   // the executable's folder
    QString userDataDir;  // the user's data folder for this program
    QStringList seedFiles; // never-run files to copy from, first found wins
    std::function<bool(const QString &dir)> canWrite; // can files be made in dir?
};

// Whether files can be made in `dir`: the system's own answer for this
// process, so a read-only mount or an immutable folder says no even to root.
bool folderAcceptsFiles(const QString &dir);

// The places of this program and user.
CounterPlaces defaultCounterPlaces();

// The counter file for the given places; seeds the user's file when it is
// used and missing.
QString usageCounterFilePath(const CounterPlaces &places);
QString usageCounterFilePath();

inline QString usageCounterFileName() { return QStringLiteral("021rtlv.olx"); }
