// The main frame: menu tree, toolbar, dispatch, new document windows and
// the load sequence.
#include "CommonDialog.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "StatusBar.h"
#include "WindowNumber.h"
#include "frmMain.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>
#include <climits>

namespace {
// Walks the menu bar as the user sees it: one line per item,
// "depth|name|caption|shortcut|check" with "-" for separators.
QStringList describeMenu(const QList<QAction *> &actions, int depth)
{
    // The result is flat and depth-first: the lines of a submenu follow their parent's line
    // directly, one depth deeper. So "1|ch|&Character Size||" comes first and "2|h|5||" right
    // after it, and a changed order at either level shows up as a difference.
    QStringList lines;
    for (QAction *action : actions) {
        // The test stands before the step into the submenu, so a hidden item leaves out its whole
        // submenu too.
        if (!action->isVisible()) // the recent files, while there are none
            continue;
        // An item that cannot be checked gives an empty last field, which keeps it apart from one
        // that can be checked but is off: "Cut||" against "Check Spelling||unchecked".
        QString check = !action->isCheckable() ? QString() : action->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        const QString caption = action->isSeparator() ? QStringLiteral("-") : action->text();
        // Depth is filled in first and the four strings in a single call, so a percent sign in a
        // caption cannot be taken for a place marker. Portable text keeps the shortcut names the
        // same on every platform and in every language; several shortcuts are joined by "; ", as
        // in "Ctrl+Y; Ctrl+Shift+Z".
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(depth)
                     .arg(action->objectName(), caption,
                          QKeySequence::listToString(action->shortcuts(), QKeySequence::PortableText), check);
        if (QMenu *menu = action->menu())
            lines << describeMenu(menu->actions(), depth + 1);
    }
    return lines;
}

// The index counts from 0 in the order the windows were created and must be below the number of
// open windows. The result is null if the window there holds something other than a Form1.
Form1 *documentAt(frmMain &frame, int index)
{
    return qobject_cast<Form1 *>(frame.workspace()->subWindowList().at(index)->widget());
}
} // namespace

// Qt Test runs the private slots in the order declared here. A test that needs a frame builds its
// own, so no windows or window numbers carry over from one test to the next.
class MainFrameTest : public QObject
{
    Q_OBJECT
private slots:
    void menuTreeIsExactlyAsListed();
    void toolbarButtonsInOrder();
    // Qt Test pairs this with toolbarDispatch by the "_data" ending and runs that test once for
    // each row.
    void toolbarDispatch_data();
    void toolbarDispatch();
    void countersNumberIndependently();
    void counterStopsAtLastNumber();
    void newWindowState();
    void loadShowsFrameWithItsState();
    void loadErrorEndsWithoutShowingFrame();
};

