// Headless conversion of document files: the same loading, saving and
// printing code as a document window, without any window on screen.
#include "ConvertCommand.h"
#include "SaveFileCommit.h"

#include "DocumentNotes.h"
#include "DocumentPrinter.h"
#include "RichTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

namespace {

const char usageText[] =
    "Usage: tulivo --convert-to txt|rtf|pdf [--outdir DIR] FILE...\n"
    "       tulivo --help\n"
    "\n"
    "Converts each document FILE without opening a window. The result is written\n"
    "beside FILE, or into DIR, under FILE's name with the new extension:\n"
    "  txt  the plain text in UTF-8, one line per paragraph\n"
    "  rtf  the document as the program saves it\n"
    "  pdf  the document as the program prints it\n";

enum class Format { Txt, Rtf, Pdf };

struct FormatName
{
    const char *extension;
    Format format;
};

const FormatName formats[] = {
    {"txt", Format::Txt},
    {"rtf", Format::Rtf},
    {"pdf", Format::Pdf},
};

struct Request
{
    Format format = Format::Txt;
    QString extension;
    QString outDir; // empty: beside each input
    QStringList files;
};

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

int usageError(const QString &problem)
{
    printTo(stderr, QStringLiteral("tulivo: %1\n").arg(problem));
    printTo(stderr, QString::fromLatin1(usageText));
    return 2;
}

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
        value = arguments.at(++i);
        return true;
    }
    if (argument.startsWith(name + QLatin1Char('='))) {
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
            formatGiven = true;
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
    return 0;
}

// The document as a document window holds it after opening `path`.
bool loadDocument(RichTextBox &box, const QString &path, QString *error)
{
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    return box.LoadFile(path, error);
}

bool writeText(const RichTextBox &box, const QString &target, QString *error)
{
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // Hidden text, pictures and notes stand in the document as object
    // characters; the notes' text follows the body.
    const QByteArray utf8 =
        (box.Text().remove(QChar::ObjectReplacementCharacter) + notesAfterBody(*box.document())).toUtf8();
    if (file.write(utf8) != utf8.size() || !commitWhole(file)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The printer reports no failure of its own, so the PDF goes to a fresh file
// beside the target first; only a file that came out replaces the target.
bool writePdf(const RichTextBox &box, const QString &target, QString *error)
{
    QTemporaryFile scratch(QFileInfo(target).absolutePath() + QStringLiteral("/.tulivo-XXXXXX.pdf"));
    if (!scratch.open()) {
        *error = scratch.errorString();
        return false;
    }
    scratch.close();
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch.fileName());
        printTextDocument(*box.document(), &printer);
    }
    if (QFileInfo(scratch.fileName()).size() == 0) {
        *error = QStringLiteral("printing produced no output");
        return false;
    }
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
    return QDir(dir).filePath(input.completeBaseName() + QLatin1Char('.') + request.extension);
}

bool convertOne(const Request &request, const QString &path)
{
    RichTextBox box;
    QString error;
    if (!loadDocument(box, path, &error)) {
        printTo(stderr, QStringLiteral("tulivo: %1: %2\n").arg(path, error));
        return false;
    }
    const QString target = targetPath(request, QFileInfo(path));
    bool written = false;
    switch (request.format) {
    case Format::Txt:
        written = writeText(box, target, &error);
        break;
    case Format::Rtf:
        written = box.SaveFile(target, &error);
        break;
    case Format::Pdf:
        written = writePdf(box, target, &error);
        break;
    }
    if (!written) {
        printTo(stderr, QStringLiteral("tulivo: %1: cannot write %2: %3\n").arg(path, target, error));
        return false;
    }
    return true;
}

} // namespace

bool isConvertInvocation(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument.startsWith(QLatin1String("--convert-to")))
            return true;
    }
    return false;
}

int runConvertCommand(const QStringList &arguments)
{
    if (arguments.contains(QStringLiteral("--help"))) {
        printTo(stdout, QString::fromLatin1(usageText));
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
