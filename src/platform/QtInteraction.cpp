/*
 * Carries out the program's dialogs and process calls with Qt, and holds the pointer to the
 * implementation in force. Callers reach it through interaction(), and setInteraction() swaps the
 * pointer, so a replacement takes effect from the next call. The dialog methods build a dialog on
 * the stack or call a static Qt helper, block until it closes, and turn Qt's result into the
 * interface's own types. A cancel becomes an empty string, an empty optional or false, and data
 * passed in for editing is written back on acceptance.
 */
#include "QtInteraction.h"

#include "PageSetupDialog.h"
#include "PrintPreview.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

Interaction::~Interaction() = default;

namespace {
// Returns a reference to the pointer, so the same function serves for reading and replacing it.
// The local statics are built on first use, which makes the default available however early the
// first call comes.
Interaction *&current()
{
    static QtInteraction real;
    static Interaction *active = &real;
    return active;
}
} // namespace

Interaction &interaction() { return *current(); }

// Pass the returned pointer back in to undo the swap. The replacement must be non-null and stay
// alive while installed, since interaction() dereferences it.
Interaction *setInteraction(Interaction *replacement)
{
    Interaction *previous = current();
    current() = replacement;
    return previous;
}

MsgAnswer QtInteraction::messageBox(QWidget *parent, const QString &text, const QString &title,
                                    MsgIcon icon, MsgButtons buttons)
{
    QMessageBox box(parent);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? programTitle() : title);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (buttons) {
    case MsgButtons::OK:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    // Ok is not listed here; it drops through to the final return.
    switch (box.exec()) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    default: break;
    }
    // Escape or the close button on a box with a Cancel button means Cancel.
    if (buttons == MsgButtons::YesNoCancel)
        return MsgAnswer::Cancel;
    // A Yes/No box closed without either answer counts as No, so closing it never agrees to the
    // question.
    return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::OK;
}

std::optional<QString> QtInteraction::inputBox(QWidget *parent, const QString &prompt,
                                               const QString &title, const QString &initial)
{
    // The flag tells an accepted empty text from a cancel, as the returned string is empty in both
    // cases.
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title.isEmpty() ? programTitle() : title,
                                               prompt, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtInteraction::openFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                    const QString &startAt)
{
    return QFileDialog::getOpenFileName(parent, title, startAt, nameFilter);
}

QString QtInteraction::saveFileName(QWidget *parent, const QString &title, const QString &nameFilter,
                                    const QString &startAt)
{
    // The program asks itself before it replaces another file, and uses the
    // typed name exactly as given. A file's path in `startAt` is offered
    // selected, so Enter takes it.
    QFileDialog dialog(parent, title, startAt, nameFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(QString());
    // The list is checked as well as the result, because constFirst() needs at least one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

bool QtInteraction::printDialog(QWidget *parent, QPrinter &printer, const QString &title,
                                bool selectionPreselected)
{
    // The dialog works on the caller's printer, so the accepted choices are found there
    // afterwards.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(title);
    // No page-range choice; the selection choice is offered when there is one.
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options &= ~QAbstractPrintDialog::PrintPageRange;
    // The option makes the selection choice available and the print range makes it the one
    // selected at the start; both are needed for a preselection.
    if (selectionPreselected) {
        options |= QAbstractPrintDialog::PrintSelection;
        printer.setPrintRange(QPrinter::Selection);
    }
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

bool QtInteraction::pageSetupDialog(QWidget *parent, QPageLayout &page)
{
    PageSetupDialog dialog(page, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Assigned after acceptance, so a cancel leaves the caller's layout untouched.
    page = dialog.pageLayout();
    return true;
}

bool QtInteraction::printPreview(QWidget *parent, QPrinter &printer, const std::function<void(QPrinter *)> &paint)
{
    PrintPreview dialog(printer, paint, parent);
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QColor> QtInteraction::colorDialog(QWidget *parent, const QColor &initial)
{
    QColorDialog dialog(initial, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedColor();
}

bool QtInteraction::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool QtInteraction::startProgram(const QString &path, const QStringList &arguments)
{
    // The result tells whether the program could be started, not how it ended.
    return QProcess::startDetached(path, arguments);
}

void QtInteraction::endProgram(int exitCode)
{
    // _Exit runs no exit handlers or static destructors and need not write out buffered output, so
    // both streams are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}
