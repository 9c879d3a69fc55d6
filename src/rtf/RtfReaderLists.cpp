// Lists: the list table, the older \pn numbering and the number text
// (\listtext, \pntext) that a list item carries for readers without lists.
#include "RtfReaderState.h"

#include <algorithm>

namespace rtf::reading {

void Reader::enterListTable()
{
    state().destination = Destination::Lists;
    lists_.setTableGiven();
}

void Reader::listTableControl(const ControlWord &word, const Token &token)
{
    if (word.action == Action::List)
        lists_.tableControl(ListWord(word.character), token.hasParameter, token.parameter);
    else if (word.kind == Kind::Destination && word.action == Action::Skip)
        skipGroup();
}

void Reader::enterPn()
{
    state().destination = Destination::Pn;
    lists_.beginPn();
}

void Reader::pnControl(const ControlWord &word, const Token &token)
{
    if (word.action == Action::List)
        lists_.pnControl(ListWord(word.character), token.hasParameter, token.parameter);
}

void Reader::pnClosed()
{
    ParaState &para = stack_.back().para;
    para.list = lists_.endPn(&para.listLevel);
    if (para.list != 0)
        takeBackNumberText();
}

// The number a list item shows is drawn by its list. Older numbering often
// gives it before the \pn group that makes the paragraph an item: it is
// read, and taken back when that follows.
void Reader::enterListText(const ControlWord &word)
{
    if ((word.character == 0 && lists_.tableGiven()) || state().para.list != 0) {
        skipGroup();
    } else if (word.character != 0) {
        beginOutput();
        flushRun();
        state().numberText = true;
        numberText_ = NumberText{batch_.edits.size(), runText_.size(), 0, handedOver_, false};
    }
}

void Reader::numberTextClosed()
{
    flushRun();
    numberText_.textEnd = runText_.size();
    numberText_.closed = true;
}

// The number text read just before the \pn group of its paragraph goes:
// its text and the edits that show it, keeping the formats it defined.
void Reader::takeBackNumberText()
{
    NumberText &number = numberText_;
    if (!number.closed || number.batch != handedOver_ || runText_.size() != number.textEnd || !runEmpty()
        || number.firstEdit > batch_.edits.size()) {
        number = NumberText();
        return;
    }
    const auto shows = [](const Edit &edit) {
        return edit.kind == Edit::Text || edit.kind == Edit::Hidden || edit.kind == Edit::Picture;
    };
    for (size_t i = number.firstEdit; i < batch_.edits.size(); ++i) {
        const Edit &edit = batch_.edits[i];
        if ((edit.kind == Edit::Text || edit.kind == Edit::Hidden) && edit.from < number.textStart)
            return; // not the number's own: something else came between
    }
    batch_.edits.erase(std::remove_if(batch_.edits.begin() + qsizetype(number.firstEdit), batch_.edits.end(), shows),
                       batch_.edits.end());
    runText_.resize(number.textStart);
    runStart_ = number.textStart;
    number = NumberText();
}

} // namespace rtf::reading
