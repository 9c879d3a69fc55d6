// The Format and Edit commands on the active document: character sizes,
// alignment, colours, styles, the clipboard and the find panel.
#include "frmMain.h"

void frmMain::cut() {}
void frmMain::copy() {}
void frmMain::paste() {}
void frmMain::showFind() {}
void frmMain::setCharacterSize(double) {}
void frmMain::customSize() {}
void frmMain::setAlignment(int) {}
void frmMain::chooseBackgroundColor() {}
void frmMain::chooseTextColor() {}
void frmMain::toggleBold() {}
void frmMain::toggleItalic() {}
void frmMain::toggleUnderline() {}
