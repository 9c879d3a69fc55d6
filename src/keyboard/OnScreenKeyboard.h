#pragma once
// The on-screen keyboard of one document window: builds the glyph keys from
// the key table, gives every key its tooltip and its accessible name and
// description, and answers the clicks of the keys, the space bar and the
// Advanced button.

#include <QObject>

class QPushButton;
class RichTextBox;
struct KeySpec;

// The parts of a document window the keyboard builds on and types into.
struct KeyboardParts
{
    QWidget *window;        // holds the main keys
    QWidget *panel;         // the Advanced panel, Frame1
    QPushButton *advanced;  // the button that shows and hides it
    RichTextBox *box;       // where the keys type, T1
};

class OnScreenKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit OnScreenKeyboard(const KeyboardParts &parts);

private:
    void createKey(const KeySpec &key);
    void applyTooltips();
    void press(const KeySpec &key);
    QPushButton *keyButton(const QString &name) const;

    KeyboardParts parts_;
};
