/*
 * Maps RTF charset numbers to code pages and decodes runs of bytes with Qt's string decoders.
 * ByteDecoder::decode handles glyph codes and pure ASCII itself and asks its cache for a decoder
 * only when a run has a byte of 0x80 or above. The cache tries several names for a code page,
 * falls back to 1252 and remembers the result, fallback included.
 */
#include "RtfCodepages.h"

#include <QHash>
#include <QStringDecoder>

#include <vector>

namespace rtf {

namespace {

struct CharsetCodepage
{
    int charset;
    int codepage;
};

// Windows charset numbers as RTF writers use them in \fcharset.
constexpr CharsetCodepage kCharsets[] = {
    {0, 1252},   {1, kDocumentCodepage}, {2, kBytesAsGlyphs}, {77, 10000}, {78, 932},
    {79, 949},   {80, 936},  {81, 950},  {128, 932}, {129, 949}, {130, 1361}, {134, 936},
    {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {179, 1256}, {180, 1256}, {181, 1255}, {186, 1257}, {204, 1251}, {222, 874},
    {238, 1250}, {254, 437},  {255, 850},
};

// Names Qt's ICU-backed decoders know the code pages by; tried in order.
QByteArrayList decoderNames(int codepage)
{
    switch (codepage) {
    case 932: return {"windows-932", "Shift_JIS"};
    case 936: return {"windows-936", "GBK"};
    case 949: return {"windows-949", "cp949"};
    case 950: return {"windows-950", "Big5"};
    case 10000: return {"macintosh"};
    case 65001: return {"UTF-8"};
    default: break;
    }
    const QByteArray n = QByteArray::number(codepage);
    // Code page 1251, for example, is tried as "windows-1251", "cp1251" and "ibm-1251".
    return {"windows-" + n, "cp" + n, "ibm-" + n};
}

} // namespace

int codepageOfCharset(int charset)
{
    for (const CharsetCodepage &entry : kCharsets) {
        if (entry.charset == charset)
            return entry.codepage;
    }
    return kDocumentCodepage;
}

struct ByteDecoder::Cache
{
    // Owns the decoders, while the hash only points at them. Growing the vector moves the
    // unique_ptrs and not the decoders, so those pointers and the returned references stay valid.
    std::vector<std::unique_ptr<QStringDecoder>> owned;
    QHash<int, QStringDecoder *> byCodepage;

    QStringDecoder &decoderFor(int codepage)
    {
        if (QStringDecoder *known = byCodepage.value(codepage))
            return *known;
        QStringDecoder *found = nullptr;
        for (const QByteArray &name : decoderNames(codepage)) {
            auto candidate = std::make_unique<QStringDecoder>(name.constData());
            if (candidate->isValid()) {
                found = candidate.get();
                owned.push_back(std::move(candidate));
                break;
            }
        }
        if (!found) {
            // Latin-1 is built into Qt and ends the search: 1252 must not fall back to itself, or
            // the call below would never return.
            if (codepage == 1252) {
                owned.push_back(std::make_unique<QStringDecoder>(QStringDecoder::Latin1));
                found = owned.back().get();
            } else {
                found = &decoderFor(1252);
            }
        }
        // An unknown page is stored with the 1252 decoder, so its names are tried only once.
        byCodepage.insert(codepage, found);
        return *found;
    }
};

ByteDecoder::ByteDecoder() : cache_(std::make_unique<Cache>()) {}
// Defined here, where Cache is a complete type, as the unique_ptr needs that to delete it.
ByteDecoder::~ByteDecoder() = default;

void ByteDecoder::decode(const QByteArray &bytes, int codepage, QString &out)
{
    if (bytes.isEmpty())
        return;
    if (codepage == kBytesAsGlyphs) {
        out.append(QLatin1String(bytes.constData(), bytes.size()));
        return;
    }
    bool ascii = true;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // ASCII bytes are taken as the same characters in whichever code page was asked for, which
    // spares the lookup and the decoder.
    if (ascii) {
        out.append(QLatin1String(bytes.constData(), bytes.size()));
        return;
    }
    QStringDecoder &decoder = cache_->decoderFor(codepage);
    // The decoder is shared by all runs of its code page. An incomplete multi-byte character at
    // the end of one run would otherwise be joined to the start of the next, so a character must
    // lie whole within one call.
    decoder.resetState();
    out += decoder.decode(bytes);
}

} // namespace rtf