void MainFrameTest::menuTreeIsExactlyAsListed()
{
    frmMain frame;
    ScriptedInteraction scripted;
    QVERIFY(frame.loadAndShow());
    // Expected tree, written from the program's description of its menus.
    const QStringList expected = {
        "0|file|File||",
        "1|new|&New Document|Ctrl+N|",
        "1|open|&Open Document|Ctrl+O|",
        "1|save|&Save Document|Ctrl+S|",
        "1|exportuni|Export as Unicode...||",
        "1|importuni|Import Unicode...||",
        "1|glyphmap|Glyph Map...||",
        "1|sdfs|-||",
        "1|pagesetup|Page Set&up...||",
        "1|preview|Print Pre&view||",
        "1|print|&Print Document|Ctrl+P|",
        "1|sdf|-||",
        "1|exit|&Exit Program|Alt+Backspace|",
        "0|sdfsf|||",
        "0|edit|Edit||",
        "1|undo|&Undo|Ctrl+Z|",
        "1|redo|&Redo|Ctrl+Y; Ctrl+Shift+Z|",
        "1|undosep|-||",
        "1|lang|&Language||",
        "2|Mal|Malayalam||checked",
        "1|fdh|-||",
        "1|cut|Cut||",
        "1|copy|Copy||",
        "1|copyuni|Copy as Unicode|Ctrl+Shift+C|",
        "1|paste|Paste||",
        "1|selectall|Select &All|Ctrl+A|",
        "1|dcvd|-||",
        "1|findmnu|Find|Ctrl+F|",
        "1|replace|&Replace...|Ctrl+H|",
        "1|spellsep|-||",
        "1|spelling|Check Spelling||unchecked",
        "1|nextmisspelt|Next Misspelt Word|F7|",
        "0|dfc|||",
        "0|format|Format||",
        "1|ch|&Character Size||",
        "2|h|5||", "2|i|8||", "2|jlk|10||", "2|w|12||", "2|j|14||", "2|yu|16||", "2|uyu|20||",
        "2|custom|Custom Size||",
        "1|loppol|-||",
        "1|allign|&Alignment||",
        "2|le|&Left|Ctrl+L|",
        "2|ri|&Right|Ctrl+R|",
        "2|cen|&Center|Ctrl+F1|",
        "1|xcfv|-||",
        "1|color|&Color||",
        "2|bg|&Background Color|Ctrl+D|",
        "2|text1|&Text Color|Ctrl+T|",
        "1|fghf|-||",
        // Checkable: they show the style at the caret.
        "1|bol|&Bold|Ctrl+B|unchecked",
        "1|ita|Italic|Ctrl+I|unchecked",
        "1|under|Underline|Ctrl+U|unchecked",
        "0|M|||",
        "0|win|Window||",
        "1|neww|New Window||",
        "1|fdgd|-||",
        "1|cas|Cascade||",
        "1|tile|Tile Horizondal||",
        "1|tilev|Tile Vertical||",
        "1|arr|Arrange Icons||",
        "0|nmnm|||",
        "0|view|View||",
        "1|status|Status Bar||checked",
        "1|tbr|Tool Bar||checked",
        "1|Mala|Malayalam|F4|",
        "1|unipreview|Unicode Preview||unchecked",
        "1|zoomsep|-||",
        "1|zoomin|Zoom &In|Ctrl++; Ctrl+=|",
        "1|zoomout|Zoom &Out|Ctrl+-|",
        "1|actualsize|&Actual Size|Ctrl+0|",
        "1|keysep|-||",
        "1|keysatcaret|Keys Type at the Caret||unchecked",
        "0|fghfh|||",
        "0|help|Help||",
        "1|read|Readme|F1|",
        "1|bb|Behind Scenes|F2|",
    };
    QCOMPARE(describeMenu(frame.menuBar()->actions(), 0), expected);

    // The language item keeps its check mark when clicked; spacers do nothing.
    frame.menuItem("Mal")->trigger();
    // Triggering a checkable action normally flips it, so this would be false if the frame did not
    // put the mark back.
    QVERIFY(frame.menuItem("Mal")->isChecked());
    frame.menuItem("sdfsf")->trigger();
    QCOMPARE(frame.workspace()->subWindowList().size(), 0);
    QCOMPARE(scripted.shown.size(), 0);
}

void MainFrameTest::toolbarButtonsInOrder()
{
    frmMain frame;
    QStringList seen;
    for (QAction *action : frame.tbToolBar->actions()) {
        // Each separator is written as "|", so two in a row mean a double gap. They have to be
        // handled before the test for an empty key below, or a separator without a key would
        // vanish from the list.
        if (action->isSeparator()) {
            seen << "|";
            continue;
        }
        if (action->data().toString().isEmpty())
            continue; // the font-name box
        QCOMPARE(action->toolTip(), action->data().toString());
        // An icon whose image cannot be loaded gives a null pixmap, which the list of names alone
        // would not show.
        QVERIFY2(!action->icon().pixmap(16).isNull(), qPrintable(action->data().toString()));
        // A star marks a button that can stay pressed, so "Bold*" also fails if the button stops
        // being checkable.
        seen << action->data().toString() + (action->isCheckable() ? "*" : "");
    }
    const QStringList expected = {"New", "Open", "Save", "Print", "|", "|", "Cut", "Copy", "Paste",
                                  "|", "|", "Align Left*", "Align Right*", "Center*", "|", "|",
                                  "Bold*", "Italic*", "Underline*", "|", "|", "Help"};
    QCOMPARE(seen, expected);

    // The alignment buttons are one group: the last one clicked stays pressed.
    frame.toolButton("Align Right")->trigger();
    frame.toolButton("Center")->trigger();
    // No document is open here, so the pressed state has to come from the buttons themselves.
    QVERIFY(frame.toolButton("Center")->isChecked());
    QVERIFY(!frame.toolButton("Align Right")->isChecked());
    QVERIFY(!frame.toolButton("Align Left")->isChecked());

    QCOMPARE(frame.Combo1->count(), 1);
    QCOMPARE(frame.Combo1->itemText(0), QString("Ombrita"));
    QCOMPARE(frame.Combo1->toolTip(), QString("Font Name"));
    QVERIFY(!frame.Combo1->isEditable());
}

