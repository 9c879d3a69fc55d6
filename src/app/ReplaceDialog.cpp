/*
 * Lays out the find and replace window and carries out its buttons on a text box asked for afresh
 * at each press through target_, so no pointer to a document's box is kept in between. Each action
 * reads the fields and check boxes at that moment, hands them to the functions of TextReplace.h
 * and puts the outcome on the status line. Apart from that, each edit the user makes in a field
 * passes through typedIntoField, so with a glyph map the searches get glyph codes. The dialog
 * keeps no search position of its own.
 */
#include "ReplaceDialog.h"

#include "ActiveGlyphMap.h"
#include "BusyCursor.h"
#include "GlyphFont.h"
#include "RichTextBox.h"
#include "TextReplace.h"
#include "TypedGlyphs.h"
#include "UnicodeToGlyph.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString replacedText(qsizetype count)
{
    // Only exactly 1 takes the singular; 0 would read "Replaced 0 occurrences", which replaceAll
    // avoids by showing nothingFoundText() instead.
    return count == 1 ? QStringLiteral("Replaced 1 occurrence")
                      : QStringLiteral("Replaced %1 occurrences").arg(count);
}

QString nothingFoundText() { return QStringLiteral("Nothing found"); }

ReplaceDialog::ReplaceDialog(std::function<RichTextBox *()> target, QWidget *parent)
    : QDialog(parent), target_(std::move(target)), findWhat_(new QLineEdit(this)),
      replaceWith_(new QLineEdit(this)), matchCase_(new QCheckBox(QStringLiteral("Match case"), this)),
      wholeWord_(new QCheckBox(QStringLiteral("Whole word"), this)),
      findNext_(new QPushButton(QStringLiteral("Find Next"), this)),
      replace_(new QPushButton(QStringLiteral("&Replace"), this)),
      replaceAll_(new QPushButton(QStringLiteral("Replace &All"), this)),
      close_(new QPushButton(QStringLiteral("Close"), this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    setWindowTitle(QStringLiteral("Replace"));
    // The user can switch or close documents while the dialog is open, which is why target_ has to
    // be asked at each press.
    setModal(false);
    findWhat_->setObjectName(QStringLiteral("findWhat"));
    replaceWith_->setObjectName(QStringLiteral("replaceWith"));
    matchCase_->setObjectName(QStringLiteral("matchCase"));
    wholeWord_->setObjectName(QStringLiteral("wholeWord"));
    findNext_->setObjectName(QStringLiteral("findNext"));
    replace_->setObjectName(QStringLiteral("replace"));
    replaceAll_->setObjectName(QStringLiteral("replaceAll"));
    close_->setObjectName(QStringLiteral("close"));
    status_->setObjectName(QStringLiteral("replaceStatus"));

    // The fields hold glyph codes and show them as the document does.
    const QFont glyphs = layoutFont(glyphFontName(), 12, true);
    findWhat_->setFont(glyphs);
    replaceWith_->setFont(glyphs);
    // Each glyph is its own letter: case counts unless the user says otherwise.
    matchCase_->setChecked(true);
    // Enter in either field presses Find Next.
    findNext_->setDefault(true);

    auto *fields = new QGridLayout;
    auto *findLabel = new QLabel(QStringLiteral("Find what"), this);
    auto *replaceLabel = new QLabel(QStringLiteral("Replace with"), this);
    findLabel->setBuddy(findWhat_);
    replaceLabel->setBuddy(replaceWith_);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(findWhat_, 0, 1);
    fields->addWidget(replaceLabel, 1, 0);
    fields->addWidget(replaceWith_, 1, 1);
    fields->addWidget(matchCase_, 2, 1);
    fields->addWidget(wholeWord_, 3, 1);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {findNext_, replace_, replaceAll_, close_}) {
        // A push button in a dialog is auto-default unless told otherwise, and would take over
        // Enter while it has the focus. With this off for the other three, Enter still means Find
        // Next when the focus is on Replace All; Space presses the focused button.
        button->setAutoDefault(button == findNext_);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addLayout(buttons);
    auto *whole = new QVBoxLayout(this);
    whole->addLayout(top);
    whole->addWidget(status_);

    // Each call puts its second widget right after its first, so the pairs must run from front to
    // back to form one chain.
    setTabOrder(findWhat_, replaceWith_);
    setTabOrder(replaceWith_, matchCase_);
    setTabOrder(matchCase_, wholeWord_);
    setTabOrder(wholeWord_, findNext_);
    setTabOrder(findNext_, replace_);
    setTabOrder(replace_, replaceAll_);
    setTabOrder(replaceAll_, close_);

    connect(findNext_, &QPushButton::clicked, this, &ReplaceDialog::findNext);
    connect(replace_, &QPushButton::clicked, this, &ReplaceDialog::replaceOne);
    connect(replaceAll_, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // textEdited comes only from the user's edits, not from setText(), so the setText() in
    // typedIntoField does not call it again; textChanged would. Text set by the program is
    // therefore not converted.
    for (QLineEdit *field : {findWhat_, replaceWith_})
        connect(field, &QLineEdit::textEdited, this, [this, field] { typedIntoField(field); });
}

void ReplaceDialog::present()
{
    // show() does nothing for a dialog that is already visible; raise() and activateWindow() bring
    // that one to the front.
    show();
    raise();
    activateWindow();
    findWhat_->setFocus(Qt::OtherFocusReason);
    findWhat_->selectAll();
}

QString ReplaceDialog::statusText() const { return status_->text(); }

void ReplaceDialog::showStatus(const QString &text) { status_->setText(text); }

// Converts the field's whole text once it holds Unicode Malayalam. Without a map, or with nothing
// to convert, it returns before setText(), which would clear the field's undo history.
void ReplaceDialog::typedIntoField(QLineEdit *field)
{
    const unicode::GlyphMap *map = unicode::ActiveGlyphMap::instance().map();
    if (!map || !unicode::UnicodeToGlyph::holdsMalayalam(field->text()))
        return;
    // The conversion can change the text's length, so it gets the cursor by pointer and moves it
    // to match. setText() leaves the cursor at the end, hence the position is set after it.
    int cursor = field->cursorPosition();
    const QString glyphs = unicode::glyphCodesOfField(*map, field->text(), &cursor);
    field->setText(glyphs);
    field->setCursorPosition(cursor);
}

namespace {
SearchOptions optionsOf(const QCheckBox *matchCase, const QCheckBox *wholeWord)
{
    SearchOptions options;
    options.matchCase = matchCase->isChecked();
    options.wholeWord = wholeWord->isChecked();
    return options;
}
} // namespace

void ReplaceDialog::findNext()
{
    // Calling an empty std::function throws, so target_ itself is tested before the box it
    // returns.
    RichTextBox *box = target_ ? target_() : nullptr;
    if (!box || findWhat_->text().isEmpty())
        return;
    const int found = findNextMatch(*box, findWhat_->text(), optionsOf(matchCase_, wholeWord_));
    // A negative result means no match. A match clears the line, so an older message does not
    // linger beside it.
    showStatus(found < 0 ? nothingFoundText() : QString());
}

void ReplaceDialog::replaceOne()
{
    RichTextBox *box = target_ ? target_() : nullptr;
    if (!box || findWhat_->text().isEmpty() || box->isReadOnly())
        return;
    const SearchOptions options = optionsOf(matchCase_, wholeWord_);
    // The selected match is replaced, then the next one is selected; with
    // none selected the first press only finds.
    const bool replaced = replaceSelectedMatch(*box, findWhat_->text(), replaceWith_->text(), options);
    // Must follow the replacement, or the selection would have moved off the match to be replaced.
    // After a replacement its result is not shown: with one match left, selected, the line says
    // "Replaced 1 occurrence" although next is negative, and "Nothing found" comes only at a
    // further press, provided the new text does not itself match.
    const int next = findNextMatch(*box, findWhat_->text(), options);
    if (replaced)
        showStatus(replacedText(1));
    else
        showStatus(next < 0 ? nothingFoundText() : QString());
}

void ReplaceDialog::replaceAll()
{
    RichTextBox *box = target_ ? target_() : nullptr;
    if (!box || findWhat_->text().isEmpty() || box->isReadOnly())
        return;
    BusyCursor busy;
    const qsizetype count = replaceAllMatches(*box, findWhat_->text(), replaceWith_->text(),
                                              optionsOf(matchCase_, wholeWord_));
    showStatus(count == 0 ? nothingFoundText() : replacedText(count));
}
