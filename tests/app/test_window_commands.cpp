// The frame's Window and View commands, the menu-state timer, the window
// list, and the two ways of ending: Exit Program and closing the frame.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "StatusBar.h"
#include "WindowMenu.h"
#include "frmAbout.h"
#include "frmMain.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QtTest>
#include <algorithm>

namespace {
// A shown frame, loaded as at start-up; deleted at the end unless it closed.
struct ShownFrame
{
    // The frame lives on the heap because a closed frame is deleted by the program itself, as the
    // closing test expects; a frame on the stack would then be destroyed twice.
    ShownFrame() : frame(new frmMain)
    {
        frame->loadAndShow();
        QVERIFY(QTest::qWaitForWindowExposed(frame));
    }
    // Once closing has destroyed the frame the QPointer is null, and deleting null does nothing,
    // so this is right for closed and open frames alike.
    ~ShownFrame() { delete frame.data(); }
    // Lets a test write frame->x for a member of the main window and frame.x for a helper of this
    // struct.
    frmMain *operator->() const { return frame; }

    // Creation order keeps the numbers of the windows stable: the tests address children by the
    // order they were opened in, while stacking order would change with every activation.
    QList<QMdiSubWindow *> children() const
    {
        return frame->workspace()->subWindowList(QMdiArea::CreationOrder);
    }
    // Opens the document through the menu, as a user would, and relies on the new window becoming
    // the current one.
    QMdiSubWindow *newDocument() const
    {
        frame->menuItem("new")->trigger();
        return frame->workspace()->currentSubWindow();
    }
    // Child windows are placed in the coordinates of the viewport, so their geometry can be
    // compared with this rectangle directly.
    QRect workspaceRect() const { return frame->workspace()->viewport()->rect(); }

    QPointer<frmMain> frame;
};

// Gives null for a child whose widget is no Form1; the child itself must not be null.
Form1 *documentOf(QMdiSubWindow *child) { return qobject_cast<Form1 *>(child->widget()); }

// The eleven items that need an active child window.
const QStringList documentCommands = {"ch",  "allign", "color", "bol",     "ita", "under",
                                      "cut", "copy",   "paste", "findmnu", "save"};
// A sample of the items that are never disabled.
const QStringList alwaysEnabled = {"new", "open", "print", "exit", "neww", "cas", "tile",
                                   "tilev", "arr", "status", "tbr", "Mala", "read", "bb"};

// Returns the names whose state differs from the wanted one, not those that are enabled. An empty
// list therefore means that all is as expected, and a failed comparison names the wrong items.
QStringList itemsEnabled(frmMain *frame, const QStringList &names, bool enabled)
{
    QStringList wrong;
    for (const QString &name : names)
        if (frame->menuItem(name)->isEnabled() != enabled)
            wrong << name;
    return wrong;
}

// The frame width the style gives this child, used by the tiling test as the largest gap it
// accepts between neighbours and at the far edge.
int frameBorder(QMdiSubWindow *child)
{
    return child->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
}

// Icons lie inside the workspace without overlapping, the first row on its
// bottom edge and every further row directly on top of the one below.
void checkIconsAlongBottom(const QRect &area, const QList<QMdiSubWindow *> &icons)
{
    for (QMdiSubWindow *icon : icons) {
        const QRect r = icon->geometry();
        QVERIFY2(area.contains(r), qPrintable(icon->windowTitle()));
        const bool onEdge = r.bottom() == area.bottom();
        // QRect::bottom() is the last row inside the rectangle, hence the + 1. With icons 30 high
        // in an area 600 high, the lowest row spans 570 to 599 and the next one 540 to 569, and
        // 569 + 1 is the top of the icon below.
        const bool onAnother = std::any_of(icons.begin(), icons.end(), [&](QMdiSubWindow *below) {
            return below != icon && below->geometry().top() == r.bottom() + 1;
        });
        QVERIFY2(onEdge || onAnother, qPrintable(icon->windowTitle()));
        for (QMdiSubWindow *other : icons)
            QVERIFY(other == icon || !other->geometry().intersects(r));
    }
}

void minimize(const QList<QMdiSubWindow *> &windows)
{
    for (QMdiSubWindow *w : windows)
        w->showMinimized();
}
} // namespace