void MainFrameTest::toolbarDispatch_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("windowsOpened");
    // Keys must match exactly: a change of case or a trailing blank opens no window, the same as
    // an unknown or empty key.
    QTest::newRow("New") << "New" << 1;
    QTest::newRow("lower case") << "new" << 0;
    QTest::newRow("trailing blank") << "New " << 0;
    QTest::newRow("unknown") << "Tulivo" << 0;
    QTest::newRow("empty") << "" << 0;
}

void MainFrameTest::toolbarDispatch()
{
    QFETCH(QString, key);
    QFETCH(int, windowsOpened);
    frmMain frame;
    ScriptedInteraction scripted;
    // The handler is called directly, which lets the rows try keys that no button carries.
    frame.tbToolBar_ButtonClick(key);
    QCOMPARE(frame.workspace()->subWindowList().size(), windowsOpened);
    // Without a document, the document buttons ask nothing.
    for (const char *k : {"Open", "Save", "Print", "Cut", "Copy", "Paste", "Bold", "Italic",
                          "Underline", "Align Left", "Center", "Align Right"}) {
        // A new frame for each key is needed because in the "New" row the outer frame already
        // holds a document, and its buttons would then act on that.
        frmMain empty;
        empty.tbToolBar_ButtonClick(k);
    }
    QCOMPARE(scripted.shown.size(), 0);
}

void MainFrameTest::countersNumberIndependently()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem("new")->trigger();
    frame.menuItem("new")->trigger();
    frame.menuItem("neww")->trigger();
    frame.toolButton("New")->trigger();
    // The windows are listed in the order of creation, so the titles line up with the four
    // triggers above: the File item counts 1, 2, while the Window item and the toolbar button each
    // start at 1 on their own counters.
    QStringList titles;
    for (QMdiSubWindow *child : frame.workspace()->subWindowList())
        titles << child->widget()->windowTitle();
    QCOMPARE(titles, QStringList({"Tulivo Document 1", "Tulivo Document 2", "Tulivo Document 1",
                                  "Tulivo Document 1"}));
    // The newest window is the active one.
    QCOMPARE(frame.activeDocument(), documentAt(frame, 3));

    // Closing window 2 hands out no number twice.
    scripted.messageAnswers << MsgAnswer::No;
    // Closing asks a question at once, so its answer has to be queued beforehand. No lets the
    // window go, while Cancel would keep it open.
    QVERIFY(frame.workspace()->subWindowList().at(1)->close());
    // The File item's counter stands at 2 and is not lowered by the close, so the next title is 3
    // even though number 2 is free.
    frame.menuItem("new")->trigger();
    QCOMPARE(frame.activeDocument()->windowTitle(), QString("Tulivo Document 3"));
}

void MainFrameTest::counterStopsAtLastNumber()
{
    // The first call steps to INT_MAX; the second must stay there, because adding one more would
    // overflow a signed int, which is undefined. From then on the last number is repeated.
    int counter = INT_MAX - 1;
    QCOMPARE(nextWindowNumber(counter), INT_MAX);
    QCOMPARE(nextWindowNumber(counter), INT_MAX);
    QCOMPARE(counter, INT_MAX);
}

