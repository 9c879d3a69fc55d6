/*
 * Builds the function that creates the main frame for the splash window. Hiding the splash is
 * connected before loadAndShow, so a frameShown emitted during loading is not missed.
 */
#include "MainFrameOpener.h"

#include "frmMain.h"

frmSplash::FrameOpener mainFrameOpener(std::function<void(frmMain &)> prepare)
{
    return [prepare = std::move(prepare)](frmSplash &splash) -> QWidget * {
        auto *frame = new frmMain;
        if (prepare)
            prepare(*frame);
        QObject::connect(frame, &frmMain::frameShown, &splash, &QWidget::hide);
        frame->loadAndShow();
        return frame;
    };
}

frmMain *mainFrameOf(const frmSplash &splash) { return qobject_cast<frmMain *>(splash.frame()); }
