#pragma once
// Reads an RTF document into a QTextDocument at a cursor.

#include "PageSetup.h"

#include <QByteArrayView>
#include <QTextCharFormat>

class QIODevice;
class QTextCursor;

namespace rtf {

// Large files are read on a second thread while the calling one inserts.
enum class ReadMode { Auto, OneThread, TwoThreads };
constexpr qsizetype kTwoThreadsFrom = 512 * 1024; // bytes

// Reads `data` (which begins with "{\rtf") at `cursor`, which must have no
// selection. Text takes `baseFormat` where the file says nothing else; where
// it has a font table, its default font (\deff) and 12 points.
void readRtf(QTextCursor &cursor, QByteArrayView data, const QTextCharFormat &baseFormat,
             ReadMode mode = ReadMode::Auto);

// How much of a device is held at a time while reading it.
struct StreamWindow
{
    qsizetype lowWater = 64 * 1024; // bytes kept ahead of the reading position
    qsizetype chunk = 1024 * 1024;  // bytes read at a time
};

// The same, reading the document from `device` through a window, so that
// it is never held whole. A read error ends the document where it happens;
// the caller sees it on the device.
void readRtf(QTextCursor &cursor, QIODevice &device, const QTextCharFormat &baseFormat,
             ReadMode mode = ReadMode::Auto, const StreamWindow &window = StreamWindow());

class EditSink;

// The text path: the same reading of `device` (which begins with "{\rtf"),
// but the edits carry only the text, each text edit's value saying whether
// its run is in the glyph font; no format is made. `baseIsGlyphFont`: text
// that names no font is in the glyph font. On two threads, the sink takes
// the batches on the calling one.
void readRtfText(QIODevice &device, EditSink &sink, bool baseIsGlyphFont, ReadMode mode = ReadMode::Auto,
                 const StreamWindow &window = StreamWindow());

// The whole reading of `device` (which begins with "{\rtf"), formats and
// all, as readRtf does it at `cursor` (the start of an empty document), but
// the edits go to `sink` instead of a document. Returns the page the file
// states. On two threads, the sink takes the batches on the calling one; what
// it throws ends the read and comes out here.
PageSetup readRtfEdits(QIODevice &device, EditSink &sink, const QTextCursor &cursor, const QTextCharFormat &baseFormat,
                       ReadMode mode = ReadMode::Auto, const StreamWindow &window = StreamWindow());

} // namespace rtf
