#pragma once
#include "Command.h"

#include <QList>

enum class MenuMark { None, Fixed, Toggle };

// One row of the menu tree. Rows are in display order; a row followed by
// rows one level deeper is a menu (or submenu) holding them. A top-level row
// with no rows under it is one of the empty spacer items between menus.
struct MenuEntry
{
    int depth;            // 0 menu bar, 1 menu item, 2 submenu item
    const char *name;     // objectName of the action (and of the menu)
    const char *caption;  // "-" is a separator
    const char *shortcut; // QKeySequence portable text, or "" for none; "; " between two keys
    Command command;
    double value;         // the size of a character-size item
    MenuMark mark;
};

const QList<MenuEntry> &menuTable();
