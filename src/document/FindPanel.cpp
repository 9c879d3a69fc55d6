/*
 * Carries the search word from the panel's visible box to its hidden one and on to the document's
 * text box. connectFindPanel() must have run before typing, Enter or the buttons do anything;
 * searching and cancelling both end in closePanel().
 */
#include "FindPanel.h"

#include "Form1.h"
#include "GlyphFont.h"
#include "RichTextBox.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>

namespace {
void closePanel(Form1 *window)
{
    window->Text2->clear();
    window->Text1->clear();
    window->Frame2->hide();
}
} // namespace

QFont findLabelFont(const QString &caption, int width)
{
    // Tries 9.75, 9.5 and so on down to 6 points and stops at the first size that fits. A caption
    // too wide even at 6 is returned at 6.
    constexpr double largest = 9.75;
    constexpr double smallest = 6;
    QFont font = layoutFont(QStringLiteral("Times New Roman"), largest, true);
    for (double points = largest; points >= smallest; points -= 0.25) {
        font.setPointSizeF(points);
        if (QFontMetrics(font).horizontalAdvance(caption) <= width)
            break;
    }
    return font;
}

void connectFindPanel(Form1 *window)
{
    QObject::connect(window->Text1, &QLineEdit::textChanged, window->Text2, &QLineEdit::setText);
    QObject::connect(window->Text1, &QLineEdit::returnPressed, window, [window] { findWord(window); });
    QObject::connect(window->Command104, &QPushButton::clicked, window, [window] { findWord(window); });
    QObject::connect(window->Command105, &QPushButton::clicked, window, [window] { cancelFind(window); });
}

void showFindPanel(Form1 *window)
{
    if (!window)
        return;
    window->Frame2->show();
    window->Frame2->raise();
    window->Text1->setFocus(Qt::OtherFocusReason);
}

void findWord(Form1 *window)
{
    // The position found is not needed: the match is selected, and a word
    // that does not occur is passed over in silence.
    window->T1->Find(window->Text2->text());
    // Has to follow the search, because closing empties Text2, where the word is read from.
    closePanel(window);
}

void cancelFind(Form1 *window) { closePanel(window); }
