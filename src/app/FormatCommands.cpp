// The Format and Edit commands on the active document: character sizes,
// alignment, colours, styles, the clipboard and the find panel. Each does
// nothing, and shows nothing, when there is no active document.
#include "frmMain.h"

#include "CommonDialog.h"
#include "FindPanel.h"
#include "Form1.h"
#include "Interaction.h"
#include "RichTextBox.h"

#include <QPointer>
#include <optional>

namespace {

// A custom size as typed: a number from 1 to 500 points, blanks around it
// ignored, a decimal fraction allowed.
std::optional<double> parseCharacterSize(const QString &entry)
{
    bool ok = false;
    const double points = entry.trimmed().toDouble(&ok);
    if (!ok || !(points >= 1 && points <= 500))
        return std::nullopt;
    return points;
}

// The active document's T1, or nullptr.
RichTextBox *activeBoxOf(const frmMain *frame)
{
    Form1 *document = frame->activeDocument();
    return document ? document->T1 : nullptr;
}

std::optional<QColor> askColor(CommonDialog *cd1)
{
    // A plain colour dialog. The cancel error is used here only to tell
    // Cancel from OK on the colour the dialog already holds, and is cleared
    // again either way: the toolbar's Print also sets it on this dialog, and
    // left set it would throw out of the next colour command. Cancel applies
    // nothing, where applying the colour held would paint a first cancelled
    // background black.
    cd1->Flags = 0;
    cd1->CancelError = true;
    try {
        cd1->ShowColor();
    } catch (const CommonDialogError &) {
        cd1->CancelError = false;
        return std::nullopt;
    }
    cd1->CancelError = false;
    return cd1->Color;
}

} // namespace

void frmMain::cut()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->cutToClipboard();
}

void frmMain::copy()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->copyToClipboard();
}

void frmMain::paste()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->pasteFromClipboard();
}

void frmMain::showFind() { showFindPanel(activeDocument()); }

void frmMain::setCharacterSize(double points)
{
    if (RichTextBox *box = activeBoxOf(this))
        box->setSelFontSize(points);
}

void frmMain::customSize()
{
    QPointer<RichTextBox> box = activeBoxOf(this);
    if (!box)
        return;
    const std::optional<QString> entry = interaction().inputBox(
        this, QStringLiteral("Enter Character Size between 1 and 500"), programTitle(), QString());
    const std::optional<double> points = parseCharacterSize(entry.value_or(QString()));
    if (!points) {
        interaction().messageBox(this, QStringLiteral("Invalid entry"), programTitle(), MsgIcon::None,
                                 MsgButtons::OK);
        return;
    }
    if (box) // the window may have closed while the input box was open
        box->setSelFontSize(*points);
}

void frmMain::setAlignment(int alignment)
{
    if (RichTextBox *box = activeBoxOf(this))
        box->setSelAlignment(alignment);
}

void frmMain::chooseBackgroundColor()
{
    QPointer<RichTextBox> box = activeBoxOf(this);
    if (!box)
        return;
    if (const std::optional<QColor> color = askColor(cd1); color && box)
        box->setBackColor(*color);
}

void frmMain::chooseTextColor()
{
    QPointer<RichTextBox> box = activeBoxOf(this);
    if (!box)
        return;
    if (const std::optional<QColor> color = askColor(cd1); color && box)
        box->setSelColor(*color);
}

void frmMain::toggleBold()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->setSelBold(!box->SelBold());
}

void frmMain::toggleItalic()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->setSelItalic(!box->SelItalic());
}

void frmMain::toggleUnderline()
{
    if (RichTextBox *box = activeBoxOf(this))
        box->setSelUnderline(!box->SelUnderline());
}
