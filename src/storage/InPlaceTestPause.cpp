/*
 * Reads the pause threshold from the environment, taking unset, malformed or non-positive values
 * as 0.
 */
#include "InPlaceTestPause.h"

#include <QThread>

qint64 inPlaceTestPauseAfter()
{
    bool ok = false;
    const qint64 after = qEnvironmentVariable("TULIVO_TEST_PAUSE_IN_PLACE_WRITE_AFTER_BYTES").toLongLong(&ok);
    return ok && after > 0 ? after : 0;
}

void pauseInPlaceWriteForTest() { QThread::sleep(60); }