// Each test builds its own scripted answers and its own frame, so no window or menu state passes
// from one row to the next. A slot ending in _data fills the table for the slot it is named after,
// which Qt Test then runs once per row.
class WindowCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void tiling_data();
    void tiling();
    void cascadeFromTopLeft();
    void arrangeIconsLinesThemUp_data();
    void arrangeIconsLinesThemUp();
    void menuStateFollowsActiveChild();
    void clockShowsNoSecondsItCannotKeep_data();
    void clockShowsNoSecondsItCannotKeep();
    void barsToggle_data();
    void barsToggle();
    void exitProgram_data();
    void exitProgram();
    void closingFrameAsksEachWindow_data();
    void closingFrameAsksEachWindow();
    void windowListFollowsWindows();
    void ctrlTabStepsThroughWindows();
    void aboutBoxKeepsItsSize_data();
    void aboutBoxKeepsItsSize();
};

// The numbers in maximized, minimized and active are positions in creation order, from 0. Both
// tiling items get the same rows, since only the direction of the tiles differs.
void WindowCommandsTest::tiling_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("maximized");
    QTest::addColumn<QList<int>>("minimized");
    QTest::addColumn<int>("active");
    for (const char *item : {"tile", "tilev"}) {
        const QByteArray name(item);
        QTest::newRow(name + " 1") << item << 1 << QList<int>{} << QList<int>{} << 0;
        QTest::newRow(name + " 1 maximized") << item << 1 << QList<int>{0} << QList<int>{} << 0;
        QTest::newRow(name + " 3") << item << 3 << QList<int>{} << QList<int>{} << 1;
        QTest::newRow(name + " 3 maximized active") << item << 3 << QList<int>{2} << QList<int>{} << 2;
        QTest::newRow(name + " 3 one minimized") << item << 3 << QList<int>{} << QList<int>{0} << 2;
        // Children 1 and 4 become icons, so 0, 2 and the maximized 3 are left to share the room.
        QTest::newRow(name + " 5 mixed") << item << 5 << QList<int>{3} << QList<int>{1, 4} << 3;
        QTest::newRow(name + " 5 minimized active") << item << 5 << QList<int>{} << QList<int>{2, 3} << 2;
        // Nothing is left to tile here; the row checks that the icons are still lined up and that
        // the active window stays the same.
        QTest::newRow(name + " 5 all minimized") << item << 5 << QList<int>{} << QList<int>{0, 1, 2, 3, 4} << 4;
    }
}

