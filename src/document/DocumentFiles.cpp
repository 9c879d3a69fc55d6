#include "DocumentFiles.h"

#include "BusyCursor.h"
#include "CommonDialog.h"
#include "Form1.h"
#include "Interaction.h"
#include "OpenUndo.h"
#include "RichTextBox.h"

#include <QFile>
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

// The save dialog on `dialog`, then the save; the same for the Save command
// and the save prompt.
SaveOutcome saveThrough(Form1 *document, CommonDialog *dialog)
{
    prepareFileDialog(dialog, QStringLiteral("Tulivo: Save Document "));
    dialog->ShowSave();
    const QString path = dialog->FileName;
    if (path.isEmpty())
        return SaveOutcome::Cancelled;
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
    dialog->ShowOpen();
    const QString path = dialog->FileName;
    if (path.isEmpty())
        return;
    OpenUndo::attach(*document->T1); // what the window held comes back with Undo
    openDocumentFile(document, path);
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
