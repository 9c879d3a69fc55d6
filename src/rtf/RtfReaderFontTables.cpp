// The font and colour tables.
#include "RtfReaderState.h"

namespace rtf::reading {

// Fills fonts_ and colors_ from the words and bytes of the two table groups. Entering a table sets
// the group's destination and starts its RTF copy, which finishKept puts before each kept
// document. Words and bytes that change a table call tablesChanged first, so text already read is
// flushed with the old entries.
void Reader::enterFontTable()
{
    state().destination = Destination::FontTable;
    fontTableGiven_ = true;
    tablesChanged();
    beginTablesRtf("{\\fonttbl ");
}

void Reader::fontTableClosed()
{
    fonts_.endFont();
    tablesChanged();
}

void Reader::enterColorTable()
{
    state().destination = Destination::ColorTable;
    beginTablesRtf("{\\colortbl ");
}

void Reader::colorTableBytes(QByteArrayView bytes)
{
    tablesChanged();
    colors_.addBytes(bytes);
}

// Inside the font and colour tables only words with a value matter; a
// nested destination (\panose, \*\falt, ...) is skipped whole.
bool Reader::isTableValue(const ControlWord &word, const Token &token)
{
    if (word.kind == Kind::Destination) {
        if (word.action == Action::Skip)
            skipGroup();
        return false;
    }
    // A bare \red or \f is ignored, so it can't overwrite a value with a missing one.
    return token.hasParameter;
}

void Reader::fontTableControl(const ControlWord &word, const Token &token)
{
    if (!isTableValue(word, token))
        return;
    tablesChanged();
    switch (word.action) {
    case Action::Unicode:
        fonts_.addNameChar(char16_t(token.parameter & 0xFFFF));
        fallbackLeft_ = state().unicodeSkip;
        break;
    case Action::Font: fonts_.beginFont(token.parameter); break;
    case Action::FontCharset: fonts_.setCharset(token.parameter); break;
    case Action::FontCodepage: fonts_.setCodepage(token.parameter); break;
    default: break;
    }
}

void Reader::fontTableBytes(QByteArrayView bytes)
{
    tablesChanged();
    if (fallbackLeft_ > 0) {
        // The fallback may be split over calls: with 3 left and 1 byte here, 2 stay to be skipped
        // next time.
        const qsizetype skipped = qMin<qsizetype>(fallbackLeft_, bytes.size());
        fallbackLeft_ -= int(skipped);
        bytes = bytes.sliced(skipped);
    }
    fonts_.addNameBytes(bytes);
}

void Reader::colorTableControl(const ControlWord &word, const Token &token)
{
    if (!isTableValue(word, token))
        return;
    tablesChanged();
    switch (word.action) {
    case Action::Red: colors_.setRed(token.parameter); break;
    case Action::Green: colors_.setGreen(token.parameter); break;
    case Action::Blue: colors_.setBlue(token.parameter); break;
    default: break;
    }
}

} // namespace rtf::reading