void MainFrameTest::newWindowState()
{
    frmMain frame;
    frame.menuItem("new")->trigger();
    Form1 *doc = frame.activeDocument();
    QVERIFY(doc);
    QVERIFY(frame.workspace()->currentSubWindow()->isMaximized());
    QCOMPARE(doc->T1->Text(), QString());
    QCOMPARE(doc->T1->FontName(), QString("Ombrita"));
    QCOMPARE(doc->T1->FontSize(), 15.75);
    QCOMPARE(doc->T1->toolTip(), QString("Type Here"));
    QVERIFY(doc->Frame2->isHidden());
    QVERIFY(doc->Frame1->isHidden());
    QCOMPARE(doc->Command65->text(), QString("Advanced"));
    QCOMPARE(doc->palette().color(QPalette::Window), QColor(128, 128, 128));
    QVERIFY(doc->cd1);
    QCOMPARE(doc->cd1->objectName(), QString("cd1"));

    // Typing on the physical keyboard inserts every character unchanged.
    frame.show();
    // The window has to be on screen before the text box can take the focus and the typed keys.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    doc->T1->setFocus();
    QTest::keyClicks(doc->T1, "kK!~{");
    QCOMPARE(doc->T1->Text(), QString("kK!~{"));
}

void MainFrameTest::loadShowsFrameWithItsState()
{
    // The frame is made on the heap because closing it at the end deletes it; the guarded pointer
    // turns null when that happens.
    auto *frame = new frmMain;
    QPointer<frmMain> guard(frame);
    ScriptedInteraction scripted;
    int counterSteps = 0;
    frame->setCounterStep([&](frmMain &f) {
        // A failed check inside this lambda leaves only the lambda. The failure is still recorded,
        // but the load and the rest of the test go on.
        ++counterSteps;
        // The counter step runs after the status text is set, before the frame shows.
        QCOMPARE(f.sbStatusBar->SimpleText(), QString("Loading all supporting files"));
        QVERIFY(!f.isVisible());
    });
    QVERIFY(frame->loadAndShow());
    QCOMPARE(counterSteps, 1);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->isMaximized());
    QVERIFY(frame->Times->isHidden());
    QCOMPARE(frame->Combo1->currentText(), QString("Ombrita"));
    QVERIFY(frame->menuItem("status")->isChecked());
    QVERIFY(frame->menuItem("tbr")->isChecked());
    QVERIFY(frame->Timer1->isActive());
    // Intervals are in milliseconds: ten ticks a second here, one every two seconds for the other
    // timer.
    QCOMPARE(frame->Timer1->interval(), 100);
    QVERIFY(frame->Timer3->isActive());
    QCOMPARE(frame->Timer3->interval(), 2000);
    // The first panel shows the status message while there is one.
    QCOMPARE(frame->sbStatusBar->statusPanel()->text(), QString("Loading all supporting files"));
    // These texts follow the clock, so they are only checked for being there.
    QVERIFY(!frame->sbStatusBar->datePanel()->text().isEmpty());
    QVERIFY(!frame->sbStatusBar->timePanel()->text().isEmpty());
    QCOMPARE(scripted.shown.size(), 0);

    // The frame closes through its children: one kept open keeps it open.
    frame->menuItem("new")->trigger();
    scripted.messageAnswers << MsgAnswer::Cancel;
    // The close reaches the new document, whose question is answered with Cancel; that refusal
    // makes the frame's own close return false and leaves both alive.
    QVERIFY(!frame->close());
    QVERIFY(guard);
    QCOMPARE(frame->workspace()->subWindowList().size(), 1);
    scripted.messageAnswers << MsgAnswer::No;
    QVERIFY(frame->close());
    // The frame is deleted later from the event loop, not inside close(), so the check keeps
    // running events until the pointer is null or the wait times out.
    QTRY_VERIFY(!guard);
}

void MainFrameTest::loadErrorEndsWithoutShowingFrame()
{
    frmMain frame;
    ScriptedInteraction scripted;
    // The step has to be set before loading. Its exception must be caught inside loadAndShow,
    // which reports it by returning false.
    frame.setCounterStep([](frmMain &) { throw LoadError("usage counter file missing"); });
    QVERIFY(!frame.loadAndShow());
    QVERIFY(!frame.isVisible());
    QCOMPARE(scripted.endedWith, QList<int>({1}));
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    // The user sees this fixed text; the exception's own words, "usage counter file missing", do
    // not appear in it.
    QCOMPARE(messages.at(0).text,
             QString("Unable to load the program registry information. Please mail to us about the "
                     "problem. Sorry for your inconvenience."));
    QCOMPARE(messages.at(0).title, QString("Error"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Critical);
    QCOMPARE(messages.at(0).buttons, MsgButtons::OK);
}

QTEST_MAIN(MainFrameTest)
#include "test_main_frame.moc"