// Brings the windows into the states of the row, triggers the item, then sorts the children into
// icons and tiles. The icons fix how much room is left, and the tiles are walked in order of
// position to show that they fill it without overlap.
void WindowCommandsTest::tiling()
{
    QFETCH(QString, item);
    QFETCH(int, count);
    QFETCH(QList<int>, maximized);
    QFETCH(QList<int>, minimized);
    QFETCH(int, active);
    // Declared before the frame so that it is destroyed after it: a dialog asked for while the
    // frame goes down still meets the script. The other tests keep the same order.
    ScriptedInteraction scripted;
    ShownFrame frame;
    for (int i = 0; i < count; ++i)
        frame.newDocument();
    const QList<QMdiSubWindow *> children = frame.children();
    // All children start out normal, so the lists of the row alone decide which are minimized or
    // maximized.
    for (QMdiSubWindow *child : children)
        child->showNormal();
    for (int i : minimized)
        children.at(i)->showMinimized();
    for (int i : maximized)
        children.at(i)->showMaximized();
    frame->workspace()->setActiveSubWindow(children.at(active));
    QCOMPARE(frame->workspace()->currentSubWindow(), children.at(active));
    // Checks the starting position before the command runs, because showing and activating windows
    // can change the state of others. A failure further down then belongs to the tiling.
    for (int i = 0; i < count; ++i) {
        QCOMPARE(children.at(i)->isMinimized(), minimized.contains(i));
        QCOMPARE(children.at(i)->isMaximized(), maximized.contains(i));
    }

    frame->menuItem(item)->trigger();

    QCOMPARE(frame->workspace()->currentSubWindow(), children.at(active));
    const QRect workspace = frame.workspaceRect();
    QList<QMdiSubWindow *> icons, tiled;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *child = children.at(i);
        QCOMPARE(child->isMinimized(), minimized.contains(i));
        // A maximized child has to be restored to take its place among the tiles, while a
        // minimized one stays an icon.
        QVERIFY(!child->isMaximized());
        (child->isMinimized() ? icons : tiled).append(child);
    }
    checkIconsAlongBottom(workspace, icons);

    // The tiled windows share the room above the icons.
    int room = workspace.bottom() + 1;
    // The highest icon limits the tiles. If the workspace is 600 high and the icons start at 570,
    // room becomes 570 and the area ends at row 569; without icons room stays 600 and the area is
    // the whole workspace.
    for (QMdiSubWindow *icon : icons)
        room = qMin(room, icon->geometry().top());
    const QRect area(workspace.topLeft(), QPoint(workspace.right(), room - 1));
    // The item "tile" gives strips of full width one below the other, "tilev" columns of full
    // height side by side.
    const bool strips = item == "tile";
    // Sorted by position, since the test does not demand that the tiles follow the order in which
    // the windows were opened.
    std::sort(tiled.begin(), tiled.end(), [strips](QMdiSubWindow *a, QMdiSubWindow *b) {
        return strips ? a->y() < b->y() : a->x() < b->x();
    });
    // The first pixel no tile has covered yet. Three strips in 600 rows that end at 199, 399 and
    // 599 move it from 0 to 200, 400 and 600.
    int reached = strips ? area.top() : area.left();
    for (QMdiSubWindow *child : tiled) {
        const QRect r = child->geometry();
        const int border = frameBorder(child);
        QVERIFY2(area.contains(r), qPrintable(child->windowTitle()));
        if (strips) {
            QCOMPARE(r.left(), area.left());
            QCOMPARE(r.width(), area.width());
            // A tile may not start before the end of the last one, which would be an overlap, but
            // may leave a gap of up to one frame border.
            QVERIFY2(r.top() >= reached && r.top() - reached <= border, qPrintable(child->windowTitle()));
            reached = r.bottom() + 1;
        } else {
            QCOMPARE(r.top(), area.top());
            QCOMPARE(r.height(), area.height());
            QVERIFY2(r.left() >= reached && r.left() - reached <= border, qPrintable(child->windowTitle()));
            reached = r.right() + 1;
        }
    }
    // With every child minimized there is no first tile to ask for its border. The rest at the end
    // cannot be negative, as each tile was found to lie inside the area, so an upper limit is
    // enough.
    if (!tiled.isEmpty()) {
        const int end = strips ? area.bottom() + 1 : area.right() + 1;
        QVERIFY2(end - reached <= frameBorder(tiled.first()), qPrintable(QString::number(end - reached)));
    }
    QCOMPARE(scripted.shown.size(), 0);
}

// Of four windows, number 1 is an icon and number 3 maximized. The icon must stay out of the
// cascade, and the maximized one must be restored and take the last place in it.
void WindowCommandsTest::cascadeFromTopLeft()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    for (int i = 0; i < 4; ++i)
        frame.newDocument();
    const QList<QMdiSubWindow *> children = frame.children();
    for (QMdiSubWindow *child : children)
        child->showNormal();
    children.at(1)->showMinimized();
    children.at(3)->showMaximized();

    frame->menuItem("cas")->trigger();

    QCOMPARE(frame->workspace()->currentSubWindow(), children.at(3));
    QVERIFY(children.at(1)->isMinimized());
    const QList<QMdiSubWindow *> cascaded = {children.at(0), children.at(2), children.at(3)};
    // The others are only compared with their predecessor, so this first position anchors the
    // whole cascade.
    QCOMPARE(cascaded.first()->pos(), frame.workspaceRect().topLeft());
    for (int i = 0; i < cascaded.size(); ++i) {
        QVERIFY(!cascaded.at(i)->isMaximized());
        if (i > 0) { // each one further right and down, overlapping the one before
            QVERIFY(cascaded.at(i)->x() > cascaded.at(i - 1)->x());
            QVERIFY(cascaded.at(i)->y() > cascaded.at(i - 1)->y());
            QVERIFY(cascaded.at(i)->geometry().intersects(cascaded.at(i - 1)->geometry()));
        }
    }
}

