#pragma once
#include <QStringList>

// True when the arguments ask for the headless converter or its help.
bool isConvertInvocation(const QStringList &arguments);
// Runs `tulivo --convert-to txt|rtf|pdf|odt [--outdir DIR] FILE...` or `--help`.
// Needs a QApplication (any platform, offscreen included). Returns the exit
// status: 0 when every file was converted, 1 when some file failed (each
// failure is one line on stderr), 2 for wrong usage.
int runConvertCommand(const QStringList &arguments);
// The converter's lines of the usage, each starting "       tulivo".
QString conversionUsageLines();
// What --help says of converting.
QString conversionHelpText();
