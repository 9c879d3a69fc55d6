// Edit > Undo, Redo, Select All and Replace, View > Zoom and Keys Type at
// the Caret, the document's status panels and files dropped on the frame.
#include "ActiveGlyphMap.h"
#include "DocumentFiles.h"
#include "Form1.h"
#include "KeysAtCaret.h"
#include "ReplaceDialog.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "StatusBar.h"
#include "TestSupport.h"
#include "TextZoom.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QtTest>

namespace {

// Owns a shown main frame for the length of one test. `frame->` reaches frmMain through
// operator->, while `frame.newDocument()` and `frame.frame` are the struct's own. The QPointer
// turns null if the window is deleted elsewhere, and deleting null does nothing.
struct ShownFrame
{
    ShownFrame() : frame(new frmMain)
    {
        frame->loadAndShow();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }
    ~ShownFrame() { delete frame.data(); }
    frmMain *operator->() const { return frame; }
    // Goes through the menu item as a user would, and relies on the new window being the active
    // one as soon as trigger() returns.
    Form1 *newDocument() const
    {
        frame->menuItem("new")->trigger();
        return frame->activeDocument();
    }
    QPointer<frmMain> frame;
};

// The items of this file and whether each is enabled, as "name=1".
QStringList states(frmMain *frame)
{
    // The order is fixed and the same as in expectStates(), so two lists compare item by item and
    // a failed QCOMPARE shows the first item that differs, such as "redo=0" against "redo=1".
    QStringList out;
    for (const char *name : {"undo", "redo", "selectall", "replace", "zoomin", "zoomout", "actualsize"})
        out << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(frame->menuItem(QLatin1String(name))->isEnabled());
    return out;
}

// Builds the list states() should give from the names of the enabled items, separated by spaces.
// "undo replace" gives "undo=1", "redo=0", "selectall=0", "replace=1" and 0 for the rest, so an
// item left out is expected to be disabled.
QStringList expectStates(const QString &enabled)
{
    QStringList out;
    const QStringList on = enabled.split(' ', Qt::SkipEmptyParts);
    for (const char *name : {"undo", "redo", "selectall", "replace", "zoomin", "zoomout", "actualsize"})
        out << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(on.contains(QLatin1String(name)));
    return out;
}

void key(QWidget *to, Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(to, code, modifiers);
}

QString u8(const char *text) { return QString::fromUtf8(text); }

// A key whose event carries Unicode text, as an xkb Malayalam layout gives.
void typeText(QWidget *to, const QString &text)
{
    // The key code is 0, so only the event's text tells the receiver what was typed. sendEvent()
    // delivers before it returns, which is why the events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

} // namespace

// QtTest runs initTestCase() first and then the other slots in the order declared. Each test makes
// its own frame, but the settings folder, the glyph map and the clipboard are shared, so a test
// that changes a setting has to put it back.
class TestEditCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void itemsAreEnabledWhenTheyCanAct();
    void undoAndRedoDoWhatTheKeysDo();
    void redoKeys();
    void selectAll();
    void replaceDialogLayout();
    void replaceAllIsOneStepAndSaysHowMany();
    void replaceOneAtATime();
    void replaceFieldsTakeUnicodeAsGlyphCodes();
    void zoomIsPerWindowAndShown();
    void caretAndWordPanels();
    void keysTypeAtTheCaretSetting();
    void droppedFilesOpenInNewWindows();
    void droppedTextGoesWhereItIsDropped();

private:
    // Lives as long as the test object, since settings are written and read here during the whole
    // run; the folder is removed with it.
    QTemporaryDir data_;
};

// The order matters: the environment is set before anything reads settings or the map, and the map
// is copied before it is reloaded. A failure here keeps QtTest from running the tests, which would
// otherwise compare glyph codes without a map.
void TestEditCommands::initTestCase()
{
    // Settings and the glyph map in a folder of the test's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data_.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.filePath("data")));
    // QFile::copy() makes no folders, so the target's folder has to exist first.
    QDir().mkpath(data_.filePath("data/Tulivo"));
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"),
                        data_.filePath("data/Tulivo/glyphs.map")));
    unicode::ActiveGlyphMap::instance().reload();
    QVERIFY(unicode::ActiveGlyphMap::instance().map());
    reloadKeysTypeAtCaret();
}

