// Documents named on the command line, opened once the frame is shown, and
// those a later start hands over.
#include "frmMain.h"

#include "Command.h"

#include "DocumentFiles.h"
#include "Form1.h"
#include "RichTextBox.h"

#include <memory>

void frmMain::setStartupFiles(const QStringList &paths) { startupFiles_ = paths; }

void frmMain::openStartupFiles()
{
    startupFilesOpened_ = true;
    const QStringList paths = std::exchange(startupFiles_, {});
    newDocumentAfterFiles_ = std::exchange(newDocumentRequested_, false);
    openInNewWindows(paths);
}

void frmMain::requestNewDocumentWindow()
{
    if (!startupFilesOpened_) {
        newDocumentRequested_ = true;
        return;
    }
    runCommand(Command::NewDocument);
    comeToFront();
}

void frmMain::comeToFront()
{
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
}

void frmMain::openHandedOverFiles(const QStringList &paths)
{
    if (!startupFilesOpened_) {
        startupFiles_ += paths;
        return;
    }
    openInNewWindows(paths);
    comeToFront();
}

// Each file is read as Open reads it, into a window still outside the
// workspace, so a file that cannot be read gets Open's message and leaves
// no window and no used-up window number behind. A large file is read in
// the background, one file after the other, in the order given; the window
// comes once its file is read, and Esc meanwhile cancels it (no window).
void frmMain::openInNewWindows(const QStringList &paths)
{
    waitingToOpen_ += paths;
    if (!openingInNewWindow_)
        openNextInNewWindow();
}

void frmMain::openNextInNewWindow()
{
    while (!openingInNewWindow_ && !waitingToOpen_.isEmpty()) {
        const QString path = waitingToOpen_.takeFirst();
        auto *form = new Form1(this);
        form->hide();
        openingInNewWindow_ = true;
        const auto inBackground = std::make_shared<bool>(false);
        const auto intoWorkspace = [this, form] { newDocumentWindow(newDocumentCounter_, form); };
        const auto done = [this, form, path, inBackground](bool loaded) {
            openingInNewWindow_ = false;
            if (!loaded) {
                delete form;
            } else {
                form->T1->SetFocus(); // typing goes into the text, as in a new document
                // Read before anything followed the window: say again which file it
                // holds, for those that began following it with the workspace.
                emit form->fileLoaded(path);
            }
            if (*inBackground)
                openNextInNewWindow();
        };
        openDocumentFileThen(form, path, done, intoWorkspace);
        *inBackground = true;
    }
    if (!openingInNewWindow_ && std::exchange(newDocumentAfterFiles_, false))
        runCommand(Command::NewDocument);
}
