// Headless conversion of document files: the same loading, saving and
// printing code as a document window, without any window on screen.
#include "ConvertCommand.h"
#include "CommandLineOptions.h"
#include "ConvertTargets.h"
#include "NewFileMode.h"
#include "RtfConversion.h"
#include "SaveFileCommit.h"
#include "TextConversion.h"
#include "WriteErrors.h"

#include "DocumentOdt.h"
#include "DocumentPrinter.h"
#include "RichTextBox.h"
#include "UnicodeConvert.h"
#include "UnicodePdf.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>
#include <new>

namespace {

// What the conversion does, for --help.
const char conversionText[] =
    "Converts each document FILE without opening a window. The result is written\n"
    "beside FILE, or into DIR, under FILE's name with the new extension:\n"
    "  txt  the plain text in UTF-8, one line per paragraph\n"
    "  rtf  the document as the program saves it\n"
    "  pdf  the document as the program prints it\n"
    "  odt  the document as an OpenDocument text, for other office programs\n"
    "With --unicode the runs in the glyph font are written as Unicode Malayalam\n"
    "(in rtf, pdf and odt in the font Manjari, or NAME); --from-unicode turns a UTF-8\n"
    "text file or an RTF in Unicode Malayalam into glyph codes in the glyph font.\n"
    "Both need the glyph map of the font (FILE, or the user's glyphs.map).\n";

// A wrong use of the converter shows the converter's forms.
QString usage() { return usageOf(conversionUsageLines()); }

enum class Format { Txt, Rtf, Pdf, Odt };

struct FormatName
{
    const char *extension;
    Format format;
};

const FormatName formats[] = {
    {"txt", Format::Txt},
    {"rtf", Format::Rtf},
    {"pdf", Format::Pdf},
    {"odt", Format::Odt},
};

// Filled once by parseArguments(), then passed as const through the conversion of each file. A
// second --convert-to or --outdir replaces the first, while file names add up in order.
struct Request
{
    Format format = Format::Txt;
    QString extension;
    QString outDir; // empty: beside each input
    QStringList files;
    UnicodeConvertOptions unicode;
};

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Returns the exit status for wrong usage, so a caller can report and leave in one statement;
// parseArguments() hands the 2 on to runConvertCommand().
int usageError(const QString &problem)
{
    printTo(stderr, QStringLiteral("tulivo: %1\n").arg(problem));
    printTo(stderr, usage());
    return 2;
}

// Case is ignored in the name, but the extension comes from the table: "PDF" still gives files
// ending in ".pdf". An unknown name leaves the request untouched.
bool lookUpFormat(const QString &name, Request &request)
{
    for (const FormatName &entry : formats) {
        if (name.compare(QLatin1String(entry.extension), Qt::CaseInsensitive) == 0) {
            request.format = entry.format;
            request.extension = QLatin1String(entry.extension);
            return true;
        }
    }
    return false;
}

// Takes the value of an option given as "--name value" or "--name=value".
bool optionValue(const QStringList &arguments, int &i, const QString &name, QString &value)
{
    const QString &argument = arguments.at(i);
    if (argument == name) {
        if (i + 1 >= arguments.size())
            return false;
        // Moves the caller's loop index onto the value, so the loop does not take it for a file
        // name. With "--outdir out a.rtf", i goes from 0 to 1 here and the loop goes on at 2.
        value = arguments.at(++i);
        return true;
    }
    if (argument.startsWith(name + QLatin1Char('='))) {
        // Only the first equals sign separates: "--outdir=a=b" gives "a=b". Nothing after the sign
        // gives an empty value and still returns true, so callers must reject an empty one
        // themselves.
        value = argument.mid(name.size() + 1);
        return true;
    }
    return false;
}

// Returns the exit status of a usage error, or 0 when `request` is complete.
int parseArguments(const QStringList &arguments, Request &request)
{
    bool formatGiven = false;
    bool onlyFiles = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        QString value;
        if (onlyFiles || !argument.startsWith(QLatin1String("--"))) {
            request.files.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyFiles = true;
        } else if (argument.startsWith(QLatin1String("--convert-to"))) {
            if (!optionValue(arguments, i, QStringLiteral("--convert-to"), value))
                return usageError(QStringLiteral("--convert-to needs a format"));
            if (!lookUpFormat(value, request))
                return usageError(QStringLiteral("unknown format \"%1\"").arg(value));
            // An option that is taken but cannot be used also ends up in this branch, with the
            // reason in `problem`; an empty `problem` means it was accepted.
            formatGiven = true;
        } else if (QString problem; takeUnicodeOption(arguments, i, request.unicode, &problem)) {
            if (!problem.isEmpty())
                return usageError(problem);
        } else if (argument.startsWith(QLatin1String("--outdir"))) {
            if (!optionValue(arguments, i, QStringLiteral("--outdir"), value) || value.isEmpty())
                return usageError(QStringLiteral("--outdir needs a directory"));
            request.outDir = value;
        } else {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(argument));
        }
    }
    if (!formatGiven)
        return usageError(QStringLiteral("no output format given"));
    if (request.files.isEmpty())
        return usageError(QStringLiteral("no files given"));
    // Comes after the loop because it needs the extension, and --convert-to may stand after the
    // Unicode options. Its result becomes the exit status, so anything but 0 stops the run.
    return prepareUnicodeConversion(request.unicode, request.extension);
}

