#pragma once
// The options the program knows, in one table: what the start refuses when
// it is not there, what --help lists, and so what the manual page (made from
// --help) describes. A new option is one more row.

#include <QString>
#include <QStringList>

struct CommandLineOption
{
    const char *name;  // "--outdir"
    int values;        // how many arguments follow it (also "--name=value" when 1)
    const char *value; // their names in the help ("DIR"), or nullptr
    const char *help;  // one line for --help
};

// The program's own options, in the order --help lists them.
const QList<CommandLineOption> &commandLineOptions();

// The first argument before "--" that starts with "-" and is none of the
// program's options nor one of Qt's own (-style, -platform, ...); empty
// when there is none.
QString unknownOption(const QStringList &arguments);
// Whether `name` (a flag, such as "--version") comes before "--".
bool hasOption(const QStringList &arguments, const char *name);

// The usage lines: "Usage: tulivo ...", then "  or:  tulivo ..." for each
// other form.
QString usageLines();
// The same for the given forms, one a line ("tulivo --convert-to ...").
QString usageOf(const QString &forms);
// The whole of --help: usage, what the program does, every option, the
// conversion and the thumbnail.
QString helpText();
// What --version prints: the name and the version.
QString versionText();
// The line and the usage printed for an option nobody knows; status 2.
int refuseUnknownOption(const QString &option);
