#pragma once
// How the splash window opens the main frame: the frame is made, prepared by
// the caller (start-up files, tests), and loaded; the splash window goes out
// of the way as soon as the frame is up, so a question asked over the frame
// never stands beside the artwork.

#include "frmSplash.h"

#include <functional>

class frmMain;

frmSplash::FrameOpener mainFrameOpener(std::function<void(frmMain &)> prepare = {});

// The frame a splash window opened, once its timer has fired.
frmMain *mainFrameOf(const frmSplash &splash);
