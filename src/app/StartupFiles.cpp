// Documents named on the command line, opened once the frame is shown, and
// those a later start hands over.
#include "frmMain.h"

#include "Command.h"

#include "DocumentFiles.h"
#include "Form1.h"
#include "RichTextBox.h"

void frmMain::setStartupFiles(const QStringList &paths) { startupFiles_ = paths; }

void frmMain::openStartupFiles()
{
    startupFilesOpened_ = true;
    const QStringList paths = std::exchange(startupFiles_, {});
    openInNewWindows(paths);
    if (std::exchange(newDocumentRequested_, false))
        runCommand(Command::NewDocument);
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
// no window and no used-up window number behind.
void frmMain::openInNewWindows(const QStringList &paths)
{
    for (const QString &path : paths) {
        auto *form = new Form1(this);
        form->hide();
        if (!openDocumentFile(form, path)) {
            delete form;
            continue;
        }
        newDocumentWindow(newDocumentCounter_, form);
        form->T1->SetFocus(); // typing goes into the text, as in a new document
        // Read before anything followed the window: say again which file it
        // holds, for those that began following it with the workspace.
        emit form->fileLoaded(path);
    }
}