void WindowCommandsTest::arrangeIconsLinesThemUp_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("minimized");
    QTest::newRow("one icon") << 1 << QList<int>{0};
    QTest::newRow("two of three") << 3 << QList<int>{0, 2};
    QTest::newRow("three of five") << 5 << QList<int>{0, 2, 3};
    // If twelve icons do not fit side by side, the further rows are accepted by the rule that an
    // icon may stand directly on another.
    QTest::newRow("more than a row") << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

void WindowCommandsTest::arrangeIconsLinesThemUp()
{
    QFETCH(int, count);
    QFETCH(QList<int>, minimized);
    ScriptedInteraction scripted;
    ShownFrame frame;
    for (int i = 0; i < count; ++i)
        frame.newDocument();
    const QList<QMdiSubWindow *> children = frame.children();
    for (QMdiSubWindow *child : children)
        child->showNormal();
    QList<QMdiSubWindow *> icons;
    for (int i : minimized)
        icons << children.at(i);
    minimize(icons);
    // Scatter the icons over the workspace first.
    for (int i = 0; i < icons.size(); ++i)
        icons.at(i)->move(10 * i, 5 * i);
    // Taken after the icons were scattered and before the command, to show that arranging icons
    // moves no open window.
    QHash<QMdiSubWindow *, QRect> before;
    for (QMdiSubWindow *child : children)
        before.insert(child, child->geometry());
    // The last child is an icon in the row "two of three" and an open window in "three of five",
    // so the command must keep the active window in both cases.
    QMdiSubWindow *active = children.at(count - 1);
    frame->workspace()->setActiveSubWindow(active);

    frame->menuItem("arr")->trigger();

    checkIconsAlongBottom(frame.workspaceRect(), icons);
    for (QMdiSubWindow *child : children) {
        QCOMPARE(child->isMinimized(), icons.contains(child));
        if (!icons.contains(child))
            QCOMPARE(child->geometry(), before.value(child));
    }
    QCOMPARE(frame->workspace()->currentSubWindow(), active);
}

// The states are written by a timer, so each change is awaited through the text of the status bar.
// The items are then compared without waiting, which holds only as long as the same tick brings
// text and items up to date.
void WindowCommandsTest::menuStateFollowsActiveChild()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    StatusBar *bar = frame->sbStatusBar;

    // Start-up: within a tick everything that needs a child is off.
    QTRY_COMPARE(bar->SimpleText(), QString("0 Open Documents"));
    QCOMPARE(itemsEnabled(frame.frame, documentCommands, false), QStringList());
    QCOMPARE(itemsEnabled(frame.frame, alwaysEnabled, true), QStringList());
    // SimpleText and the panel agree only while no child is open; with one, SimpleText is empty
    // and the panel reads "Status".
    QCOMPARE(bar->statusPanel()->text(), QString("0 Open Documents"));

    // The states are written at every tick, not only on a change.
    frame->menuItem("save")->setEnabled(true);
    // Nothing about the windows has changed since the item was enabled by hand, so only a tick
    // that writes the states regardless can switch it off again.
    QTRY_VERIFY(!frame->menuItem("save")->isEnabled());

    QMdiSubWindow *document = frame.newDocument();
    QTRY_COMPARE(bar->SimpleText(), QString());
    QCOMPARE(itemsEnabled(frame.frame, documentCommands, true), QStringList());
    QCOMPARE(bar->statusPanel()->text(), QString("Status"));

    // The last window closed: back to the start-up states.
    scripted.messageAnswers << MsgAnswer::No;
    // The scripted No answers the save prompt, without which the document would not close.
    QVERIFY(document->close());
    QTRY_COMPARE(bar->SimpleText(), QString("0 Open Documents"));
    QCOMPARE(itemsEnabled(frame.frame, documentCommands, false), QStringList());
    QCOMPARE(itemsEnabled(frame.frame, alwaysEnabled, true), QStringList());

    // A child that is no document (the about box) counts as active too.
    QMdiSubWindow *other = frame->workspace()->addSubWindow(new QWidget);
    other->show();
    frame->workspace()->setActiveSubWindow(other);
    QTRY_COMPARE(bar->SimpleText(), QString());
    QCOMPARE(itemsEnabled(frame.frame, documentCommands, true), QStringList());
    // Enabled commands do not imply a document: with such a child active they are on while
    // activeDocument() is null.
    QVERIFY(!frame->activeDocument());

    // The bar hidden and shown again keeps its text and the states hold.
    delete other;
    frame->menuItem("status")->trigger();
    // The text must change while the bar is hidden too, so the tick may not depend on the bar
    // being visible.
    QTRY_COMPARE(bar->SimpleText(), QString("0 Open Documents"));
    frame->menuItem("status")->trigger();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->statusPanel()->text(), QString("0 Open Documents"));
    QCOMPARE(itemsEnabled(frame.frame, documentCommands, false), QStringList());
    QCOMPARE(scripted.messages().size(), 1); // the one save prompt
}

