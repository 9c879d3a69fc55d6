// The count window, the help page and the milestone check.
#include "frmMain.h"

void frmMain::showCountWindow() {}
void frmMain::openHelpPage() {}
void frmMain::Timer3_Timer() {}
