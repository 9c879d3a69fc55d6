#include "OnScreenKeyboard.h"

#include "Form1.h"
#include "GlyphFont.h"
#include "KeyPress.h"
#include "KeyTable.h"
#include "KeysAtCaret.h"
#include "RichTextBox.h"
#include "Twips.h"

#include <QFrame>
#include <QPushButton>

namespace {
// Numbers of the buttons that take a tooltip; the Advanced button has none.
constexpr int firstTooltipKey = 1;
constexpr int lastTooltipKey = 103;
constexpr int advancedKey = 65;
} // namespace

OnScreenKeyboard::OnScreenKeyboard(Form1 *form) : QObject(form), form_(form)
{
    for (const KeySpec &key : keyTable()) {
        if (key.place != KeyPlace::SpaceBar)
            createKey(key);
        if (QPushButton *button = form_->button(QLatin1String(key.name))) {
            const KeySpec *row = &key;
            connect(button, &QPushButton::clicked, this, [this, row] { press(*row); });
        }
    }
    connect(form_->Command65, &QPushButton::clicked, this,
            [this] { toggleAdvancedPanel(form_->Command65, form_->Frame1, form_->T1); });
    applyTooltips();
}

void OnScreenKeyboard::createKey(const KeySpec &key)
{
    QWidget *parent = key.place == KeyPlace::Panel ? static_cast<QWidget *>(form_->Frame1)
                                                   : static_cast<QWidget *>(form_);
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(key.name));
    button->setGeometry(twipsRect(keyLeftTwips(key), keyTopTwips(key), keySideTwips, keySideTwips));
    button->setFont(layoutFont(glyphFontName(), 14.25, true));
    button->setText(QString(QChar(key.code)));
}

void OnScreenKeyboard::applyTooltips()
{
    for (int number = firstTooltipKey; number <= lastTooltipKey; ++number) {
        if (number == advancedKey)
            continue;
        const QString name = QStringLiteral("Command%1").arg(number);
        const KeySpec *key = findKey(name);
        QPushButton *button = form_->button(name);
        if (key && button) {
            button->setToolTip(keyTooltip(*key, button->text()));
            button->setAccessibleName(keyAccessibleName(*key));
            button->setAccessibleDescription(keyAccessibleDescription(*key));
        }
    }
}

void OnScreenKeyboard::press(const KeySpec &key)
{
    if (keysTypeAtCaret())
        typeKeyAtCaret(form_->T1, key.code);
    else
        pressKey(form_->T1, key.code, key.caret);
}