void WindowCommandsTest::barsToggle_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("status bar") << "status";
    QTest::newRow("tool bar") << "tbr";
}

void WindowCommandsTest::barsToggle()
{
    QFETCH(QString, item);
    ScriptedInteraction scripted;
    ShownFrame frame;
    frame.newDocument();
    // The cast gives both branches of the conditional one common type, QWidget.
    QWidget *bar = item == "status" ? static_cast<QWidget *>(frame->sbStatusBar) : frame->tbToolBar;
    QAction *check = frame->menuItem(item);
    // Both heights are read while the bar is visible. A workspace of 500 and a bar of 24 must give
    // 524 once the bar is hidden and 500 again afterwards; the layout follows later through
    // events, hence the waiting comparisons.
    const int roomBefore = frame->workspace()->height();
    const int barHeight = bar->height();
    QVERIFY(bar->isVisible());
    QVERIFY(check->isChecked());

    check->trigger();
    QVERIFY(!bar->isVisible());
    QVERIFY(!check->isChecked());
    // Its room goes to the workspace.
    QTRY_COMPARE(frame->workspace()->height(), roomBefore + barHeight);
    if (item == "tbr")
        QVERIFY(!frame->Combo1->isVisible());

    check->trigger();
    QVERIFY(bar->isVisible());
    QVERIFY(check->isChecked());
    QTRY_COMPARE(frame->workspace()->height(), roomBefore);
    QVERIFY(frame->Combo1->isVisible());
    // isHidden() tells that the widget itself is hidden, not merely its parent, so showing the
    // tool bar again must not bring this one out.
    QVERIFY(frame->Times->isHidden());
    QCOMPARE(scripted.shown.size(), 0);
}

void WindowCommandsTest::exitProgram_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("No") << MsgAnswer::No;
    QTest::newRow("Yes") << MsgAnswer::Yes;
}

// The scripted end is only recorded and the process runs on, which lets the test look at the frame
// after a Yes as well.
void WindowCommandsTest::exitProgram()
{
    QFETCH(MsgAnswer, answer);
    ScriptedInteraction scripted;
    ShownFrame frame;
    // Two documents with text in them, so that a save prompt would have something to ask about and
    // would show up as a second message.
    for (const char *text : {"abc", "kaTal"}) {
        frame.newDocument();
        documentOf(frame->workspace()->currentSubWindow())->T1->setText(QString::fromLatin1(text));
    }
    // Stays -1 if the signal never comes. When it comes, the number of ends recorded so far is
    // kept: 0 if the signal is first, 1 if the program had already been told to end.
    int endsSeenAtSignal = -1;
    connect(frame.frame, &frmMain::exitConfirmed, this,
            [&] { endsSeenAtSignal = int(scripted.endedWith.size()); });
    scripted.messageAnswers << answer;

    frame->menuItem("exit")->trigger();

    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1); // no save prompt, whatever the answer
    QCOMPARE(messages.at(0).text, QString("Are you sure you want to exit"));
    QCOMPARE(messages.at(0).title, QString("Exit program"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Information);
    QCOMPARE(messages.at(0).buttons, MsgButtons::YesNo);
    if (answer == MsgAnswer::Yes) {
        QCOMPARE(scripted.endedWith, QList<int>({0}));
        QCOMPARE(endsSeenAtSignal, 0); // the signal comes before the end
    } else {
        QCOMPARE(scripted.endedWith, QList<int>());
        QCOMPARE(endsSeenAtSignal, -1);
    }
    // Nothing was closed or changed on the way.
    QVERIFY(frame->isVisible());
    const QList<QMdiSubWindow *> children = frame.children();
    QCOMPARE(children.size(), 2);
    QCOMPARE(documentOf(children.at(0))->T1->Text(), QString("abc"));
    QCOMPARE(documentOf(children.at(1))->T1->Text(), QString("kaTal"));
}

