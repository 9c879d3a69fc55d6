#pragma once
// The on-screen keyboard of one document window: builds the glyph keys from
// the key table, gives every key its tooltip and its accessible name and
// description, and answers the clicks of the keys, the space bar and the
// Advanced button.

#include <QObject>

class Form1;
struct KeySpec;

class OnScreenKeyboard : public QObject
{
    Q_OBJECT
public:
    explicit OnScreenKeyboard(Form1 *form);

private:
    void createKey(const KeySpec &key);
    void applyTooltips();
    void press(const KeySpec &key);

    Form1 *form_;
};