// The fonts of a new document window.
void useWindowFonts(RichTextBox &box)
{
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
}

// The document as a document window holds it after opening `path`.
bool loadDocument(RichTextBox &box, const QString &path, QString *error)
{
    useWindowFonts(box);
    return box.LoadFile(path, error);
}

// A PDF written to its end closes with its end-of-file mark.
bool isWholePdf(const QString &path)
{
    QFile file(path);
    // The mark is five characters long, so a shorter file cannot hold it. The read starts 32 bytes
    // before the end, at 968 for a file of 1000 bytes, or at 0 for one of 20.
    if (!file.open(QIODevice::ReadOnly) || file.size() < 5 || !file.seek(qMax<qint64>(0, file.size() - 32)))
        return false;
    // Searches the tail instead of comparing its very end, since a line break may follow the mark.
    return file.read(32).contains("%%EOF");
}

// The printer reports no failure of its own, so the PDF goes to a fresh file
// beside the target first; only a file that came out replaces the target.
// A Unicode document's PDF is written so that its text reads back.
bool writePdf(const RichTextBox &box, bool unicode, const QString &target, QString *error)
{
    QTemporaryFile scratch(QFileInfo(target).absolutePath() + QStringLiteral("/.tulivo-XXXXXX.pdf"));
    if (!scratch.open()) {
        *error = scratch.errorString();
        return false;
    }
    scratch.close();
    PrintOutcome printed;
    if (unicode) {
        printed = printUnicodePdf(*box.document(), scratch.fileName());
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch.fileName());
        printed = printTextDocument(*box.document(), &printer);
    }
    if (!printed.printed) {
        *error = printed.error;
        return false;
    }
    if (!isWholePdf(scratch.fileName())) {
        // The printer says nothing of a disk that filled up under it.
        *error = diskIsFull(scratch.fileName()) ? diskFullReason() : QStringLiteral("printing produced no output");
        return false;
    }
    giveNewFileMode(scratch.fileName());
    QFile::remove(target);
    if (!scratch.rename(target)) {
        *error = scratch.errorString();
        return false;
    }
    scratch.setAutoRemove(false);
    return true;
}

QString targetPath(const Request &request, const QFileInfo &input)
{
    const QString dir = request.outDir.isEmpty() ? input.absolutePath() : request.outDir;
    // Only the last suffix is replaced: "notes.v2.rtf" becomes "notes.v2.pdf".
    return QDir(dir).filePath(input.completeBaseName() + QLatin1Char('.') + request.extension);
}