// Walks one document through the states that switch items on and off. The items follow a change a
// moment later, so their states are polled with QTRY_COMPARE, while the text itself is compared at
// once.
void TestEditCommands::itemsAreEnabledWhenTheyCanAct()
{
    // Declared before the frame and so destroyed after it: the scripted answers are still there
    // while the frame is being deleted.
    ScriptedInteraction scripted;
    ShownFrame frame;
    QTRY_COMPARE(states(frame.frame), expectStates(""));
    Form1 *doc = frame.newDocument();
    // An empty document has nothing to select or undo, and at 100% there is no zoom to reset;
    // Replace and both zoom directions are open already.
    QTRY_COMPARE(states(frame.frame), expectStates("replace zoomin zoomout"));
    QTest::keyClicks(doc->T1, "ab");
    QTRY_COMPARE(states(frame.frame), expectStates("undo selectall replace zoomin zoomout"));
    frame->menuItem("undo")->trigger();
    QCOMPARE(doc->T1->Text(), QString());
    QTRY_COMPARE(states(frame.frame), expectStates("redo replace zoomin zoomout"));
    frame->menuItem("zoomin")->trigger();
    QTRY_COMPARE(states(frame.frame), expectStates("redo replace zoomin zoomout actualsize"));
    // At the upper limit Zoom In goes off while Zoom Out and Actual Size stay on. Redo is still
    // enabled, as zooming is no edit and leaves the undo history alone.
    TextZoom::attach(*doc->T1)->setPercent(TextZoom::maximum);
    QTRY_COMPARE(states(frame.frame), expectStates("redo replace zoomout actualsize"));
    // A box that takes no input (a large paste being built) is not edited.
    doc->T1->setText("abc");
    doc->T1->setReadOnly(true);
    // Read-only takes away what would change the text, but Select All and the zoom items stay.
    // Zoom In is off only because the zoom is still at its maximum.
    QTRY_COMPARE(states(frame.frame), expectStates("selectall zoomout actualsize"));
    doc->T1->setReadOnly(false);
    // The about box is no document.
    frame->menuItem("bb")->trigger();
    QTRY_COMPARE(states(frame.frame), expectStates(""));
    QCOMPARE(scripted.messages().size(), 0);
}

void TestEditCommands::undoAndRedoDoWhatTheKeysDo()
{
    // Two windows go through the same steps, one by the menu, one by the
    // box's keys; an open is one step of undo in both.
    ScriptedInteraction scripted;
    ShownFrame frame;
    QTemporaryDir dir;
    const QString path = dir.filePath("opened.TLO");
    writeFileBytes(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0 opened text\\par}");
    Form1 *byMenu = frame.newDocument();
    Form1 *byKeys = frame.newDocument();
    // Each step and the text it leaves ("*": whatever both windows agree on).
    const QList<QPair<QString, QString>> steps = {
        {"type", "ab"}, {"open", "opened text"}, {"undo", "ab"}, {"undo", ""}, {"redo", "ab"},
        {"redo", "opened text"}, {"type", "*"}, {"undo", "opened text"}, {"undo", "opened text"}};
    // The first undo takes back the open as a whole and the second the typing; two redos bring
    // both back. The second typing is marked "*" because where it lands depends on the caret after
    // a redo. The last undo finds nothing left, so the text stays "opened text".
    for (const auto &[step, expected] : steps) {
        for (Form1 *doc : {byMenu, byKeys}) {
            // runCommand() acts on the active document, so the right window has to be in front
            // before each step. The document's parent widget is its MDI child window.
            frame->workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(doc->parentWidget()));
            QCOMPARE(frame->activeDocument(), doc);
            RichTextBox *box = doc->T1;
            box->setFocus();
            if (step == "type") {
                QTest::keyClicks(box, "ab");
            } else if (step == "open") {
                QVERIFY(openDocumentFile(doc, path));
            } else if (doc == byMenu) {
                // The command is run directly instead of through its item, which may be disabled:
                // the last undo step has nothing to undo and must still be harmless.
                frame->runCommand(step == "undo" ? Command::Undo : Command::Redo);
            } else if (step == "undo") {
                key(box, Qt::Key_Z, Qt::ControlModifier);
            } else {
                key(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            }
        }
        QCOMPARE(byMenu->T1->Text(), byKeys->T1->Text());
        if (expected != "*")
            QCOMPARE(byMenu->T1->Text(), expected);
    }
    // Typing after the open ended the chance to undo it, in both.
    QCOMPARE(byMenu->T1->Text(), QString("opened text"));
    // The loop ends with byKeys active, so this runs the menu's command on the window that was
    // driven by keys. The typing undone there can still be redone.
    frame->runCommand(Command::Redo);
    QVERIFY(frame->activeDocument()->T1->Text().contains("ab"));
}

