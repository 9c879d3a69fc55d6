#include "DocumentFiles.h"

#include "BackgroundOpen.h"
#include "BusyCursor.h"
#include "CommonDialog.h"
#include "FileHistory.h"
#include "Form1.h"
#include "Interaction.h"
#include "OpenUndo.h"
#include "RichTextBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>

#include <new>


namespace {

// Open and save dialogs share the one filter and never raise on a cancel.
void prepareFileDialog(CommonDialog *dialog, const QString &title)
{
    dialog->Filter = QStringLiteral("Tulivo Files (*.TLO)|*.TLO");
    dialog->DialogTitle = title;
    dialog->CancelError = false;
}

// The box's error already names the file and the reason, on one line.
void reportFileError(Form1 *document, const QString &error)
{
    interaction().messageBox(document, error, programTitle(), MsgIcon::Critical, MsgButtons::OK);
}

enum class SaveOutcome { Saved, Cancelled, Failed };

// Another file already there is replaced only when the user says so; the
// window's own file is saved over without a question, so Save stays one Enter.
bool mayWriteTo(Form1 *document, const QString &path)
{
    if (!QFileInfo::exists(path) || fileHistory::sameFile(path, document->filePath()))
        return true;
    const QString text = QStringLiteral("%1 already exists. Do you want to replace it?")
                             .arg(QDir::toNativeSeparators(path));
    return interaction().messageBox(document, text, QStringLiteral("Tulivo: Save Document"), MsgIcon::Exclamation,
                                    MsgButtons::YesNo)
           == MsgAnswer::Yes;
}

// The save dialog on `dialog`, then the save; the same for the Save command
// and the save prompt. The dialog offers the window's own file, or starts in
// the folder last used; a No to replacing another file goes back to it.
SaveOutcome saveThrough(Form1 *document, CommonDialog *dialog)
{
    QString path;
    for (;;) {
        prepareFileDialog(dialog, QStringLiteral("Tulivo: Save Document "));
        const QString own = document->filePath();
        dialog->InitDir = own.isEmpty() ? fileHistory::lastFolder() : QFileInfo(own).absolutePath();
        dialog->FileName = own.isEmpty() ? QString() : QFileInfo(own).fileName();
        dialog->ShowSave();
        path = dialog->FileName;
        if (path.isEmpty())
            return SaveOutcome::Cancelled;
        fileHistory::setLastFolderOf(path);
        if (mayWriteTo(document, path))
            break;
    }
    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        saved = document->T1->SaveFile(path, &error);
    }
    if (!saved) {
        reportFileError(document, error);
        return SaveOutcome::Failed;
    }
    emit document->fileSaved(path);
    return SaveOutcome::Saved;
}

} // namespace

void openDocument(Form1 *document)
{
    if (!document)
        return;
    CommonDialog *dialog = document->cd1;
    prepareFileDialog(dialog, QStringLiteral("Tulivo Open"));
    dialog->InitDir = fileHistory::lastFolder();
    dialog->FileName.clear();
    dialog->ShowOpen();
    const QString path = dialog->FileName;
    if (path.isEmpty())
        return;
    fileHistory::setLastFolderOf(path);
    OpenUndo::attach(*document->T1); // what the window held comes back with Undo
    openDocumentFileThen(document, path);
}

void openDocumentFileThen(Form1 *document, const QString &path, std::function<void(bool loaded)> done,
                          std::function<void()> beforeSwap)
{
    QPointer<Form1> window = document;
    BackgroundOpen::open(*document, path, [window, path, done](BackgroundOpen::Outcome outcome, const QString &error) {
        if (window && outcome == BackgroundOpen::Outcome::Failed)
            reportFileError(window, error);
        if (window && outcome == BackgroundOpen::Outcome::Loaded)
            emit window->fileLoaded(path);
        if (done)
            done(window && outcome == BackgroundOpen::Outcome::Loaded);
    }, std::move(beforeSwap));
}

bool openDocumentFile(Form1 *document, const QString &path)
{
    QString error;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = document->T1->LoadFile(path, &error);
    }
    if (!loaded) {
        reportFileError(document, error);
        return false;
    }
    emit document->fileLoaded(path);
    return true;
}

void saveDocument(Form1 *document)
{
    if (!document)
        return;
    saveThrough(document, document->cd1);
}

void printDocument(Form1 *document, CommonDialog *dialog)
{
    if (!document || !dialog)
        return;
    // Any failure is passed over silently; only a cancel stops the command.
    try {
        dialog->DialogTitle = QStringLiteral("Print");
        dialog->CancelError = true;
        dialog->Flags = 264;
        if (document->T1->SelLength() != 0)
            dialog->Flags += 1;
        dialog->ShowPrinter();
    } catch (const CommonDialogError &error) {
        if (error.Number == cdlCancel)
            return;
    } catch (...) {
    }
    QPrinter *printer = dialog->hDC();
    PrintOutcome outcome;
    try {
        BusyCursor busy;
        outcome = document->T1->SelPrint(printer);
    } catch (const std::bad_alloc &) {
        outcome.error = QStringLiteral("there is not enough memory to print the document");
        outcome.outputBegun = true;
    } catch (...) {
        return;
    }
    if (outcome.printed || outcome.error.isEmpty())
        return;
    // A print into a file that stopped part-way leaves no file behind.
    if (outcome.outputBegun && printer && printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        QFile::remove(printer->outputFileName());
    interaction().messageBox(document, QStringLiteral("The document was not printed: %1.").arg(outcome.error),
                             programTitle(), MsgIcon::Critical, MsgButtons::OK);
}

void previewDocument(Form1 *document)
{
    if (!document)
        return;
    // The pages are drawn as Print draws them; printing from the preview is
    // the Print command itself, with its dialog.
    QPrinter printer(QPrinter::HighResolution);
    RichTextBox *box = document->T1;
    const bool print = interaction().printPreview(document, printer, [box](QPrinter *target) {
        try {
            box->SelPrint(target);
        } catch (...) {
        }
    });
    if (print)
        printDocument(document, document->cd1);
}

bool confirmClose(Form1 *document)
{
    const MsgAnswer answer = interaction().messageBox(
        document, QStringLiteral("File is not saved. Do you want to save it now ?"),
        QStringLiteral("Save program"), MsgIcon::Information, MsgButtons::YesNoCancel);
    switch (answer) {
    case MsgAnswer::Yes:
        // Only a save that was made lets the window go: a failed one, or a
        // cancelled dialog after the user asked to save, keeps it open.
        return saveThrough(document, document->cd1) == SaveOutcome::Saved;
    case MsgAnswer::Cancel:
        return false;
    default:
        return true;
    }
}