void WindowCommandsTest::closingFrameAsksEachWindow_data()
{
    // Children: D a document window, X a child that is no document.
    QTest::addColumn<QString>("children");
    QTest::addColumn<QList<MsgAnswer>>("answers");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<QStringList>("left"); // titles still open
    using A = MsgAnswer;
    QTest::newRow("three No") << "DDD" << QList<A>{A::No, A::No, A::No} << 3 << QStringList();
    QTest::newRow("Cancel first") << "DDD" << QList<A>{A::Cancel} << 1
                                  << QStringList{"Tulivo Document 1", "Tulivo Document 2", "Tulivo Document 3"};
    // Closing is not undone by a later Cancel: the first document was answered with No and is
    // gone, and only the second and third remain.
    QTest::newRow("Cancel second") << "DDD" << QList<A>{A::No, A::Cancel} << 2
                                   << QStringList{"Tulivo Document 2", "Tulivo Document 3"};
    QTest::newRow("Cancel last") << "DDD" << QList<A>{A::No, A::No, A::Cancel} << 3
                                 << QStringList{"Tulivo Document 3"};
    // Every Yes here meets a cancelled save dialog, which ends the round as Cancel does.
    QTest::newRow("Yes, dialog cancelled, second") << "DDD" << QList<A>{A::No, A::Yes} << 2
                                                   << QStringList{"Tulivo Document 2", "Tulivo Document 3"};
    // The plain child between the documents closes without a question, so three children give two
    // prompts.
    QTest::newRow("other child asks nothing") << "DXD" << QList<A>{A::No, A::No} << 2 << QStringList();
    QTest::newRow("no child") << "" << QList<A>{} << 0 << QStringList();
}

// Opens the children the row spells out, scripts the answers, closes the frame and compares the
// prompts. Then either the frame is gone or it is still visible with exactly the expected windows.
void WindowCommandsTest::closingFrameAsksEachWindow()
{
    QFETCH(QString, children);
    QFETCH(QList<MsgAnswer>, answers);
    QFETCH(int, prompts);
    QFETCH(QStringList, left);
    ScriptedInteraction scripted;
    ShownFrame frame;
    QList<Form1 *> documents;
    for (QChar kind : children) {
        if (kind == 'D') {
            documents << documentOf(frame.newDocument());
        } else {
            auto *other = new QWidget;
            other->setWindowTitle("other");
            frame->workspace()->addSubWindow(other)->show();
        }
    }
    scripted.messageAnswers = answers;
    // Each Yes leads on to a save dialog, which takes its own answer from fileAnswers; the empty
    // name stands for a cancelled dialog.
    for (MsgAnswer answer : answers) {
        if (answer == MsgAnswer::Yes)
            scripted.fileAnswers << QString();
    }

    const bool closed = frame->close();

    // The frame may close only if no child is left, and must then do so.
    QCOMPARE(closed, left.isEmpty());
    // No question may have come up that the row gave no answer for.
    QCOMPARE(scripted.unscripted, 0);
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), prompts);
    // Only real documents were put into the list, so in "DXD" prompt 1 is matched with the third
    // child and not with the plain widget.
    for (int i = 0; i < prompts; ++i) { // in turn, in the order they were opened
        QCOMPARE(messages.at(i).title, QString("Save program"));
        QCOMPARE(messages.at(i).parent, documents.at(i));
    }
    if (closed) {
        // The frame is deleted through the event loop, some time after close() returns. Nothing
        // below may run in this case, as it would use a null frame.
        QTRY_VERIFY(!frame.frame);
        return;
    }
    QVERIFY(frame->isVisible());
    QStringList open;
    for (QMdiSubWindow *child : frame.children())
        open << child->windowTitle();
    QCOMPARE(open, left);
}

