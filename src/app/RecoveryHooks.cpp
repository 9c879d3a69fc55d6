// Recovery copies of the open documents.
#include "frmMain.h"

void frmMain::startRecovery() {}
void frmMain::offerRecovery() {}
