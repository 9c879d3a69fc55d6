#pragma once
#include "Command.h"

#include <QList>
#include <QString>

enum class ToolKind { Push, Group, Separator };

// One toolbar position. A button's key, tooltip and image key are the same text.
struct ToolEntry
{
    ToolKind kind;
    const char *key;
    const char *themeIcon; // freedesktop icon name tried first
    const char *image;     // our own image in resources/icons
    Command command;
};

const QList<ToolEntry> &toolbarTable();

// The command for a clicked button's key: exact, case-sensitive match;
// Command::None for any other key.
Command commandForToolKey(const QString &key);
