#pragma once
// Splits RTF bytes into tokens: text runs, control words with their
// parameter, control symbols, hex bytes (\'hh) and group braces.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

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

class Tokenizer
{
public:
    explicit Tokenizer(QByteArrayView data) : data_(data) {}

    Token next();
    // Skips `count` bytes of binary data (\binN), or up to the end.
    void skipBytes(qint64 count);
    bool atEnd() const { return pos_ >= data_.size(); }
    // Takes the Text and HexByte tokens that come next, up to the first
    // token of another kind, and appends their bytes to `out`, each as the
    // character of the same code. Glyph text is mostly such tokens, so this
    // spares a call per byte.
    void appendBytesAsLatin1(QString &out);

    static constexpr int kMaxWordLetters = 32;
    static constexpr int kMaxParameterDigits = 10;

private:
    Token readControl();

    QByteArrayView data_;
    qsizetype pos_ = 0;
};

} // namespace rtf
