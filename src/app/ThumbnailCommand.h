#pragma once
// `tulivo --thumbnail INPUT OUTPUT SIZE`, the desktop's thumbnailer: a PNG
// of the top of INPUT's first page, no larger than SIZE on either side.

#include <QString>
#include <QStringList>

class QByteArray;
class QTextDocument;

// True when the arguments (before "--") ask for a thumbnail.
bool isThumbnailInvocation(const QStringList &arguments);
// Writes the thumbnail; needs a QGuiApplication (offscreen does). Returns 0
// when OUTPUT was written, 1 when INPUT could not be previewed (nothing is
// written then, OUTPUT is left as it was), 2 for wrong usage. One line on
// stderr for each failure.
int runThumbnailCommand(const QStringList &arguments);
// Reads the start of a file into `document` as a document window shows it:
// text the file gives no font is in the glyph font at the window's size, and
// only the first kThumbnailCharacters are kept.
void readThumbnailDocument(QTextDocument &document, const QByteArray &bytes);
// What --help says of thumbnails.
QString thumbnailHelpText();

// Bounds that keep a preview quick whatever the file: only its start is
// read, and only the start of what that holds is laid out.
constexpr qint64 kThumbnailReadBytes = 256 * 1024;
constexpr int kThumbnailCharacters = 20000;
constexpr int kThumbnailMaxSize = 2048;
