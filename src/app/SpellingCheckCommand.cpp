/*
 * Checks the spelling of files from the command line: it parses the arguments, finds a glyph map
 * and a Malayalam dictionary, then reads each file into a text box and prints its misspelt words
 * to standard output. Problems go to standard error. A failure in the preparations ends the run
 * before any file is read, while a file that cannot be read is reported and the rest are still
 * checked. The exit status is 0 when nothing was misspelt, 1 when something was, and 2 when
 * anything failed.
 */
#include "SpellingCheckCommand.h"

#include "BlockSpelling.h"
#include "DictionaryLocation.h"
#include "GlyphMapLocation.h"
#include "PersonalWords.h"
#include "Resources.h"
#include "RichTextBox.h"
#include "SpellChecker.h"

#include <QDir>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>

namespace {

const char usageText[] = "Usage: tulivo --check-spelling [--glyph-map FILE] FILE...\n";

// Flushed at once, so results and error messages keep their order when both streams go to the same
// place.
void printTo(FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Returns the exit status so a caller can report and leave in one statement; the file loop in
// runSpellingCheck ignores it and goes on.
int failure(const QString &problem)
{
    printTo(stderr, QStringLiteral("tulivo: %1\n").arg(problem).toLocal8Bit());
    return 2;
}

int usageError(const QString &problem)
{
    failure(problem);
    printTo(stderr, usageText);
    return 2;
}

struct Request
{
    QString mapFile;
    QStringList files;
};

// Returns 0 with `request` filled in, or 2 with the problem already printed. `arguments` must not
// include the program's own name, which would count as a file. "--glyph-map a.map -- --b.rtf"
// gives the map a.map and the one file "--b.rtf"; a single dash, as in "-x", also makes a file
// name. If the map is given twice, the last one counts.
int parseArguments(const QStringList &arguments, Request &request)
{
    bool onlyFiles = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (onlyFiles || !argument.startsWith(QLatin1String("--"))) {
            request.files << argument;
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument == QLatin1String("--check-spelling")) {
            continue;
        } else if (argument == QLatin1String("--glyph-map")) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty())
                return usageError(QStringLiteral("--glyph-map needs a file"));
            request.mapFile = arguments.at(++i);
        } else if (argument.startsWith(QLatin1String("--glyph-map="))) {
            // sizeof counts the closing null, so 13 - 1 = 12 characters are cut off and
            // "--glyph-map=a.map" leaves "a.map".
            request.mapFile = argument.mid(int(sizeof("--glyph-map=")) - 1);
            if (request.mapFile.isEmpty())
                return usageError(QStringLiteral("--glyph-map needs a file"));
        } else {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(argument));
        }
    }
    if (request.files.isEmpty())
        return usageError(QStringLiteral("no files given"));
    return 0;
}

QString noMapText(const unicode::GlyphMapPlaces &places)
{
    QStringList where{QStringLiteral("--glyph-map FILE"), QDir::toNativeSeparators(places.userFile)};
    for (const QString &installed : places.installed)
        where << QDir::toNativeSeparators(installed);
    return QStringLiteral("no glyph map: spelling needs the map of the glyph font, looked for in %1")
        .arg(where.join(QStringLiteral(", ")));
}

// Prints the misspelt words of `path`; false with *error when it cannot be read.
bool checkFile(const QString &path, const unicode::GlyphMap &map, spelling::SpellChecker &checker, bool *misspelt,
               QString *error)
{
    RichTextBox box; // read as a document window reads it
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    if (!box.LoadFile(path, error))
        return false;
    const QTextDocument &document = *box.document();
    spelling::BlockSpelling words(document, map, checker);
    QByteArray out;
    const QByteArray name = path.toUtf8();
    // Blocks and word starts count from 0 and are printed from 1: a word at position 4 of the
    // first block of a.rtf comes out as "a.rtf:1:5: " and the word. The first number is the
    // paragraph's, not that of a wrapped line.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (const spelling::CheckedWord &word : words.misspellings(block)) {
            out += name + ':' + QByteArray::number(block.blockNumber() + 1) + ':'
                   + QByteArray::number(word.start + 1) + ": " + word.word.toUtf8() + '\n';
            *misspelt = true;
        }
        // Long results go out in pieces, so memory does not grow with the number of misspelt
        // words. The size is tested after each block, so a piece can exceed 64 KiB by one block's
        // words.
        if (out.size() > 64 * 1024) {
            printTo(stdout, out);
            out.clear();
        }
    }
    printTo(stdout, out);
    return true;
}

} // namespace

// Stops at "--" as parseArguments does, so a file named "--check-spelling" after it does not start
// a check.
bool isSpellingCheckInvocation(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (argument == QLatin1String("--check-spelling"))
            return true;
    }
    return false;
}

int runSpellingCheck(const QStringList &arguments)
{
    Request request;
    if (const int status = parseArguments(arguments, request))
        return status;
    ensureResources(); // the normalisation table the conversion writes by

    const unicode::GlyphMapPlaces places = unicode::defaultGlyphMapPlaces(request.mapFile);
    const unicode::FoundGlyphMap found = unicode::findGlyphMap(places);
    // With no error text there was simply no map to be found, so the message lists the places
    // looked in.
    if (!found.map)
        return failure(found.error.isEmpty() ? noMapText(places) : found.error);

    const auto dictionary = spelling::findMalayalamDictionary(spelling::dictionaryFolders());
    if (!dictionary)
        return failure(QStringLiteral("no Malayalam spelling dictionary: install the package %1 (looked in %2)")
                           .arg(spelling::dictionaryPackage(),
                                spelling::dictionaryFolders().join(QStringLiteral(", "))));
    QString error;
    auto checker = spelling::SpellChecker::open(*dictionary, spelling::personalWordsPath(), &error);
    if (!checker)
        return failure(error);

    // Shared by all files: checkFile only ever sets it to true, so a later file without mistakes
    // does not undo it.
    bool misspelt = false;
    bool failed = false;
    for (const QString &path : std::as_const(request.files)) {
        if (!checkFile(path, *found.map, *checker, &misspelt, &error)) {
            failure(QStringLiteral("%1: %2").arg(path, error));
            failed = true;
        }
    }
    // Failure outranks misspelling: one unreadable file and one with misspelt words end in 2, not
    // 1.
    return failed ? 2 : misspelt ? 1 : 0;
}
