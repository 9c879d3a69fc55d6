#include "RtfTokenizer.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace rtf {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Each byte's value as a hex digit, -1 for a byte that is none: looked up,
// since glyph text is mostly \'hh.
constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    for (int c = 0; c < 256; ++c)
        values[size_t(c)] = static_cast<signed char>(c >= '0' && c <= '9'   ? c - '0'
                                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                            : -1);
    return values;
}();

int hexValue(char c) { return kHexValues[static_cast<unsigned char>(c)]; }

// Bytes that end a text run: markup, and line ends and NULs, which RTF text ignores.
bool endsText(char c) { return c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0'; }

} // namespace

Tokenizer::Tokenizer(QIODevice &device, qsizetype lowWater, qsizetype chunk)
    : device_(&device), lowWater_(qMax<qsizetype>(lowWater, 4)), chunk_(qMax<qsizetype>(chunk, 1))
{
}

bool Tokenizer::fill(qsizetype count)
{
    if (!device_)
        return false;
    while (!deviceDone_ && data_.size() - pos_ < count) {
        // What is read already goes; the rest moves to the front.
        const qsizetype kept = data_.size() - pos_;
        if (pos_ > 0) {
            std::memmove(window_.data(), window_.constData() + pos_, size_t(kept));
            pos_ = 0;
        }
        const qsizetype wanted = qMax(chunk_, count - kept);
        window_.resize(kept + wanted);
        const qint64 got = device_->read(window_.data() + kept, wanted);
        qsizetype filled = kept + qMax<qint64>(got, 0);
        if (got <= 0)
            deviceDone_ = true; // the end, or a read error the caller sees on the device
        if (skipPending_ > 0) {
            const qsizetype skipped = qsizetype(qMin<qint64>(skipPending_, filled - kept));
            std::memmove(window_.data() + kept, window_.constData() + kept + skipped, size_t(filled - kept - skipped));
            filled -= skipped;
            skipPending_ -= skipped;
        }
        window_.resize(filled);
        data_ = QByteArrayView(window_.constData(), window_.size());
    }
    return data_.size() - pos_ >= count;
}

Token Tokenizer::next()
{
    Token token;
    refillIfLow();
    while (have(1)) {
        const char c = data_[pos_];
        switch (c) {
        case '{':
            ++pos_;
            token.type = Token::GroupStart;
            return token;
        case '}':
            ++pos_;
            token.type = Token::GroupEnd;
            return token;
        case '\\':
            return readControl();
        case '\r':
        case '\n':
        case '\0':
            ++pos_;
            continue;
        default:
            break;
        }
        // The run ends at the window's edge at the latest; the next token
        // goes on with it.
        const qsizetype start = pos_;
        while (pos_ < data_.size() && !endsText(data_[pos_]))
            ++pos_;
        token.type = Token::Text;
        token.text = data_.sliced(start, pos_ - start);
        return token;
    }
    return token;
}

Token Tokenizer::readControl()
{
    Token token;
    ++pos_; // the backslash
    if (!have(1))
        return token; // a lone backslash at the end: nothing more to read
    const char c = data_[pos_];
    if (!isLetter(c)) {
        ++pos_;
        if (c == '\'') {
            have(2);
            const int high = pos_ < data_.size() ? hexValue(data_[pos_]) : -1;
            const int low = pos_ + 1 < data_.size() ? hexValue(data_[pos_ + 1]) : -1;
            if (high < 0 || low < 0) {
                pos_ += high < 0 ? 0 : 1;
                token.type = Token::ControlSymbol; // damaged \'h: dropped by the reader
                token.symbol = '\'';
                return token;
            }
            pos_ += 2;
            token.type = Token::HexByte;
            token.byte = static_cast<unsigned char>(high * 16 + low);
            return token;
        }
        token.type = Token::ControlSymbol;
        token.symbol = c == '\r' ? '\n' : c; // backslash + line end is a paragraph
        return token;
    }

    // The letters are copied as they are read: a word may reach past the window.
    qsizetype letters = 0;
    while (have(1) && isLetter(data_[pos_])) {
        if (letters < kMaxWordLetters)
            word_[letters] = data_[pos_];
        ++letters;
        ++pos_;
    }
    token.type = Token::ControlWord;
    token.text = QByteArrayView(word_, qMin<qsizetype>(letters, kMaxWordLetters));

    bool negative = false;
    if (have(2) && data_[pos_] == '-' && isDigit(data_[pos_ + 1])) {
        negative = true;
        ++pos_;
    }
    qint64 value = 0;
    int digits = 0;
    while (have(1) && isDigit(data_[pos_])) {
        if (digits < kMaxParameterDigits)
            value = value * 10 + (data_[pos_] - '0');
        ++digits;
        ++pos_;
    }
    if (digits > 0) {
        if (negative)
            value = -value;
        value = qBound(qint64(std::numeric_limits<int>::min()), value, qint64(std::numeric_limits<int>::max()));
        token.hasParameter = true;
        token.parameter = static_cast<int>(value);
    }
    if (!have(1) || (data_[pos_] == '-' && !have(2)))
        return Token(); // cut off by the end of the data: its parameter may be cut too
    if (data_[pos_] == ' ')
        ++pos_; // the delimiting space belongs to the control word
    return token;
}

void Tokenizer::appendBytesAsLatin1(QString &out)
{
    refillIfLow();
    // Gathered in a small buffer and appended a block at a time. Stops at
    // the window's edge; the next token goes on from there.
    constexpr int kBlock = 256;
    char16_t block[kBlock];
    int filled = 0;
    const char *const d = data_.data();
    const qsizetype size = data_.size();
    while (pos_ < size) {
        const char c = d[pos_];
        if (c == '\\') {
            // Only a complete \'hh is a byte; anything else is another token.
            if (pos_ + 3 >= size || d[pos_ + 1] != '\'')
                break;
            const int high = hexValue(d[pos_ + 2]);
            const int low = hexValue(d[pos_ + 3]);
            if ((high | low) < 0)
                break;
            block[filled++] = char16_t(high * 16 + low);
            pos_ += 4;
        } else if (c == '{' || c == '}') {
            break;
        } else {
            ++pos_;
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            block[filled++] = char16_t(static_cast<unsigned char>(c));
        }
        if (filled == kBlock) {
            out.append(reinterpret_cast<const QChar *>(block), filled);
            filled = 0;
        }
    }
    out.append(reinterpret_cast<const QChar *>(block), filled);
}

void Tokenizer::skipBytes(qint64 count)
{
    if (count <= 0)
        return;
    const qint64 inWindow = qMin<qint64>(data_.size() - pos_, count);
    pos_ += qsizetype(inWindow);
    if (device_)
        skipPending_ += count - inWindow; // skipped as the window moves on
}

void Tokenizer::takeBytes(qint64 count, QByteArray &out, qsizetype limit)
{
    while (count > 0 && out.size() < limit && have(1)) {
        const qsizetype n = qsizetype(std::min<qint64>({count, data_.size() - pos_, limit - out.size()}));
        out.append(data_.data() + pos_, n);
        pos_ += n;
        count -= n;
    }
    skipBytes(count);
}

} // namespace rtf
