// Documents named on the command line, opened once the frame is shown.
#include "frmMain.h"

void frmMain::openStartupFiles() {}