void TestEditCommands::redoKeys()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    const QList<QKeySequence> keys = frame->menuItem("redo")->shortcuts();
    QVERIFY(keys.contains(QKeySequence("Ctrl+Y")));
    QVERIFY(keys.contains(QKeySequence("Ctrl+Shift+Z")));
    // Zoom In needs both sequences: on a US keyboard the plus sign is Shift with the = key, so
    // Ctrl+= works without Shift.
    QVERIFY(frame->menuItem("zoomin")->shortcuts().contains(QKeySequence("Ctrl++")));
    QVERIFY(frame->menuItem("zoomin")->shortcuts().contains(QKeySequence("Ctrl+=")));
    Form1 *doc = frame.newDocument();
    frame->activateWindow();
    // Focus and shortcuts depend on the window being active, so the test waits for that before it
    // sends keys.
    QVERIFY(QTest::qWaitForWindowActive(frame.frame));
    doc->T1->setFocus();
    QTest::keyClicks(doc->T1, "ab");
    key(doc->T1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(doc->T1->Text(), QString());
    // A shortcut of a disabled action does not fire, so Ctrl+Y has to wait until the item has
    // caught up with the undo.
    QTRY_VERIFY(frame->menuItem("redo")->isEnabled());
    // Ctrl+Y in the text works as Ctrl+Shift+Z.
    key(doc->T1, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(doc->T1->Text(), QString("ab"));
}

void TestEditCommands::selectAll()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    Form1 *doc = frame.newDocument();
    doc->T1->setText("ab\ncd");
    // The caret starts in the middle, so that a selection beginning at 0 can only come from the
    // command.
    doc->T1->setSelStart(2);
    QTRY_VERIFY(frame->menuItem("selectall")->isEnabled());
    frame->menuItem("selectall")->trigger();
    QCOMPARE(doc->T1->SelStart(), 0);
    // Two letters, the paragraph break and two letters: the break counts as one character.
    QCOMPARE(doc->T1->SelLength(), 5);
    QCOMPARE(frame->menuItem("selectall")->shortcut(), QKeySequence("Ctrl+A"));
}

void TestEditCommands::replaceDialogLayout()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    frame->menuItem("replace")->trigger(); // no document: nothing
    QVERIFY(!frame->replaceDialog());
    frame.newDocument();
    // trigger() does nothing on a disabled action, so the item must be enabled before the dialog
    // can be expected.
    QTRY_VERIFY(frame->menuItem("replace")->isEnabled());
    QCOMPARE(frame->menuItem("replace")->shortcut(), QKeySequence("Ctrl+H"));
    frame->menuItem("replace")->trigger();
    ReplaceDialog *dialog = frame->replaceDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QString("Replace"));
    // Focus arrives with window events after the dialog is shown, hence the polling. The cast
    // gives QCOMPARE two operands of the same type.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->findWhat()));
    QCOMPARE(dialog->findWhat()->nextInFocusChain(), static_cast<QWidget *>(dialog->replaceWith()));
    QStringList labels;
    // Labels without text are skipped, as a label may be empty until there is something to report.
    // The rest come in the order they were added to the dialog.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            labels << label->text();
    QCOMPARE(labels, QStringList({"Find what", "Replace with"}));
    QCOMPARE(dialog->matchCase()->text(), QString("Match case"));
    QCOMPARE(dialog->wholeWord()->text(), QString("Whole word"));
    QCOMPARE(dialog->findNextButton()->text(), QString("Find Next"));
    QCOMPARE(dialog->replaceButton()->text(), QString("&Replace"));
    QCOMPARE(dialog->replaceAllButton()->text(), QString("Replace &All"));
    QCOMPARE(dialog->closeButton()->text(), QString("Close"));
    dialog->closeButton()->click();
    // Close only hides the dialog. The pointer stays valid, and the next use of the item must show
    // the same object again.
    QVERIFY(!dialog->isVisible());
    frame->menuItem("replace")->trigger(); // the same dialog comes back
    QCOMPARE(frame->replaceDialog(), dialog);
    QVERIFY(dialog->isVisible());
}

