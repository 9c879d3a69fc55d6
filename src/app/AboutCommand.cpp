// Help > Behind Scenes: the about box.
#include "frmMain.h"

void frmMain::showAbout() {}