void WindowCommandsTest::windowListFollowsWindows()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    auto *menu = frame->menuBar()->findChild<QMenu *>("win");
    auto *list = frame->findChild<WindowMenu *>();
    QVERIFY(menu && list);
    // Counted before any window is open, so later counts show only what the window list added.
    const int ownItems = int(menu->actions().size());
    // The list is brought up to date when the menu is about to show, so the signal is sent by hand
    // instead of opening the menu. Checked entries get a " *", which lets one comparison cover
    // order, numbering, title and the active window.
    auto shownEntries = [&] {
        emit menu->aboutToShow();
        QStringList lines;
        for (QAction *entry : list->entries())
            lines << entry->text() + (entry->isChecked() ? " *" : "");
        return lines;
    };

    QCOMPARE(shownEntries(), QStringList());
    QCOMPARE(menu->actions().size(), ownItems); // no separator either

    QMdiSubWindow *first = frame.newDocument();
    frame.newDocument();
    QMdiSubWindow *third = frame.newDocument();
    QCOMPARE(shownEntries(),
             QStringList({"&1 Tulivo Document 1", "&2 Tulivo Document 2", "&3 Tulivo Document 3 *"}));
    // Three windows and one separator; after one is closed, two windows and the separator make the
    // + 3 at the end.
    QCOMPARE(menu->actions().size(), ownItems + 4);

    // Closing one renumbers the rest.
    scripted.messageAnswers << MsgAnswer::No;
    QVERIFY(frame.children().at(1)->close());
    // The number in front is the place in the list, the one in the title belongs to the document:
    // Document 3 moves up to 2 and keeps its name.
    QCOMPARE(shownEntries(), QStringList({"&1 Tulivo Document 1", "&2 Tulivo Document 3 *"}));

    list->entries().at(0)->trigger();
    QCOMPARE(frame->workspace()->currentSubWindow(), first);
    QCOMPARE(shownEntries(), QStringList({"&1 Tulivo Document 1 *", "&2 Tulivo Document 3"}));

    // A minimized window chosen from the list comes back.
    third->showNormal();
    third->showMinimized();
    frame->workspace()->setActiveSubWindow(first);
    // Called only to refresh the list before an entry is taken from it; the text is not needed.
    shownEntries();
    list->entries().at(1)->trigger();
    QCOMPARE(frame->workspace()->currentSubWindow(), third);
    QVERIFY(!third->isMinimized());
    QCOMPARE(menu->actions().size(), ownItems + 3);
}

void WindowCommandsTest::ctrlTabStepsThroughWindows()
{
    ScriptedInteraction scripted;
    ShownFrame frame;
    frame->activateWindow();
    // Key presses and focus depend on the frame being the active window, so the test cannot start
    // before that.
    QVERIFY(QTest::qWaitForWindowActive(frame.frame));
    for (int i = 0; i < 3; ++i)
        frame.newDocument();
    const QList<QMdiSubWindow *> children = frame.children();
    struct Step
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // From the third window: forward wraps to the first, back returns.
    const Step steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 0},
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier, 1},
    };
    // Beginning at window 2, the steps lead to 0, 1, 0, 2 and 1. Going back is tried both as
    // Backtab and as Tab with Shift, since Shift+Tab can arrive as either.
    for (const Step &step : steps) {
        // Fetched before the key is sent, so that the check for typed text looks at the box that
        // received the key and not at the one stepped to.
        RichTextBox *text = documentOf(frame->workspace()->currentSubWindow())->T1;
        text->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(text));
        // Sent to the text box itself, which could otherwise take a Tab as input; the step must
        // win over it.
        QTest::keyClick(text, step.key, step.modifiers);
        QCOMPARE(frame->workspace()->currentSubWindow(), children.at(step.expected));
        QCOMPARE(text->Text(), QString()); // the key typed nothing
    }
    QCOMPARE(scripted.shown.size(), 0);
}