void TestEditCommands::replaceAllIsOneStepAndSaysHowMany()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    Form1 *doc = frame.newDocument();
    doc->T1->setText("ab kab ab\nAb");
    // Drops any step setText() may have left, so that the check for no further undo below proves
    // that Replace All made exactly one step.
    doc->T1->document()->clearUndoRedoStacks();
    frame->menuItem("replace")->trigger();
    ReplaceDialog *dialog = frame->replaceDialog();
    QTest::keyClicks(dialog->findWhat(), "ab"); // typed keys are glyph codes, as in the document
    QTest::keyClicks(dialog->replaceWith(), "XY");
    // Alt+A is Replace All's, and no other control's of the dialog.
    QCOMPARE(QKeySequence::mnemonic(dialog->replaceAllButton()->text()), QKeySequence("Alt+A"));
    for (QAbstractButton *other : dialog->findChildren<QAbstractButton *>())
        if (other != dialog->replaceAllButton())
            QVERIFY(QKeySequence::mnemonic(other->text()) != QKeySequence("Alt+A"));
    dialog->replaceAllButton()->click();
    // Matching case is on at first and whole word is off: the "ab" inside "kab" is replaced too,
    // which makes three, and "Ab" is kept.
    QCOMPARE(doc->T1->Text(), QString("XY kXY XY\nAb"));
    QCOMPARE(dialog->statusText(), QString("Replaced 3 occurrences"));
    QTRY_VERIFY(frame->menuItem("undo")->isEnabled());
    frame->menuItem("undo")->trigger();
    QCOMPARE(doc->T1->Text(), QString("ab kab ab\nAb"));
    QVERIFY(!doc->T1->document()->isUndoAvailable());

    dialog->wholeWord()->setChecked(true);
    dialog->matchCase()->setChecked(false);
    dialog->replaceAllButton()->click();
    // With both boxes turned the other way "kab" is left alone, being a longer word, and "Ab" is
    // replaced.
    QCOMPARE(doc->T1->Text(), QString("XY kab XY\nXY"));
    // The only "ab" left is inside "kab", which does not count as a whole word, so this search
    // comes up empty.
    dialog->replaceAll();
    QCOMPARE(dialog->statusText(), QString("Nothing found"));
    QCOMPARE(scripted.shown.size(), 0); // no message box, ever
}

void TestEditCommands::replaceOneAtATime()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    Form1 *doc = frame.newDocument();
    doc->T1->setText("ab k ab");
    doc->T1->setSelStart(0);
    frame->menuItem("replace")->trigger();
    ReplaceDialog *dialog = frame->replaceDialog();
    dialog->findWhat()->setText("ab");
    dialog->replaceWith()->setText("Q");
    dialog->replaceButton()->click(); // nothing selected: it finds first
    QCOMPARE(doc->T1->Text(), QString("ab k ab"));
    QCOMPARE(doc->T1->SelText(), QString("ab"));
    // With a match selected, the button replaces it and goes on to the next. "Q k ab" has that
    // match at 4, one less than before, since "ab" shrank to "Q".
    dialog->replaceButton()->click();
    QCOMPARE(doc->T1->Text(), QString("Q k ab"));
    QCOMPARE(dialog->statusText(), QString("Replaced 1 occurrence"));
    QCOMPARE(doc->T1->SelStart(), 4); // the next one is selected
    dialog->replaceButton()->click();
    QCOMPARE(doc->T1->Text(), QString("Q k Q"));
    dialog->findNextButton()->click();
    QCOMPARE(dialog->statusText(), QString("Nothing found"));
    QCOMPARE(scripted.shown.size(), 0);
}

