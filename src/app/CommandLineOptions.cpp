/*
 * Two tables, the program's options and Qt's, say how many values each option takes, and the scans
 * over the arguments step by that number so that a value is not mistaken for an option. The same
 * program table is printed row by row in the help, so accepting an option and documenting it go
 * together. Usage and help text are built as strings, with the conversion and thumbnail parts
 * fetched from their own commands; only the refusal of an unknown option prints here, to stderr.
 */
#include "CommandLineOptions.h"

#include "ConvertCommand.h"
#include "ThumbnailCommand.h"

#include <cstdio>

#ifndef TULIVO_VERSION
// Must be a string literal, since versionText joins it to its neighbours at compile time; a build
// that defines the macro itself overrides this one.
#define TULIVO_VERSION "3.0"
#endif

namespace {

// The number steers the scans while the value names are only printed, so the two must be kept in
// step by hand: 3 goes with "INPUT OUTPUT SIZE".
const QList<CommandLineOption> programOptions = {
    {"--new-document", 0, nullptr, "open a new document window too (in the running Tulivo, if there is one)"},
    {"--convert-to", 1, "FORMAT", "convert each FILE to FORMAT without opening a window (see Conversion)"},
    {"--outdir", 1, "DIR", "write the converted files into DIR instead of beside each FILE"},
    {"--unicode", 0, nullptr, "write the glyph-font text as Unicode Malayalam"},
    {"--unicode-font", 1, "NAME", "the font of that Unicode text in rtf and pdf (default: Manjari)"},
    {"--from-unicode", 0, nullptr, "read Unicode Malayalam text or RTF and write glyph codes"},
    {"--glyph-map", 1, "FILE", "the glyph map to convert with (default: the user's glyphs.map)"},
    {"--check-spelling", 0, nullptr, "print each misspelt Malayalam word of each FILE (see Spelling)"},
    {"--thumbnail", 3, "INPUT OUTPUT SIZE", "write a PNG preview of INPUT's first page (see Thumbnails)"},
    {"--help", 0, nullptr, "show this help and end"},
    {"--version", 0, nullptr, "show the name and version and end"},
};

struct QtOption
{
    // A Qt option without a row here is refused as unknown, and one with the wrong takesValue
    // makes the scan misjudge the argument after it.
    const char *name; // without its dash; Qt takes "-name" and "--name"
    bool takesValue;
};

// What QGuiApplication and QApplication take off the command line themselves.
const QtOption qtOptions[] = {
    {"platform", true},    {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},        {"qwindowtitle", true},  {"title", true},
    {"qwindowicon", true}, {"icon", true},                {"display", true},       {"name", true},
    {"style", true},       {"stylesheet", true},          {"session", true},       {"qmljsdebugger", true},
    {"reverse", false},    {"widgetcount", false},        {"nograb", false},       {"dograb", false},
    {"sync", false},       {"testability", false},
};

// How many of the following arguments `argument` takes as its values; -1
// when it is no option the program or Qt knows.
int valuesTaken(const QString &argument)
{
    for (const CommandLineOption &option : programOptions) {
        const QLatin1String name(option.name);
        if (argument == name)
            return option.values;
        // "--outdir=DIR" carries its value along, so nothing after it is skipped. An option with
        // three values has no such form: "--thumbnail=x" ends as -1.
        if (option.values == 1 && argument.startsWith(name + QLatin1Char('=')))
            return 0;
    }
    // Only Qt's names are compared without dashes. "-style" and "--style" both become "style", but
    // "-outdir" matches no row, as the program's own names need both dashes.
    const QString bare = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    for (const QtOption &option : qtOptions) {
        const QLatin1String name(option.name);
        if (bare == name)
            return option.takesValue ? 1 : 0;
        if (option.takesValue && bare.startsWith(name + QLatin1Char('=')))
            return 0;
    }
    return -1;
}

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed at once, so the text does not wait in the stdio buffer.
    std::fflush(stream);
}

} // namespace

const QList<CommandLineOption> &commandLineOptions() { return programOptions; }

QString unknownOption(const QStringList &arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break; // what follows are files, whatever they look like
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const int values = valuesTaken(argument);
        if (values < 0)
            return argument;
        // Steps over the values: in "--outdir -x a.rtf" the "-x" is a directory name and is not
        // reported. If the values are missing at the end, the index passes the size and the loop
        // just ends, so a missing value is not noticed here.
        i += values;
    }
    return QString();
}

