#pragma once
// For the tests of an in-place write cut off part-way: with
// TULIVO_TEST_PAUSE_IN_PLACE_WRITE_AFTER_BYTES=N in the environment, an
// in-place write stops for a minute once N bytes of the new content are on
// the disk and that step is in its journal, so that a test can kill the
// program there. Without it, writes pass straight through.

#include <QtGlobal>

// N, or 0 when the environment asks for no pause.
qint64 inPlaceTestPauseAfter();
// The pause itself.
void pauseInPlaceWriteForTest();
