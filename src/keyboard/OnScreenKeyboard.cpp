/*
 * Makes a button for each glyph key in the table and sends its clicks to the text box. The space
 * bar and the Advanced button must already exist, since they are only connected here. Buttons are
 * found again by object name, so those names must be unique within the window.
 */
#include "OnScreenKeyboard.h"

#include "GlyphFont.h"
#include "KeyPress.h"
#include "KeyTable.h"
#include "KeysAtCaret.h"
#include "RichTextBox.h"
#include "Twips.h"

#include <QPushButton>

namespace {
// Numbers of the buttons that take a tooltip; the Advanced button has none.
constexpr int firstTooltipKey = 1;
constexpr int lastTooltipKey = 103;
constexpr int advancedKey = 65;
} // namespace

OnScreenKeyboard::OnScreenKeyboard(const KeyboardParts &parts) : QObject(parts.window), parts_(parts)
{
    for (const KeySpec &key : keyTable()) {
        if (key.place != KeyPlace::SpaceBar)
            createKey(key);
        // The lookup searches all descendants of the window, so the panel must lie inside it or
        // its keys stay unconnected.
        if (QPushButton *button = keyButton(QLatin1String(key.name))) {
            // The loop variable is a reference, so this address is that of the table's own row and
            // outlives the loop.
            const KeySpec *row = &key;
            connect(button, &QPushButton::clicked, this, [this, row] { press(*row); });
        }
    }
    connect(parts_.advanced, &QPushButton::clicked, this,
            [this] { toggleAdvancedPanel(parts_.advanced, parts_.panel, parts_.box); });
    // Runs last because the tooltips are built from captions that createKey sets.
    applyTooltips();
}

// Qt does not show children added to a visible parent by itself, so the keyboard has to be built
// before the window is shown.
void OnScreenKeyboard::createKey(const KeySpec &key)
{
    QWidget *parent = key.place == KeyPlace::Panel ? parts_.panel : parts_.window;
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
        QPushButton *button = keyButton(name);
        if (key && button) {
            button->setToolTip(keyTooltip(*key, button->text()));
            button->setAccessibleName(keyAccessibleName(*key));
            button->setAccessibleDescription(keyAccessibleDescription(*key));
        }
    }
}

void OnScreenKeyboard::press(const KeySpec &key)
{
    // The setting is asked at each click, so a change applies from the next key on. The row's
    // caret rule matters only when appending.
    if (keysTypeAtCaret())
        typeKeyAtCaret(parts_.box, key.code);
    else
        pressKey(parts_.box, key.code, key.caret);
}

QPushButton *OnScreenKeyboard::keyButton(const QString &name) const
{
    return parts_.window->findChild<QPushButton *>(name);
}
