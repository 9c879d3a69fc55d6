#pragma once
// Splits RTF bytes into tokens: text runs, control words with their
// parameter, control symbols, hex bytes (\'hh) and group braces.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace rtf {

struct Token
{
    enum Type { End, Text, ControlWord, ControlSymbol, HexByte, GroupStart, GroupEnd };
    Type type = End;
    QByteArrayView text;   // Text: the bytes; ControlWord: the letters (at most 32)
    char symbol = 0;       // ControlSymbol: the character after the backslash
    unsigned char byte = 0; // HexByte
    bool hasParameter = false;
    int parameter = 0;     // clamped to the signed 32-bit range
};

// Reads bytes held in memory, or streams them from a device through a
// window, so a large file is never held whole. A token's views stay valid
// until the next call.
class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView data) : data_(data) {}
    // `lowWater`: the bytes kept ahead of the reading position at the start
    // of each token; `chunk`: the bytes read at a time. Tiny values put
    // every token boundary at a window's edge.
    Tokenizer(QIODevice &device, qsizetype lowWater, qsizetype chunk);

    Token next();
    // Skips `count` bytes of binary data (\binN), or up to the end.
    void skipBytes(qint64 count);
    // Takes `count` bytes of binary data (\binN), or up to the end, appending
    // them to `out` while it holds fewer than `limit`; the rest is skipped.
    void takeBytes(qint64 count, QByteArray &out, qsizetype limit);
    // Takes the Text and HexByte tokens that come next, up to the first
    // token of another kind or the window's edge, and appends their bytes
    // to `out`, each as the character of the same code. Glyph text is
    // mostly such tokens, so this spares a call per byte.
    void appendBytesAsLatin1(QString &out);

    static constexpr int kMaxWordLetters = 32;
    static constexpr int kMaxParameterDigits = 10;

private:
    Token readControl();
    // Whether `count` bytes are there from the reading position on, reading
    // more when streaming. Moves the window: views into it end here.
    bool have(qsizetype count) { return data_.size() - pos_ >= count || fill(count); }
    bool fill(qsizetype count);
    void refillIfLow()
    {
        if (device_ && data_.size() - pos_ < lowWater_)
            fill(lowWater_);
    }

    QByteArrayView data_;
    qsizetype pos_ = 0;

    // Streaming only
    QIODevice *device_ = nullptr;
    QByteArray window_;
    qsizetype lowWater_ = 0;
    qsizetype chunk_ = 0;
    qint64 skipPending_ = 0; // binary data past the window still to skip
    bool deviceDone_ = false;

    char word_[kMaxWordLetters] = {}; // the letters of the last control word
};

} // namespace rtf
