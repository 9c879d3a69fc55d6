// Previews for file managers. The document is read only as far as its
// first page can reach, so a huge or hostile file costs no more than an
// ordinary one, and the PNG goes to a scratch file that replaces OUTPUT
// only once it is whole.
#include "ThumbnailCommand.h"

#include "CommandLineOptions.h"
#include "GlyphFont.h"
#include "PageThumbnail.h"
#include "RegularFileOpen.h"
#include "Rtf.h"
#include "SaveFileCommit.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <cstdio>
#include <limits>
#include <new>

namespace {

void printError(const QString &text)
{
    const QByteArray bytes = QStringLiteral("tulivo: %1\n").arg(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The desktop passes a path (%i) or a file URI (%u).
QString localPath(const QString &given)
{
    if (given.startsWith(QLatin1String("file:")))
        return QUrl(given).toLocalFile();
    return given;
}

// The start of the file, at most kThumbnailReadBytes; a pipe or a device
// is refused, never waited on.
bool readStart(const QString &path, QByteArray *bytes, QString *error)
{
    QFile file(path);
    if (QString reason = openRegularFileForReading(file, std::numeric_limits<qint64>::max()); !reason.isEmpty()) {
        *error = reason;
        return false;
    }
    *bytes = file.read(kThumbnailReadBytes);
    // An empty result alone does not tell a failed read from an empty file; only the file's error
    // state does. An empty file therefore succeeds with no bytes.
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// QSaveFile collects the PNG apart from the target and replaces it on commit, so a failure at any
// step leaves an existing target as it was.
bool writePng(const QImage &image, const QString &target, QString *error)
{
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = out.errorString();
        return false;
    }
    // The commit is tried only after the whole image was encoded. Encoding can fail without a
    // device error, hence the fallback wording.
    if (!image.save(&out, "PNG") || !commitWhole(out)) {
        *error = out.error() != QFileDevice::NoError ? out.errorString() : QStringLiteral("the PNG could not be written");
        out.cancelWriting();
        return false;
    }
    return true;
}

} // namespace

// Expects an empty document. The glyph font at 15.75 points is set both as the document's default
// and as the base format handed to the reader, so text that names no font or size gets it.
void readThumbnailDocument(QTextDocument &document, const QByteArray &bytes)
{
    QFont font(glyphFontName());
    font.setPointSizeF(15.75);
    document.setDefaultFont(font);
    // The document is drawn once and dropped, so an undo history would only cost memory.
    document.setUndoRedoEnabled(false);
    QTextCharFormat base;
    base.setFontFamilies({glyphFontName()});
    base.setFontPointSize(15.75);
    QTextCursor cursor(&document);
    cursor.setBlockCharFormat(base);
    rtf::insertRtf(cursor, bytes, base); // a cut-off file reads as far as it goes
    // characterCount() includes the final paragraph separator. With a limit of N and a count of N
    // + 1, position N is already the end and nothing is removed; from N + 2 on, the text after
    // position N goes.
    if (document.characterCount() > kThumbnailCharacters) {
        cursor.setPosition(kThumbnailCharacters);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

bool isThumbnailInvocation(const QStringList &arguments) { return hasOption(arguments, "--thumbnail"); }

// The limits are filled in from the constants the command itself uses, so the help stays right
// when they change.
QString thumbnailHelpText()
{
    return QStringLiteral(
               "The thumbnail, for file managers, is OUTPUT: a PNG no larger than SIZE pixels\n"
               "(1 to %1) on either side, showing the top of INPUT's first page as it prints.\n"
               "INPUT is a path or a file: URI. Only the first %2 KB of INPUT are read. It\n"
               "needs no display; on failure it writes nothing and ends with status 1.\n")
        .arg(kThumbnailMaxSize)
        .arg(kThumbnailReadBytes / 1024);
}

// Checks the arguments, then reads, draws and writes, stopping at the first failure. Returns 2 for
// wrong arguments, 1 when reading, drawing or writing fails, and 0 once the PNG is in place.
int runThumbnailCommand(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--thumbnail"));
    const QStringList values = arguments.mid(at + 1, 3);
    // The three values must end the list: with the option at index 0 the size must be 4, so a
    // fifth argument is refused.
    if (at < 0 || values.size() < 3 || arguments.size() != at + 4) {
        printError(QStringLiteral("--thumbnail needs INPUT OUTPUT SIZE, and nothing else"));
        std::fputs(qPrintable(usageLines()), stderr);
        return 2;
    }
    bool number = false;
    const int size = values.at(2).toInt(&number);
    // toInt clears the flag for text such as "12px" and for a number too large for an int, so both
    // get the same message as 0.
    if (!number || size < 1 || size > kThumbnailMaxSize) {
        printError(QStringLiteral("--thumbnail: SIZE must be a number from 1 to %1, not \"%2\"")
                       .arg(kThumbnailMaxSize)
                       .arg(values.at(2)));
        return 2;
    }
    const QString input = localPath(values.at(0));
    const QString output = localPath(values.at(1));
    QString error;
    QByteArray bytes;
    if (!readStart(input, &bytes, &error)) {
        printError(QStringLiteral("%1: %2").arg(input, error));
        return 1;
    }
    QImage image;
    // Running out of memory while parsing or drawing ends up as a null image, handled below
    // together with a null from firstPageTop. The document is gone before the PNG is written.
    try {
        QTextDocument document;
        readThumbnailDocument(document, bytes);
        image = firstPageTop(document, size);
    } catch (const std::bad_alloc &) {
        image = QImage();
    }
    if (image.isNull()) {
        printError(QStringLiteral("%1: there is not enough memory to preview it").arg(input));
        return 1;
    }
    // The output is first opened here, so the failures above have not touched it.
    if (!writePng(image, output, &error)) {
        printError(QStringLiteral("%1: cannot write %2: %3").arg(input, output, error));
        return 1;
    }
    return 0;
}
