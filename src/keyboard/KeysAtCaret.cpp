#include "KeysAtCaret.h"

#include "RichTextBox.h"

#include <QSettings>
#include <QTextCursor>

#include <optional>

namespace {
const char *const settingKey = "keyboard/keysTypeAtCaret";
std::optional<bool> cached; // read once: a key press must not read a file

QSettings settings() { return QSettings(QStringLiteral("Tulivo"), QStringLiteral("Tulivo")); }
} // namespace

bool keysTypeAtCaret()
{
    if (!cached)
        cached = settings().value(QLatin1String(settingKey), false).toBool();
    return *cached;
}

void setKeysTypeAtCaret(bool on)
{
    cached = on;
    QSettings store = settings();
    store.setValue(QLatin1String(settingKey), on);
    store.sync();
}

void reloadKeysTypeAtCaret() { cached.reset(); }

void typeKeyAtCaret(RichTextBox *box, int code)
{
    if (box->isReadOnly())
        return; // a large paste is being built
    QTextCursor cursor = box->textCursor();
    // The format typing at the caret would use (after a style press too).
    cursor.insertText(QString(QChar(code)), box->currentCharFormat());
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    box->SetFocus();
}
