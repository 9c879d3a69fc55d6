#pragma once
// Runs the program: the headless converter when asked for, else the desktop
// program starting with the splash window.
int runTulivo(int argc, char *argv[]);

#include <QStringList>

// The files named on the command line (arguments after the program's name),
// made absolute against the current folder, so a running program can open
// them whatever its own folder. Options ("-x", "--x") are passed over; after
// "--" every argument is a file. The value of --glyph-map is no file.
QStringList startupFilePaths(const QStringList &arguments);

// The glyph map named by --glyph-map FILE (or --glyph-map=FILE) before "--",
// made absolute; empty when none is given.
QString startupGlyphMap(const QStringList &arguments);