void TestEditCommands::replaceFieldsTakeUnicodeAsGlyphCodes()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    Form1 *doc = frame.newDocument();
    doc->T1->setText("ek k");
    frame->menuItem("replace")->trigger();
    ReplaceDialog *dialog = frame->replaceDialog();
    // ക then െ typed: the sign goes before its consonant, as in a document.
    typeText(dialog->findWhat(), u8("\u0D15"));
    // The expected codes come from the sample glyph map installed by initTestCase().
    QCOMPARE(dialog->findWhat()->text(), QString("k"));
    typeText(dialog->findWhat(), u8("\u0D46"));
    QCOMPARE(dialog->findWhat()->text(), QString("ek"));
    // The sign went in before the consonant, yet the caret must stay behind both, so that the next
    // key continues after the syllable.
    QCOMPARE(dialog->findWhat()->cursorPosition(), 2);
    // Pasted Unicode too.
    dialog->replaceWith()->setFocus();
    QApplication::clipboard()->setText(u8("\u0D15\u0D4A"));
    dialog->replaceWith()->paste();
    // U+0D4A is a vowel sign in two parts, written around its consonant: "e" goes before the "k"
    // and "f" after it.
    QCOMPARE(dialog->replaceWith()->text(), QString("ekf"));
    dialog->replaceAll();
    QCOMPARE(doc->T1->Text(), QString("ekf k"));
}

void TestEditCommands::zoomIsPerWindowAndShown()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    // One panel serves all documents and shows the zoom of the active one, so the same label is
    // read throughout.
    QLabel *panel = frame->sbStatusBar->zoomPanel();
    Form1 *first = frame.newDocument();
    QTRY_COMPARE(panel->text(), QString("100%"));
    QVERIFY(panel->isVisible());
    frame->menuItem("zoomin")->trigger();
    frame->menuItem("zoomin")->trigger();
    frame->menuItem("zoomin")->trigger();
    // Three steps up make 150% and, further down, one step down from 100% makes 90%: the steps are
    // not all of one size. The panel follows a zoom command at once, but a change of window is
    // polled.
    QCOMPARE(panel->text(), QString("150%"));
    Form1 *second = frame.newDocument();
    QTRY_COMPARE(panel->text(), QString("100%"));
    frame->menuItem("zoomout")->trigger();
    QCOMPARE(TextZoom::of(*second->T1)->percent(), 90);
    QCOMPARE(TextZoom::of(*first->T1)->percent(), 150);
    frame->workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(first->parentWidget()));
    QTRY_COMPARE(panel->text(), QString("150%"));
    frame->menuItem("actualsize")->trigger();
    QCOMPARE(panel->text(), QString("100%"));
    QCOMPARE(TextZoom::of(*second->T1)->percent(), 90);
    // No document: no panel.
    scripted.messageAnswers << MsgAnswer::No << MsgAnswer::No; // not saved
    // Closing asks about saving from inside this call, so an answer for each of the two windows
    // had to be queued before it.
    frame->workspace()->closeAllSubWindows();
    QTRY_COMPARE(frame->workspace()->subWindowList().size(), 0);
    QTRY_VERIFY(!panel->isVisible());
}

void TestEditCommands::caretAndWordPanels()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    StatusBar *bar = frame->sbStatusBar;
    Form1 *doc = frame.newDocument();
    QTRY_COMPARE(bar->caretPanel()->text(), QString("Ln 1, Col 1"));
    QCOMPARE(bar->wordsPanel()->text(), QString("0 words"));
    doc->T1->setText("ab cd\nefg h");
    doc->T1->setSelStart(9);
    // The second line starts at position 6, after five characters and the break, so position 9 is
    // column 9 - 6 + 1 = 4.
    QTRY_COMPARE(bar->caretPanel()->text(), QString("Ln 2, Col 4"));
    QTRY_COMPARE(bar->wordsPanel()->text(), QString("4 words"));
    doc->T1->setText("one");
    QTRY_COMPARE(bar->wordsPanel()->text(), QString("1 word"));
    scripted.messageAnswers << MsgAnswer::No; // not saved
    frame->workspace()->closeAllSubWindows();
    QTRY_COMPARE(frame->workspace()->subWindowList().size(), 0);
    QTRY_VERIFY(!bar->caretPanel()->isVisible());
    QVERIFY(!bar->wordsPanel()->isVisible());
}

