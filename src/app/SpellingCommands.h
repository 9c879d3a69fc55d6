#pragma once
// The frame's spelling commands: Edit > "Check Spelling" (a check mark, on
// by default when a glyph map and a Malayalam dictionary are found) and
// "Next Misspelt Word" (F7). Without a map or a dictionary both are
// disabled, and the item's tooltip and the status bar's spelling panel say
// which is missing and how to get it; nothing is asked at start-up.

class QLabel;
class frmMain;

// In the frame's constructor, once its menus and status bar exist.
void setUpSpellingCommands(frmMain &frame);
void toggleSpellChecking(frmMain &frame);
void goToNextMisspelling(frmMain &frame);
// The status bar's spelling panel.
QLabel *spellingPanel(const frmMain &frame);