bool convertOneFile(const Request &request, const QString &path)
{
    const QString target = targetPath(request, QFileInfo(path));
    if (const QString input = inputReplacedBy(target, request.files); !input.isEmpty()) {
        printTo(stderr, QStringLiteral("tulivo: %1: not converted: %2 is an input file and is never written over\n")
                            .arg(path, target));
        return false;
    }
    QString error;
    if (request.format == Format::Txt) { // --from-unicode writes only rtf
        switch (request.unicode.toUnicode ? convertToUnicodeText(request.unicode, path, target, &error)
                                          : convertToText(path, target, &error)) {
        case TextConversionResult::Written: return true;
        case TextConversionResult::ReadFailed:
            printTo(stderr, QStringLiteral("tulivo: %1: %2\n").arg(path, error));
            break;
        case TextConversionResult::WriteFailed:
            printTo(stderr, QStringLiteral("tulivo: %1: cannot write %2: %3\n").arg(path, target, error));
            break;
        }
        return false;
    }
    RichTextBox box;
    if (request.format == Format::Rtf && !request.unicode.active()) {
        // Straight from the file where it can be; otherwise through the box.
        useWindowFonts(box);
        switch (convertToRtf(path, target, box.document()->defaultFont(), box.baseCharFormat(), &error)) {
        case RtfConversionResult::Written: return true;
        case RtfConversionResult::WriteFailed:
            printTo(stderr, QStringLiteral("tulivo: %1: cannot write %2: %3\n").arg(path, target, error));
            return false;
        case RtfConversionResult::NeedsDocument: break;
        }
    }
    if (!(request.unicode.active() ? loadForUnicode(request.unicode, request.extension, box, path, &error)
                                   : loadDocument(box, path, &error))) {
        printTo(stderr, QStringLiteral("tulivo: %1: %2\n").arg(path, error));
        return false;
    }
    bool written = false;
    switch (request.format) {
    case Format::Txt: // text is written straight from the file, above
        break;
    case Format::Rtf:
        written = box.SaveFile(target, &error);
        break;
    case Format::Pdf:
        written = writePdf(box, request.unicode.toUnicode, target, &error);
        break;
    case Format::Odt:
        written = writeOdt(*box.document(), target, &error);
        break;
    }
    if (!written) {
        printTo(stderr, QStringLiteral("tulivo: %1: cannot write %2: %3\n").arg(path, target, error));
        return false;
    }
    return true;
}

bool convertOne(const Request &request, const QString &path)
{
    // Whatever was under way is undone as the stack unwinds: the scratch
    // file goes, the target stays as it was.
    try {
        return convertOneFile(request, path);
    } catch (const std::bad_alloc &) {
        printTo(stderr, QStringLiteral("tulivo: %1: not converted: there is not enough memory\n").arg(path));
    }
    return false;
}

} // namespace

QString conversionUsageLines()
{
    QStringList names;
    for (const FormatName &entry : formats)
        names << QLatin1String(entry.extension);
    return QStringLiteral("       tulivo --convert-to %1 [--outdir DIR] FILE...\n").arg(names.join(QLatin1Char('|')))
        + QLatin1String(unicodeUsageText());
}

QString conversionHelpText() { return QLatin1String(conversionText); }

bool isConvertInvocation(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // Must stop at the same place as parseArguments(), or a file named "--help" after the
        // separator would start the converter.
        if (argument == QLatin1String("--"))
            break; // what follows are file names, whatever they look like
        if (argument == QLatin1String("--help") || argument.startsWith(QLatin1String("--convert-to")))
            return true;
    }
    return false;
}

int runConvertCommand(const QStringList &arguments)
{
    if (arguments.mid(0, arguments.indexOf(QStringLiteral("--"))).contains(QStringLiteral("--help"))) {
        printTo(stdout, helpText());
        return 0;
    }
    Request request;
    if (const int status = parseArguments(arguments, request))
        return status;
    if (!request.outDir.isEmpty() && !QDir().mkpath(request.outDir)) {
        // Each file is still named, so every failure has its own line.
        for (const QString &path : request.files)
            printTo(stderr, QStringLiteral("tulivo: %1: cannot write into %2: the directory cannot be created\n")
                                .arg(path, request.outDir));
        return 1;
    }
    bool allConverted = true;
    for (const QString &path : request.files)
        allConverted = convertOne(request, path) && allConverted;
    return allConverted ? 0 : 1;
}