void TestEditCommands::keysTypeAtTheCaretSetting()
{
    ScriptedInteraction scripted;
    // Removes any stored value so that the default is what gets tested, then reloads, as the
    // setting is held in memory too.
    QSettings("Tulivo", "Tulivo").remove("keyboard/keysTypeAtCaret");
    reloadKeysTypeAtCaret();
    {
        // The block ends the first frame's life before the next one is made, which stands for
        // closing the program and starting it again.
        ShownFrame frame;
        QAction *item = frame->menuItem("keysatcaret");
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked()); // off by default
        Form1 *doc = frame.newDocument();
        doc->T1->setText("abc");
        doc->T1->setSelStart(1);
        doc->button("Command9")->click();
        const QChar code = doc->button("Command9")->text().at(0);
        // The caret is at 1, yet the key's code lands after "abc": with the setting off the
        // on-screen keys ignore the caret.
        QCOMPARE(doc->T1->Text(), QString("abc") + code); // appended at the end, as before
        item->trigger();
        QVERIFY(item->isChecked());
        QVERIFY(QSettings("Tulivo", "Tulivo").value("keyboard/keysTypeAtCaret").toBool());
        // On: at the caret, over the selection.
        QTextCursor cursor(doc->T1->document());
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        doc->T1->setTextCursor(cursor);
        doc->button("Command9")->click();
        // Positions 1 to 3 held "bc". The new code takes their place, and the one appended earlier
        // stays behind it.
        QCOMPARE(doc->T1->Text(), QString("a") + code + code);
        QCOMPARE(doc->T1->SelStart(), 2);
        doc->button("Command59")->click(); // the space bar too
        QCOMPARE(doc->T1->Text(), QString("a") + code + " " + code);
        // Undone as typing is: the keys in a row go back together.
        doc->T1->undo();
        QCOMPARE(doc->T1->Text(), QString("abc") + code);
    }
    // Kept for the next start.
    reloadKeysTypeAtCaret();
    {
        ShownFrame frame;
        QVERIFY(frame->menuItem("keysatcaret")->isChecked());
        // Switched off again, because the setting is stored and would reach the tests that follow.
        frame->menuItem("keysatcaret")->trigger();
    }
    reloadKeysTypeAtCaret();
    QVERIFY(!keysTypeAtCaret());
}

void TestEditCommands::droppedFilesOpenInNewWindows()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("one.TLO"), "{\\rtf1\\ansi first\\par}");
    writeFileBytes(dir.filePath("two.txt"), "second");
    writeFileBytes(dir.filePath("three.rtf"), "{\\rtf1\\ansi third\\par}");
    writeFileBytes(dir.filePath("picture.png"), "not a document");
    // Plays a drag as Qt delivers it: an enter event first, and the drop only if the target
    // accepted the enter. It returns whether both were accepted. The data is local, which works
    // because both events are handled before sendEvent() returns.
    auto drop = [&](QWidget *target, const QStringList &names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &name : names)
            urls << QUrl::fromLocalFile(dir.filePath(name));
        data.setUrls(urls);
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &dropped);
        return dropped.isAccepted();
    };
    QVERIFY(!drop(frame.frame, {"picture.png"}));
    // One unsuitable file turns down the whole drop. The count of two windows below also shows
    // that "one.TLO" was not opened here.
    QVERIFY(!drop(frame.frame, {"one.TLO", "picture.png"}));
    QVERIFY(drop(frame.frame, {"one.TLO", "two.txt"}));
    QTRY_COMPARE(frame->workspace()->subWindowList().size(), 2);
    // Files open in the order given, and the last one ends up active.
    QCOMPARE(frame->activeDocument()->T1->Text(), QString("second"));
    // Dropped on a document's text, a file opens in a window of its own too.
    QVERIFY(drop(frame->activeDocument()->T1->viewport(), {"three.rtf"}));
    QTRY_COMPARE(frame->workspace()->subWindowList().size(), 3);
    QCOMPARE(frame->activeDocument()->T1->Text(), QString("third"));
    QCOMPARE(scripted.shown.size(), 0);
}

void TestEditCommands::droppedTextGoesWhereItIsDropped()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    Form1 *doc = frame.newDocument();
    doc->T1->setText("abcdef");
    doc->T1->setSelStart(6);
    QTextCursor at(doc->T1->document());
    at.setPosition(3);
    const QRect caret = doc->T1->cursorRect(at);
    QMimeData data;
    data.setText("XY");
    // One pixel to the right of the boundary between "c" and "d", half way up the line, so the
    // nearest text position is 3. The caret stands at 6, so text put there instead would give
    // "abcdefXY".
    const QPoint point(caret.left() + 1, caret.center().y());
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->T1->viewport(), &enter);
    QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(doc->T1->viewport(), &dropped);
    QCOMPARE(doc->T1->Text(), QString("abcXYdef"));
    QCOMPARE(frame->workspace()->subWindowList().size(), 1);
}

// Supplies main() with an application object. The moc file is included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestEditCommands)
#include "test_edit_commands.moc"
