// libFuzzer target for the RTF reader: any bytes must load without a crash,
// hang or leak, and what the writer makes of the result must load again.
// Read streamed through a small window, on two threads or one, the bytes
// must give the very document they give when read whole.
#include "../tests/support/TextPathCheck.h"
#include "Rtf.h"
#include "RtfReader.h"
#include "RtfRewrite.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTemporaryFile>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

// The text of a document as the writer saw it, for the optional round-trip check.
QString documentText(const QTextDocument &document) { return document.toRawText(); }

QTextCharFormat glyphFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Ombrita")});
    format.setFontPointSize(15.75);
    return format;
}

// TULIVO_FUZZ_ROUNDTRIP=1 also traps when writing and reading back changes the text or formats.
const bool checkRoundTrip = qEnvironmentVariableIntValue("TULIVO_FUZZ_ROUNDTRIP") == 1;
// TULIVO_FUZZ_TEXTPATH=1 also traps when the text path, which writes
// `--convert-to txt`, gives other text or other glyph-font runs than the
// document read from the same bytes.
const bool checkTextPath = qEnvironmentVariableIntValue("TULIVO_FUZZ_TEXTPATH") == 1;
// TULIVO_FUZZ_REWRITE=1 also traps when `--convert-to rtf` straight from the
// file writes other bytes than the document read from it, as a document
// window loads it, saves.
const bool checkRewrite = qEnvironmentVariableIntValue("TULIVO_FUZZ_REWRITE") == 1;

void checkRewriteOf(const QByteArray &input, const QTextCharFormat &base)
{
    static QTemporaryFile file; // one for the run, filled anew for each input
    if (!file.isOpen() && !file.open())
        return;
    file.resize(0);
    file.seek(0);
    file.write(input);
    file.flush();
    file.seek(0);
    const QFont font(QStringLiteral("Ombrita"), 16);
    QByteArray rewritten;
    {
        QBuffer out(&rewritten);
        out.open(QIODevice::WriteOnly);
        if (rtf::rewriteRtf(file, out, font, base) != rtf::RewriteResult::Written)
            return;
    }
    QTextDocument loaded;
    loaded.setDefaultFont(font);
    QTextCursor cursor(&loaded);
    cursor.setBlockCharFormat(base);
    file.seek(0);
    rtf::insertRtf(cursor, file, base);
    if (rtf::writeRtf(loaded) != rewritten)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    static int argc = 1;
    static char name[] = "fuzz_rtf_reader";
    static char *argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv); // fonts and text layout need it; lives for the run
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QTextCharFormat base = glyphFormat();

    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, input, base);
    if (checkTextPath) {
        const rtf::StreamWindow window{qsizetype(4 + size % 7), qsizetype(1 + size % 13)};
        const auto mode = size / 2 % 2 ? rtf::ReadMode::TwoThreads : rtf::ReadMode::OneThread;
        const GlyphText text = textPathOf(input, window, mode);
        if (!text.stoppedAtTable && !(text == glyphTextOf(document)))
            std::abort();
    }
    if (checkRewrite)
        checkRewriteOf(input, base);
    const QByteArray written = rtf::writeRtf(document);
    // A part of the document as well: the selection path of the writer.
    const int middle = document.characterCount() / 2;
    (void)rtf::writeRtf(document, middle / 2, middle);

    QTextDocument reread;
    QTextCursor rereadCursor(&reread);
    rtf::insertRtf(rereadCursor, written, base);
    // Formats too: the re-read document saves to the very same file.
    if (checkRoundTrip && (documentText(reread) != documentText(document) || rtf::writeRtf(reread) != written))
        std::abort();

    if (rtf::isRtf(input)) {
        QBuffer buffer;
        buffer.setData(input);
        buffer.open(QIODevice::ReadOnly);
        buffer.seek(rtf::rtfStart(input)); // the reader begins at "{\rtf", after a byte-order mark and blanks
        QTextDocument streamed;
        QTextCursor streamedCursor(&streamed);
        const rtf::StreamWindow window{qsizetype(4 + size % 5), qsizetype(1 + size % 11)};
        const auto mode = size % 2 ? rtf::ReadMode::TwoThreads : rtf::ReadMode::OneThread;
        rtf::readRtf(streamedCursor, buffer, base, mode, window);
        if (rtf::writeRtf(streamed) != written || documentText(streamed) != documentText(document))
            std::abort();
    }
    return 0;
}
