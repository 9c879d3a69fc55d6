/*
 * Holds the on-screen keyboard as one constant table and derives from a row what a button needs.
 * The lookup turns a button's name into its row, the position functions turn place, row and column
 * into twips, and the text functions turn the glyph code into a tooltip and screen reader wording.
 * Code 128 is the dividing line for the texts: below it a physical key is named, from it upwards
 * none is. Nothing here changes at run time, so the functions can be called in any order.
 */
#include "KeyTable.h"

#include <QLatin1String>

namespace {

// The count is part of the type and the declaration in the header repeats it, so adding a key
// means changing both. Rows left out would be zero-filled and have a null name. Names do not
// follow the order on screen, and Command65 is absent because that is the Advanced button. Columns
// 8 to 10 and 16 of the main grid stay empty, which splits it into three blocks of keys.
const std::array<KeySpec, 102> table = {{
    {"Command1", 97, 0, 0, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command2", 65, 0, 1, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command3", 105, 0, 2, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command4", 117, 0, 3, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command5", 209, 0, 4, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command6", 101, 0, 5, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command7", 69, 0, 6, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command8", 111, 0, 7, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command9", 107, 0, 11, CaretRule::End, KeyPlace::MainGrid},
    {"Command10", 90, 0, 12, CaretRule::End, KeyPlace::MainGrid},
    {"Command11", 103, 0, 13, CaretRule::End, KeyPlace::MainGrid},
    {"Command12", 122, 0, 14, CaretRule::End, KeyPlace::MainGrid},
    {"Command13", 44, 0, 15, CaretRule::End, KeyPlace::MainGrid},
    {"Command14", 99, 0, 17, CaretRule::End, KeyPlace::MainGrid},
    {"Command15", 74, 0, 18, CaretRule::End, KeyPlace::MainGrid},
    {"Command16", 106, 0, 19, CaretRule::End, KeyPlace::MainGrid},
    {"Command17", 60, 0, 20, CaretRule::End, KeyPlace::MainGrid},
    {"Command18", 53, 0, 21, CaretRule::End, KeyPlace::MainGrid},
    {"Command45", 33, 1, 0, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command46", 64, 1, 1, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command47", 35, 1, 2, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command66", 36, 1, 3.5, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command48", 37, 1, 5, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command49", 94, 1, 6, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command50", 236, 1, 7, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command23", 56, 1, 11, CaretRule::End, KeyPlace::MainGrid},
    {"Command22", 79, 1, 12, CaretRule::End, KeyPlace::MainGrid},
    {"Command21", 68, 1, 13, CaretRule::End, KeyPlace::MainGrid},
    {"Command20", 49, 1, 14, CaretRule::End, KeyPlace::MainGrid},
    {"Command19", 52, 1, 15, CaretRule::End, KeyPlace::MainGrid},
    {"Command24", 116, 1, 17, CaretRule::Trimmed, KeyPlace::MainGrid},
    {"Command25", 54, 1, 18, CaretRule::End, KeyPlace::MainGrid},
    {"Command26", 100, 1, 19, CaretRule::End, KeyPlace::MainGrid},
    {"Command27", 34, 1, 20, CaretRule::End, KeyPlace::MainGrid},
    {"Command28", 78, 1, 21, CaretRule::End, KeyPlace::MainGrid},
    {"Command51", 42, 2, 0, CaretRule::End, KeyPlace::MainGrid},
    {"Command52", 40, 2, 1, CaretRule::End, KeyPlace::MainGrid},
    {"Command53", 41, 2, 2, CaretRule::End, KeyPlace::MainGrid},
    {"Command58", 45, 2, 3, CaretRule::End, KeyPlace::MainGrid},
    {"Command57", 43, 2, 4, CaretRule::End, KeyPlace::MainGrid},
    {"Command56", 124, 2, 5, CaretRule::End, KeyPlace::MainGrid},
    {"Command55", 126, 2, 6, CaretRule::End, KeyPlace::MainGrid},
    {"Command54", 238, 2, 7, CaretRule::End, KeyPlace::MainGrid},
    {"Command29", 112, 2, 11, CaretRule::End, KeyPlace::MainGrid},
    {"Command30", 102, 2, 12, CaretRule::End, KeyPlace::MainGrid},
    {"Command31", 98, 2, 13, CaretRule::End, KeyPlace::MainGrid},
    {"Command32", 70, 2, 14, CaretRule::End, KeyPlace::MainGrid},
    {"Command33", 109, 2, 15, CaretRule::End, KeyPlace::MainGrid},
    {"Command34", 121, 2, 17, CaretRule::End, KeyPlace::MainGrid},
    {"Command35", 82, 2, 18, CaretRule::End, KeyPlace::MainGrid},
    {"Command36", 76, 2, 19, CaretRule::End, KeyPlace::MainGrid},
    {"Command37", 118, 2, 20, CaretRule::End, KeyPlace::MainGrid},
    {"Command38", 119, 2, 21, CaretRule::End, KeyPlace::MainGrid},
    {"Command39", 72, 3, 11, CaretRule::End, KeyPlace::MainGrid},
    {"Command40", 115, 3, 12, CaretRule::End, KeyPlace::MainGrid},
    {"Command41", 104, 3, 13, CaretRule::End, KeyPlace::MainGrid},
    {"Command42", 81, 3, 14, CaretRule::End, KeyPlace::MainGrid},
    {"Command43", 232, 3, 15, CaretRule::End, KeyPlace::MainGrid},
    {"Command44", 63, 3, 17, CaretRule::End, KeyPlace::MainGrid},
    {"Command60", 114, 3, 18, CaretRule::End, KeyPlace::MainGrid},
    {"Command61", 108, 3, 19, CaretRule::End, KeyPlace::MainGrid},
    {"Command62", 61, 3, 20, CaretRule::End, KeyPlace::MainGrid},
    {"Command63", 55, 3, 21, CaretRule::End, KeyPlace::MainGrid},
    {"Command64", 87, 4, 11, CaretRule::End, KeyPlace::MainGrid},
    {"Command75", 92, 4, 12, CaretRule::End, KeyPlace::MainGrid},
    {"Command76", 88, 4, 13, CaretRule::End, KeyPlace::MainGrid},
    {"Command67", 120, 4, 14, CaretRule::End, KeyPlace::MainGrid},
    {"Command81", 113, 4, 15, CaretRule::End, KeyPlace::MainGrid},
    {"Command77", 96, 4, 17, CaretRule::End, KeyPlace::MainGrid},
    {"Command78", 84, 4, 18, CaretRule::End, KeyPlace::MainGrid},
    {"Command79", 85, 4, 19, CaretRule::End, KeyPlace::MainGrid},
    {"Command71", 83, 4, 20, CaretRule::End, KeyPlace::MainGrid},
    {"Command80", 50, 4, 21, CaretRule::End, KeyPlace::MainGrid},
    {"Command101", 51, 0, 0, CaretRule::End, KeyPlace::Panel},
    {"Command102", 57, 0, 1, CaretRule::End, KeyPlace::Panel},
    {"Command100", 48, 0, 2, CaretRule::End, KeyPlace::Panel},
    {"Command103", 95, 0, 3, CaretRule::End, KeyPlace::Panel},
    {"Command97", 163, 0, 4, CaretRule::End, KeyPlace::Panel},
    {"Command98", 91, 0, 5, CaretRule::End, KeyPlace::Panel},
    {"Command99", 123, 0, 6, CaretRule::End, KeyPlace::Panel},
    {"Command96", 125, 1, 0, CaretRule::End, KeyPlace::Panel},
    {"Command95", 58, 1, 1, CaretRule::End, KeyPlace::Panel},
    {"Command94", 39, 1, 2, CaretRule::End, KeyPlace::Panel},
    {"Command93", 62, 1, 3, CaretRule::End, KeyPlace::Panel},
    {"Command92", 47, 1, 4, CaretRule::End, KeyPlace::Panel},
    {"Command73", 59, 1, 5, CaretRule::End, KeyPlace::Panel},
    {"Command74", 73, 1, 6, CaretRule::End, KeyPlace::Panel},
    {"Command91", 170, 2, 0, CaretRule::End, KeyPlace::Panel},
    {"Command90", 186, 2, 1, CaretRule::End, KeyPlace::Panel},
    {"Command89", 191, 2, 2, CaretRule::End, KeyPlace::Panel},
    {"Command88", 172, 2, 3, CaretRule::End, KeyPlace::Panel},
    {"Command87", 189, 2, 4, CaretRule::End, KeyPlace::Panel},
    {"Command86", 188, 2, 5, CaretRule::End, KeyPlace::Panel},
    {"Command85", 161, 2, 6, CaretRule::End, KeyPlace::Panel},
    {"Command84", 171, 3, 0, CaretRule::End, KeyPlace::Panel},
    {"Command83", 187, 3, 1, CaretRule::End, KeyPlace::Panel},
    {"Command82", 166, 3, 2, CaretRule::End, KeyPlace::Panel},
    {"Command72", 220, 3, 3, CaretRule::End, KeyPlace::Panel},
    {"Command70", 162, 3, 4, CaretRule::End, KeyPlace::Panel},
    {"Command69", 165, 3, 5, CaretRule::End, KeyPlace::Panel},
    {"Command68", 237, 3, 6, CaretRule::End, KeyPlace::Panel},
    {"Command59", 32, 3, 0, CaretRule::End, KeyPlace::SpaceBar},
}};

// Pitch and origin of the two grids; keys are wider than the pitch across,
// so neighbours overlap a little.
constexpr int pitchAcross = 480;
// Larger than the key side of 495, so 105 twips stay free between one row and the next.
constexpr int pitchDown = 600;
// Measured in the window. The last column, 21, starts at 240 + 480 * 21 = 10320 twips, so its keys
// end at 10815.
constexpr int gridLeft = 240, gridTop = 240;
// Measured in the panel, not the window. The last panel column, 6, starts at 960 + 480 * 6 = 3840
// twips and ends at 4335.
constexpr int panelLeft = 960, panelTop = 360;

} // namespace

// Hands out the table itself, not a copy, so a pointer to a row stays valid for the whole run. The
// click handlers of OnScreenKeyboard keep such pointers.
const std::array<KeySpec, 102> &keyTable() { return table; }

// Walks the rows from the top and compares whole names, with case. A name without a row, such as
// "Command65", gives nullptr, so callers have to test the result.
const KeySpec *findKey(const QString &name)
{
    for (const KeySpec &key : table) {
        if (name == QLatin1String(key.name))
            return &key;
    }
    return nullptr;
}

int keyLeftTwips(const KeySpec &key)
{
    // Every place other than the panel takes the window's origin. The space bar's row would
    // therefore get a corner in the main grid, which is why the result is meant for glyph keys
    // only.
    const int origin = key.place == KeyPlace::Panel ? panelLeft : gridLeft;
    // The column is a double, so the product is cut to whole twips after multiplying. Command66 in
    // column 3.5 gives 240 + 1680 = 1920; cutting the column first would put it at 1680, on the
    // key in column 3.
    return origin + int(pitchAcross * key.column);
}

int keyTopTwips(const KeySpec &key)
{
    const int origin = key.place == KeyPlace::Panel ? panelTop : gridTop;
    // Rows are whole numbers, so this needs no conversion: row 4 of the main grid starts at 240 +
    // 600 * 4 = 2640 twips.
    return origin + pitchDown * key.row;
}

QString keyTooltip(const KeySpec &key, const QString &caption)
{
    // The caption is ignored from 128 upwards: code 209 gets the fixed sentence, while code 97
    // shows the caption passed in. keyAccessibleDescription relies on this when it passes an empty
    // caption.
    if (key.code >= 128)
        return QStringLiteral("No Keyboard Shortcut Key. Press This Button To insert");
    return caption;
}

namespace {
// The physical key for a code below 128, as a reader should say it.
QString physicalKey(int code)
{
    const QChar ch(code);
    // A blank would be silent or invisible in the sentence, so it is given a word.
    if (ch == QLatin1Char(' '))
        return QStringLiteral("Space");
    // Only capital letters get the Shift prefix, so 65 becomes "Shift+A". A sign such as 33 is
    // returned as "!" itself, even where a layout needs Shift to type it.
    if (ch.isUpper())
        return QStringLiteral("Shift+") + ch;
    return ch;
}
} // namespace

QString keyAccessibleName(const KeySpec &key)
{
    if (key.code >= 128)
        return QStringLiteral("Glyph %1").arg(key.code);
    // The number is filled in first and the key last. Code 37 types a percent sign, and as no
    // further arg follows, that sign cannot be taken for a place marker.
    return QStringLiteral("Glyph %1, key %2").arg(key.code).arg(physicalKey(key.code));
}

QString keyAccessibleDescription(const KeySpec &key)
{
    // Reuses the tooltip's sentence so that both texts stay the same; the empty caption is never
    // shown, because this branch has already established a code of 128 or more.
    if (key.code >= 128)
        return QStringLiteral("Inserts glyph code %1. %2").arg(key.code).arg(keyTooltip(key, QString()));
    // Code 32 reads "Inserts glyph code 32, as the key Space does".
    return QStringLiteral("Inserts glyph code %1, as the key %2 does").arg(key.code).arg(physicalKey(key.code));
}
