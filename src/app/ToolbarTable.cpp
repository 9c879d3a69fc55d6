/*
 * Holds the toolbar's layout as one fixed list in display order, and finds a button's command by
 * walking that same list. A button is known to the lookup by its key text alone, so changing a key
 * in a row also changes what commandForToolKey() accepts.
 */
#include "ToolbarTable.h"

const QList<ToolEntry> &toolbarTable()
{
    using K = ToolKind;
    using C = Command;
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // while the program runs.
    static const QList<ToolEntry> table = {
        {K::Push, "New", "document-new", "new", C::ToolbarNew},
        {K::Push, "Open", "document-open", "open", C::OpenDocument},
        {K::Push, "Save", "document-save", "save", C::SaveDocument},
        {K::Push, "Print", "document-print", "print", C::PrintFromToolbar},
        {K::Separator, "", "", "", C::None},
        {K::Separator, "", "", "", C::None},
        {K::Push, "Cut", "edit-cut", "cut", C::Cut},
        {K::Push, "Copy", "edit-copy", "copy", C::Copy},
        {K::Push, "Paste", "edit-paste", "paste", C::Paste},
        {K::Separator, "", "", "", C::None},
        {K::Separator, "", "", "", C::None},
        {K::Group, "Align Left", "format-justify-left", "align-left", C::AlignLeft},
        {K::Group, "Align Right", "format-justify-right", "align-right", C::AlignRight},
        {K::Group, "Center", "format-justify-center", "center", C::Center},
        {K::Separator, "", "", "", C::None},
        {K::Separator, "", "", "", C::None},
        {K::Push, "Bold", "format-text-bold", "bold", C::Bold},
        {K::Push, "Italic", "format-text-italic", "italic", C::Italic},
        {K::Push, "Underline", "format-text-underline", "underline", C::Underline},
        {K::Separator, "", "", "", C::None},
        {K::Separator, "", "", "", C::None},
        {K::Push, "Help", "help-contents", "help", C::Readme},
    };
    return table;
}

Command commandForToolKey(const QString &key)
{
    for (const ToolEntry &entry : toolbarTable()) {
        // Separators are no buttons and are passed over. The first match wins, so a second button
        // with the same key would never be reached. "Align Left" gives AlignLeft, while "align
        // left" runs through the list to None.
        if (entry.kind != ToolKind::Separator && key == QLatin1String(entry.key))
            return entry.command;
    }
    return Command::None;
}