void WindowCommandsTest::aboutBoxKeepsItsSize_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Tile Horizondal") << "tile";
    QTest::newRow("Tile Vertical") << "tilev";
    QTest::newRow("Ctrl+Tab onto the box") << "next";
    QTest::newRow("Ctrl+Shift+Tab onto the box") << "previous";
    QTest::newRow("chosen in the window list") << "list";
}

void WindowCommandsTest::aboutBoxKeepsItsSize()
{
    // Three documents, the last maximized, and the about box over them.
    QFETCH(QString, how);
    ScriptedInteraction scripted;
    ShownFrame frame;
    for (int i = 0; i < 3; ++i)
        frame.newDocument();
    frame->menuItem("bb")->trigger();
    QMdiSubWindow *box = frame->workspace()->currentSubWindow();
    QVERIFY(qobject_cast<frmAbout *>(box->widget()));
    const QSize size = box->size();
    QCOMPARE(box->minimumSize(), size);
    // The box was opened last and is fourth in creation order, so the first three are the
    // documents.
    const QList<QMdiSubWindow *> documents = frame.children().mid(0, 3);

    if (how == "tile" || how == "tilev") {
        frame->menuItem(how)->trigger();
        // The documents share the whole workspace; the box is no tile.
        const QRect area = frame.workspaceRect();
        // Starts as a null rectangle, which leaves the first union equal to the first document's
        // geometry; the result is the bounds of all three.
        QRect covered;
        for (QMdiSubWindow *document : documents)
            covered |= document->geometry();
        QCOMPARE(covered, area);
        QCOMPARE(frame->workspace()->currentSubWindow(), box);
    } else {
        // The box follows the last document, so stepping forward starts there. Stepping back
        // starts at the first document and wraps round to the box.
        QMdiSubWindow *from = how == "previous" ? documents.first() : documents.last();
        frame->workspace()->setActiveSubWindow(from);
        // Only the last document was maximized by the set-up, yet in the row "previous" the first
        // must be so too: the state passes to the document that is activated.
        QVERIFY(from->isMaximized());
        auto *list = frame->findChild<WindowMenu *>();
        if (how == "list") {
            emit frame->menuBar()->findChild<QMenu *>("win")->aboutToShow();
            // Entry 3 is the box, after the three documents. The signal before it is needed
            // because the entries are filled in when the menu is about to show.
            list->entries().at(3)->trigger();
        } else {
            (how == "next" ? list->nextWindow() : list->previousWindow())->trigger();
        }
        QCOMPARE(frame->workspace()->currentSubWindow(), box);
        // Over the document, which stays maximized behind it.
        QVERIFY(from->isMaximized());
    }
    QVERIFY(!box->isMaximized());
    // Minimum and maximum both equal to the size mean that the box is still fixed, not just that
    // it happens to have its old size.
    QCOMPARE(box->size(), size);
    QCOMPARE(box->minimumSize(), size);
    QCOMPARE(box->maximumSize(), size);
    QCOMPARE(scripted.shown.size(), 0);
}

// The time panel is refreshed once a minute, so a format with seconds (the
// C locale's short one) would show a stopped clock.
void WindowCommandsTest::clockShowsNoSecondsItCannotKeep_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("English (United States)") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("Malayalam (India)") << QLocale(QLocale::Malayalam, QLocale::India);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
}

void WindowCommandsTest::clockShowsNoSecondsItCannotKeep()
{
    QFETCH(QLocale, locale);
    // A default-constructed QLocale is the current default. It is put back as soon as the bar is
    // built, before the checks, because a failing check leaves the function at once and would pass
    // the foreign locale on to later tests.
    const QLocale previous;
    QLocale::setDefault(locale);
    StatusBar bar;
    QLocale::setDefault(previous);
    // The text is read back with the format that has no seconds. A text such as "14:05:09" does
    // not match "HH:mm" as a whole and gives an invalid time, so the validity check is the one
    // that catches seconds.
    const QTime shown = locale.toTime(bar.timePanel()->text(), minuteFormat(locale));
    QVERIFY2(shown.isValid(), qPrintable(bar.timePanel()->text()));
    QCOMPARE(shown.second(), 0);
}

QTEST_MAIN(WindowCommandsTest)
#include "test_window_commands.moc"
