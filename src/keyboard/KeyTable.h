#pragma once
// The keys of the on-screen keyboard as data: one row a key. The rows are
// read once to build a window's buttons and again to answer a press.

#include <QString>
#include <array>

// Where the caret goes after a press: at the end of the text, or after the
// text with its outer blanks trimmed (so leading blanks pull it back).
enum class CaretRule { Trimmed, End };

// The main grid lies in the window, the panel keys in the Advanced panel;
// the space bar is a button the window makes itself.
enum class KeyPlace { MainGrid, Panel, SpaceBar };

struct KeySpec
{
    const char *name; // object name of the button, e.g. "Command9"
    int code;         // the glyph code it inserts
    int row;
    double column;    // one key sits between two columns
    CaretRule caret;
    KeyPlace place;
};

// The 101 glyph keys and the space bar.
const std::array<KeySpec, 102> &keyTable();

// The row for a button name, or nullptr.
const KeySpec *findKey(const QString &name);

// Glyph keys only: a key's top left corner in twips, in its parent (the
// window for the main grid, the panel for panel keys), and its side.
int keyLeftTwips(const KeySpec &key);
int keyTopTwips(const KeySpec &key);
constexpr int keySideTwips = 495;

// The tooltip of a key with the given caption: codes no physical key types
// say so, every other key shows its caption.
QString keyTooltip(const KeySpec &key, const QString &caption);

// What a screen reader says for a key, instead of the Latin letter its
// caption holds: the glyph code and the physical key that types the same
// code ("Glyph 97, key a"), or that none does.
QString keyAccessibleName(const KeySpec &key);
QString keyAccessibleDescription(const KeySpec &key);
