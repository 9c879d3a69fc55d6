/*
 * Keeps the frame's two spelling menu items and the status bar's spelling panel in step with the
 * shared ActiveSpelling instance. One function writes all three, and it runs at set-up, after a
 * toggle and whenever ActiveSpelling signals a change. The widgets are looked up by name on each
 * call, so no state is held here. The set-up must come first, as it creates the panel the other
 * paths write to.
 */
#include "SpellingCommands.h"

#include "ActiveSpelling.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "SpellingMarks.h"
#include "StatusBar.h"
#include "frmMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

using spelling::ActiveSpelling;

namespace {

QAction *checkItem(const frmMain &frame) { return frame.menuItem(QStringLiteral("spelling")); }
QAction *nextItem(const frmMain &frame) { return frame.menuItem(QStringLiteral("nextmisspelt")); }

void showSpellingState(frmMain &frame)
{
    ActiveSpelling &spelling = ActiveSpelling::instance();
    const QString missing = spelling.missing();
    QAction *check = checkItem(frame);
    check->setEnabled(missing.isEmpty());
    check->setChecked(spelling.active());
    check->setToolTip(missing.isEmpty() ? QStringLiteral("Underline misspelt Malayalam words") : missing);
    // Follows active(), not missing(): switching the check off greys this item too, though map and
    // dictionary are present.
    nextItem(frame)->setEnabled(spelling.active());
    QLabel *panel = spellingPanel(frame);
    if (missing.isEmpty()) {
        panel->clear();
        panel->setToolTip(QString());
        panel->hide();
        return;
    }
    // Both can be lacking at once: the panel then reads "Spelling: no glyph map, no Malayalam
    // dictionary".
    QStringList lacking;
    if (!spelling.map())
        lacking << QStringLiteral("no glyph map");
    if (!spelling.checker())
        lacking << QStringLiteral("no Malayalam dictionary");
    panel->setText(QStringLiteral("Spelling: ") + lacking.join(QStringLiteral(", ")));
    panel->setToolTip(missing);
    panel->show();
}

} // namespace

// Null until setUpSpellingCommands has named the panel.
QLabel *spellingPanel(const frmMain &frame) { return frame.sbStatusBar->findChild<QLabel *>(QStringLiteral("spellingPanel")); }

void setUpSpellingCommands(frmMain &frame)
{
    auto *panel = new QLabel(frame.sbStatusBar);
    panel->setObjectName(QStringLiteral("spellingPanel"));
    panel->setFocusPolicy(Qt::NoFocus);
    panel->setMinimumWidth(1); // as the glyph font's panel: never widens the frame
    // Before the glyph font's panel: index 0 is the bar's stretching first panel.
    frame.sbStatusBar->insertPermanentWidget(1, panel);
    if (auto *menu = qobject_cast<QMenu *>(checkItem(frame)->parent()))
        menu->setToolTipsVisible(true); // the item's tooltip says what is missing
    // With the frame as context object the connection ends when the frame is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(&ActiveSpelling::instance(), &ActiveSpelling::changed, &frame,
                     [&frame] { showSpellingState(frame); });
    showSpellingState(frame);
}

void toggleSpellChecking(frmMain &frame)
{
    // The item's check mark has already flipped with the click.
    ActiveSpelling::instance().setWanted(checkItem(frame)->isChecked());
    // Sets the check mark back from active(), in case the wish could not be met.
    showSpellingState(frame);
}

void goToNextMisspelling(frmMain &frame)
{
    Form1 *document = frame.activeDocument();
    if (!document || !ActiveSpelling::instance().active())
        return;
    // Without marks on the text box, the message below is shown as well.
    SpellingMarks *marks = SpellingMarks::of(document->T1);
    if (marks && marks->selectNextMisspelling())
        return;
    frame.sbStatusBar->showMessage(QStringLiteral("No misspelt word"), 3000);
}
