#pragma once
// Code pages of RTF text: the \fcharset numbers and the decoders for them.

#include <QByteArray>
#include <QString>

#include <memory>

class QStringDecoder;

namespace rtf {

// Code page meaning "each byte is the glyph code of the same number".
constexpr int kBytesAsGlyphs = -1;
// Code page meaning "no \fcharset given: use the document's code page".
constexpr int kDocumentCodepage = 0;

// The Windows code page of an \fcharset number; kBytesAsGlyphs for the symbol
// charset; kDocumentCodepage for charsets that defer to \ansicpg or are unknown.
int codepageOfCharset(int charset);

// Turns runs of bytes into text. Decoders are made once per code page.
class ByteDecoder
{
public:
    ByteDecoder();
    ~ByteDecoder();
    ByteDecoder(const ByteDecoder &) = delete;
    ByteDecoder &operator=(const ByteDecoder &) = delete;

    // Appends `bytes` decoded with `codepage` to `out`. Code pages Qt does not
    // know fall back to windows-1252.
    void decode(const QByteArray &bytes, int codepage, QString &out);

private:
    struct Cache;
    std::unique_ptr<Cache> cache_;
};

} // namespace rtf
