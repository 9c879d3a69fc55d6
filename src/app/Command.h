#pragma once

// Every command the main frame's menus and toolbar can run. A menu item and a
// toolbar button of the same command share one implementation.
enum class Command {
    None,
    NewDocument,   // File > New Document
    NewWindow,     // Window > New Window
    ToolbarNew,    // toolbar New; numbers its windows with a counter of its own
    OpenDocument,
    SaveDocument,
    PrintFromMenu,    // uses the active document's dialog
    PrintFromToolbar, // uses the main frame's dialog
    ExitProgram,
    Cut,
    Copy,
    Paste,
    Find,
    CharacterSize, // with the size in points
    CustomSize,
    AlignLeft,
    AlignRight,
    Center,
    BackgroundColor,
    TextColor,
    Bold,
    Italic,
    Underline,
    Cascade,
    TileHorizontal,
    TileVertical,
    ArrangeIcons,
    ToggleStatusBar,
    ToggleToolBar,
    CountWindow,
    Readme,
    About,
    ExportUnicode,  // File > Export as Unicode...
    ImportUnicode,  // File > Import Unicode...
    ChooseGlyphMap, // File > Glyph Map...
    UnicodePreview, // View > Unicode Preview
    CheckSpelling,  // Edit > Check Spelling
    NextMisspelling, // Edit > Next Misspelt Word (F7)
    PageSetup,      // File > Page Setup...
    PrintPreview,   // File > Print Preview
    RecentFile,     // File > 1 to 4, with the number
    Undo,
    Redo,
    SelectAll,
    Replace,     // Edit > Replace...
    ZoomIn,
    ZoomOut,
    ActualSize,
    KeysAtCaret, // View > Keys Type at the Caret
    CopyAsUnicode,  // Edit > Copy as Unicode
};