bool hasOption(const QStringList &arguments, const char *name)
{
    for (int i = 0; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        if (arguments.at(i) == QLatin1String(name))
            return true;
        // An argument found in neither table gives -1; added as it is, that would cancel the ++i
        // and the loop would stay on the same argument forever.
        i += qMax(0, valuesTaken(arguments.at(i))); // an option's value is never an option
    }
    return false;
}

QString usageLines()
{
    // Each part has to end in a newline, because usageOf tells the forms apart by line.
    return usageOf(QStringLiteral("tulivo [--new-document] [FILE...]\n") + conversionUsageLines()
                   + QStringLiteral("tulivo --check-spelling [--glyph-map FILE] FILE...\n"
                                    "tulivo --thumbnail INPUT OUTPUT SIZE\n"
                                    "tulivo --help | --version\n"));
}

QString usageOf(const QString &forms)
{
    // The GNU form, which help2man reads as the synopsis.
    QString lines;
    // Both prefixes are seven characters wide, so the forms line up. Trimming drops the indent
    // that conversionUsageLines puts before its form.
    for (const QString &form : forms.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines += (lines.isEmpty() ? QStringLiteral("Usage: ") : QStringLiteral("  or:  ")) + form.trimmed()
            + QLatin1Char('\n');
    return lines;
}

// Prose under a heading, indented, as help2man keeps it under the heading.
static QString indented(const QString &text)
{
    QString out;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            out += QStringLiteral("  ") + line;
        out += QLatin1Char('\n');
    }
    // Text ending in a newline splits into a last empty piece, which got a newline too; dropping
    // one restores the ending. "a\n\nb\n" becomes "  a\n\n  b\n", and empty text stays empty.
    return out.chopped(1);
}

QString helpText()
{
    QString text = usageLines();
    text += QStringLiteral(
        "Tulivo is a word processor for Malayalam written in the 8-bit glyph font\n"
        "Ombrita. It opens each FILE (a .TLO document, RTF or plain text) in a\n"
        "window of its own; when Tulivo is already running, that copy opens them.\n"
        "\n"
        "Options:\n");
    for (const CommandLineOption &option : programOptions) {
        QString left = QStringLiteral("  ") + QLatin1String(option.name);
        if (option.value)
            left += QLatin1Char(' ') + QLatin1String(option.value);
        // The descriptions start at column 28. "  --outdir DIR" has 14 characters and is padded; "
        // --thumbnail INPUT OUTPUT SIZE" has 31, so its description moves to the next line behind
        // 28 blanks. A left side of exactly 28 moves too, as no blank would separate it from the
        // description.
        if (left.size() < 28)
            left = left.leftJustified(28);
        else
            left += QStringLiteral("\n") + QString(28, QLatin1Char(' '));
        text += left + QLatin1String(option.help) + QLatin1Char('\n');
    }
    text += QStringLiteral("  --                        end of the options: every later argument is a FILE\n"
                           "Qt's own options (-style NAME, -platform NAME, -reverse, ...) are taken too;\n"
                           "any other argument that starts with \"-\" is refused.\n"
                           "\n"
                           "Conversion:\n");
    text += indented(conversionHelpText());
    text += QStringLiteral("\nSpelling:\n");
    text += indented(QStringLiteral(
        "--check-spelling checks the glyph-font text of each FILE, converted through\n"
        "the glyph map, against the system's Malayalam hunspell dictionary (ml_IN,\n"
        "package hunspell-ml) and the user's own words, and prints one line per\n"
        "misspelt word: FILE:PARAGRAPH:COLUMN: WORD (from 1, the column in glyph\n"
        "codes, the word in Unicode). It exits 0 when nothing is misspelt, 1 when\n"
        "something is and 2 on an error.\n"));
    text += QStringLiteral("\nThumbnails:\n");
    text += indented(thumbnailHelpText());
    text += QStringLiteral("\nExit status:\n"
                           "  0  done\n"
                           "  1  a file could not be converted or previewed\n"
                           "  2  wrong usage, or an unknown option\n");
    return text;
}

QString versionText() { return QStringLiteral("Tulivo " TULIVO_VERSION "\n"); }

int refuseUnknownOption(const QString &option)
{
    // Goes to stderr, so a script reading stdout gets none of it. The returned 2 is the status the
    // help lists for an unknown option; ending the program with it is left to the caller.
    printTo(stderr, QStringLiteral("tulivo: unknown option \"%1\"\n").arg(option));
    printTo(stderr, usageLines());
    return 2;
}
