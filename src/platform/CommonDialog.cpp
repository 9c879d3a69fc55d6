/*
 * Holds the settings and results of the file, printer and colour dialogs, while interaction() runs
 * the dialogs themselves. A caller fills the fields, calls a Show method or setAction, and reads
 * the answer from the same object. Every dismissed dialog ends in cancelled(), which throws only
 * when CancelError is set.
 */
#include "CommonDialog.h"

#include "Interaction.h"

#include <QDir>
#include <QPrinter>
#include <QStringList>
#include <QWidget>

CommonDialog::CommonDialog(QWidget *owner) : QObject(owner), owner_(owner)
{
    setObjectName(QStringLiteral("cd1"));
}

CommonDialog::~CommonDialog() = default;

QString CommonDialog::qtNameFilter() const
{
    // "A (*.x)|*.x|B|*.y" -> "A (*.x);;B (*.y)": Qt takes the patterns from the
    // parentheses, so a description that lacks them gets them added.
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so a last description without patterns is dropped.
    // "Text|*.txt;*.rtf" becomes "Text (*.txt *.rtf)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (%1)").arg(patterns);
        filters.append(description);
    }
    return filters.join(QStringLiteral(";;"));
}

void CommonDialog::cancelled()
{
    if (CancelError)
        throw CommonDialogError(cdlCancel);
}

void CommonDialog::ShowOpen()
{
    // The answer overwrites FileName even when the dialog is dismissed, so an earlier name is
    // lost.
    FileName = interaction().openFileName(owner_, DialogTitle, qtNameFilter(), InitDir);
    if (FileName.isEmpty())
        cancelled();
}

void CommonDialog::ShowSave()
{
    // With both set, "/a" and "b.rtf" offer "/a/b.rtf"; an absolute FileName is offered unchanged,
    // as QDir::filePath ignores the folder then.
    const QString offered = FileName.isEmpty() ? InitDir
                            : InitDir.isEmpty() ? FileName
                                                : QDir(InitDir).filePath(FileName);
    FileName = interaction().saveFileName(owner_, DialogTitle, qtNameFilter(), offered);
    if (FileName.isEmpty())
        cancelled();
}

void CommonDialog::ShowPrinter()
{
    // The new printer replaces the stored one only after acceptance, so a dismissed dialog keeps
    // the earlier choice.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!interaction().printDialog(owner_, *printer, DialogTitle, (Flags & 1) != 0)) {
        cancelled();
        return;
    }
    printer_ = std::move(printer);
}

void CommonDialog::ShowColor()
{
    if (const std::optional<QColor> chosen = interaction().colorDialog(owner_, Color))
        Color = *chosen;
    else
        cancelled();
}

void CommonDialog::setAction(int action)
{
    switch (action) {
    case 1: ShowOpen(); break;
    case 2: ShowSave(); break;
    case 3: ShowColor(); break;
    case 5: ShowPrinter(); break;
    // Any other number, 4 included, does nothing and raises no error.
    default: break;
    }
}

// The object keeps ownership. The pointer is null until a print dialog is accepted, and the next
// accepted one makes it dangle.
QPrinter *CommonDialog::hDC() const { return printer_.get(); }
