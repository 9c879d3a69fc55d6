// The document window's controls: places, sizes, fonts and first state.
#include "Form1.h"
#include "RichTextBox.h"
#include "Twips.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

// Expected places are written in twips and converted with twipsRect or twipsSize before they are
// compared with pixel geometry. The first tests look at a form that was never shown; the later
// ones show it, alone or inside a QMdiArea, because sizes and scroll bars settle only then.
class DocumentWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void controlGeometry_data();
    void controlGeometry();
    void fontsAndTexts();
    void textBoxTakesTheRoom_data();
    void textBoxTakesTheRoom();
    void maximizedTextBoxReachesTheEdges();
    void scrollBarsOnlyWhenSmaller_data();
    void scrollBarsOnlyWhenSmaller();
    void findLabelShowsItsWholeCaption();
};

void DocumentWindowTest::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
    // The QRect merely carries four numbers. It must go through twipsRect before it can be
    // compared with a widget.
    QTest::addColumn<QRect>("twips"); // left, top, width, height
    QTest::newRow("T1") << "T1" << QRect(120, 3360, 11655, 4095);
    QTest::newRow("Frame2") << "Frame2" << QRect(240, 240, 3855, 2295);
    QTest::newRow("Frame1") << "Frame1" << QRect(5520, 240, 5295, 2895);
    QTest::newRow("Command59") << "Command59" << QRect(240, 2040, 3855, 495);
    QTest::newRow("Command65") << "Command65" << QRect(10920, 2640, 975, 495);
    QTest::newRow("Text1") << "Text1" << QRect(2040, 600, 1695, 375);
    QTest::newRow("Text2") << "Text2" << QRect(360, 1440, 975, 615);
    QTest::newRow("Command104") << "Command104" << QRect(1920, 1320, 855, 495);
    QTest::newRow("Command105") << "Command105" << QRect(2880, 1320, 855, 495);
}

void DocumentWindowTest::controlGeometry()
{
    QFETCH(QString, name);
    QFETCH(QRect, twips);
    Form1 form;
    // Looks up the object name at any depth. geometry() counts from the control's own parent, so
    // the 2040, 600 of Text1 is measured inside the Find panel, not from the window's corner.
    QWidget *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void DocumentWindowTest::fontsAndTexts()
{
    Form1 form;
    // A failing QCOMPARE returns only from this lambda, so the remaining fonts are still checked
    // and the test is marked as failed all the same.
    const auto checkFont = [](const QFont &font, const QString &family, double points, bool bold) {
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.bold(), bold);
    };
    checkFont(form.font(), "Times New Roman", 11.25, true);
    // The text box is checked through its document's default font, which applies wherever the text
    // has no font of its own.
    checkFont(form.T1->document()->defaultFont(), "Ombrita", 15.75, false);
    checkFont(form.Frame2->font(), "Times New Roman", 12, true);
    checkFont(form.Text1->font(), "Ombrita", 12, true);
    checkFont(form.Frame1->font(), "Ombrita", 14.25, true);
    checkFont(form.Command59->font(), "Times New Roman", 12, true);
    checkFont(form.Command65->font(), "Times New Roman", 9.75, true);

    QCOMPARE(form.windowTitle(), QString(" "));
    QCOMPARE(form.Frame2->title(), QString("Find"));
    QCOMPARE(form.Frame1->frameShape(), QFrame::NoFrame);
    QCOMPARE(form.Label1->text(), QString("Enter Word to find"));
    // Only the position is compared; the zero width and height are placeholders.
    QCOMPARE(form.Label1->pos(), twipsRect(120, 720, 0, 0).topLeft());
    QCOMPARE(form.Text1->text(), QString(" "));
    QCOMPARE(form.Text2->text(), QString(" "));
    // The form is not shown, so isVisible() would be false for every control. isHidden() tells
    // that this one was hidden explicitly.
    QVERIFY(form.Text2->isHidden());
    QCOMPARE(form.Command104->text(), QString("&Find"));
    QCOMPARE(form.Command104->toolTip(), QString("Find the specified word in the current document"));
    QCOMPARE(form.Command105->text(), QString("&Cancel"));
    QCOMPARE(form.Command105->toolTip(), QString("Cancel operation"));
    QCOMPARE(form.Command65->toolTip(), QString());
    QCOMPARE(Form1::restoredClientSize(), twipsSize(4680, 6090));
}

void DocumentWindowTest::textBoxTakesTheRoom_data()
{
    // Window sizes in twips; the layout's text box spans 120..11775 across
    // and 3360..7455 down.
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("growsAcross");
    QTest::addColumn<bool>("growsDown");
    QTest::newRow("restored") << QSize(4680, 6090) << false << false;
    QTest::newRow("layout exactly") << QSize(11775, 7455) << false << false;
    // 19200 is beyond the right edge at 11775, so the box widens; 5000 is less than 7455, so its
    // height stays and the window has to scroll.
    QTest::newRow("wide strip") << QSize(19200, 5000) << true << false;
    QTest::newRow("tall column") << QSize(6000, 14000) << false << true;
    QTest::newRow("large screen") << QSize(19200, 13500) << true << true;
}

void DocumentWindowTest::textBoxTakesTheRoom()
{
    QFETCH(QSize, window);
    QFETCH(bool, growsAcross);
    QFETCH(bool, growsDown);
    Form1 form;
    form.resize(twipsSize(window.width(), window.height()));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect layout = twipsRect(120, 3360, 11655, 4095);
    const QRect box = form.T1->geometry();
    // What the window shows of its layout: all of it, or the part beside
    // the scroll bars of a window smaller than the layout.
    const QSize shown = form.layoutScroller()->viewport()->size();
    QCOMPARE(box.topLeft(), layout.topLeft());
    // A grown box keeps its left edge and ends where the viewport ends. With 15 twips to a pixel,
    // "large screen" is 1280 wide and the box starts at 8, which leaves 1272. In "wide strip" the
    // vertical scroll bar takes some of the width, so the viewport is measured, not the window.
    QCOMPARE(box.width(), growsAcross ? shown.width() - layout.left() : layout.width());
    QCOMPARE(box.height(), growsDown ? shown.height() - layout.top() : layout.height());
    // The keyboard and the panels stay where the layout puts them.
    QCOMPARE(form.Frame1->geometry(), twipsRect(5520, 240, 5295, 2895));
    QCOMPARE(form.Command65->geometry(), twipsRect(10920, 2640, 975, 495));
}

void DocumentWindowTest::maximizedTextBoxReachesTheEdges()
{
    // As the frame shows it: a maximized child of the workspace, then
    // restored, then maximized again.
    QMdiArea workspace;
    // In twips this is 19200 by 13500, well beyond the layout, so a maximized child has room to
    // grow both ways.
    workspace.resize(1280, 900);
    auto *form = new Form1;
    // Taken before the form enters the workspace, as the place the key must still have after
    // maximizing.
    const QPoint key = form->button("Command9")->pos();
    QMdiSubWindow *child = workspace.addSubWindow(form);
    workspace.show();
    child->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    // The new size arrives through events, so the check is retried. right() is the last column
    // inside the box, hence width() - 1.
    QTRY_COMPARE(form->T1->geometry().right(), form->width() - 1);
    QCOMPARE(form->T1->geometry().bottom(), form->height() - 1);
    // Makes sure the form really is wider than the layout; otherwise the box could touch the edge
    // without having grown.
    QVERIFY(form->width() > twipsToPixels(11775));
    QCOMPARE(form->button("Command9")->pos(), key);

    child->showNormal();
    // The restored size is 312 by 406 pixels, smaller than the layout, so the box must shrink back
    // to its layout size and no further.
    child->resize(Form1::restoredClientSize() + QSize(10, 30)); // with its frame
    QTRY_COMPARE(form->T1->geometry(), twipsRect(120, 3360, 11655, 4095));
    child->showMaximized();
    QTRY_COMPARE(form->T1->geometry().right(), form->width() - 1);
}

void DocumentWindowTest::scrollBarsOnlyWhenSmaller_data()
{
    // Window sizes in twips. The layout reaches 11895 across (the Advanced
    // button) and 7455 down (the text box).
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("across"); // a scroll bar to scroll across
    QTest::addColumn<bool>("down");
    QTest::newRow("large screen") << QSize(19200, 13500) << false << false;
    // 11895 is the left edge 10920 of Command65 plus its width 975. This is 120 more than the text
    // box needs, so a window can be wide enough for the box and still scroll.
    QTest::newRow("layout exactly") << QSize(11895, 7455) << false << false;
    QTest::newRow("restored") << QSize(4680, 6090) << true << true;
    // 11880 is 15 twips, one pixel, short of 11895. The height of 9000 leaves 1545 to spare, so
    // the horizontal bar does not force a vertical one.
    QTest::newRow("one pixel too narrow") << QSize(11880, 9000) << true << false;
    QTest::newRow("wide strip") << QSize(19200, 6090) << false << true;
    QTest::newRow("tall column") << QSize(6000, 14000) << true << false;
}

void DocumentWindowTest::scrollBarsOnlyWhenSmaller()
{
    QFETCH(QSize, window);
    QFETCH(bool, across);
    QFETCH(bool, down);
    // As a tiled window shows it: a child of the workspace.
    QMdiArea workspace;
    workspace.resize(1600, 1200);
    auto *form = new Form1;
    QMdiSubWindow *child = workspace.addSubWindow(form);
    workspace.show();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    // What the child window adds around the form. It is added to the wanted size below so that the
    // form itself, not its frame, gets the size of the row.
    const QSize frame = child->size() - form->size();
    child->resize(twipsSize(window.width(), window.height()) + frame);
    QTRY_COMPARE(form->size(), twipsSize(window.width(), window.height()));
    QScrollArea *scroller = form->layoutScroller();
    const auto bars = [scroller] {
        return std::make_pair(scroller->horizontalScrollBar()->isVisible(), scroller->verticalScrollBar()->isVisible());
    };
    QTRY_COMPARE(bars(), std::make_pair(across, down));
    QWidget *viewport = scroller->viewport();
    if (!across && !down) {
        // As before: the layout is the whole window, nothing moved.
        QCOMPARE(form->layoutPage()->geometry(), QRect(QPoint(0, 0), form->size()));
        QCOMPARE(viewport->size(), form->size());
    }
    // Every control, every key and the text box's far corner can be
    // scrolled into view.
    const QList<QPushButton *> keys = form->findChildren<QPushButton *>();
    // Keeps the loop below from passing merely because no keys were found.
    QVERIFY(keys.size() > 100);
    for (QPushButton *key : keys) {
        // Keys inside a hidden panel cannot be scrolled into view, so they are passed over.
        if (!key->isVisibleTo(form))
            continue;
        scroller->ensureWidgetVisible(key, 0, 0);
        // Mapped after scrolling, so the rectangle is where the key now lies in the viewport; the
        // whole key must be inside, not just a corner.
        const QRect shown(key->mapTo(viewport, QPoint(0, 0)), key->size());
        QVERIFY2(viewport->rect().contains(shown), qPrintable(key->objectName()));
    }
    // At both maxima the far end of the layout is in view. Without scroll bars the maximum is 0
    // and nothing moves.
    scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    const QPoint corner = form->T1->mapTo(viewport, QPoint(form->T1->width() - 1, form->T1->height() - 1));
    QVERIFY2(viewport->rect().contains(corner),
             qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(corner.x()).arg(corner.y()).arg(viewport->width()).arg(viewport->height())));
}

void DocumentWindowTest::findLabelShowsItsWholeCaption()
{
    Form1 form;
    form.show();
    // The panel is shown explicitly, because showing the form does not bring it up.
    form.Frame2->show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QLabel *label = form.Label1;
    // Its place in the layout, not grown to its text.
    QCOMPARE(label->geometry(), twipsRect(120, 720, 1830, 255));
    // A font of its own, not the panel's 12 pt bold title font.
    QVERIFY(label->font() != form.Frame2->font());
    QCOMPARE(label->font().family(), QString("Times New Roman"));
    QVERIFY(label->font().bold());
    QVERIFY(label->font().pointSizeF() <= 9.75);
    // The caption as drawn fits its rectangle, across and down, and ends
    // before Text1 begins.
    const QFontMetrics metrics(label->font());
    // The rectangle the text takes up with the label's alignment, which can reach beyond the label
    // when the font is too wide.
    const QRect drawn = metrics.boundingRect(label->contentsRect(), int(label->alignment()), label->text());
    QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QString::number(metrics.horizontalAdvance(label->text()))));
    QVERIFY2(metrics.height() <= label->height(), qPrintable(QString::number(metrics.height())));
    // The drawn text is in label coordinates while Text1's geometry counts from the panel, so it
    // is mapped to Frame2 before the two are compared.
    QVERIFY(label->mapTo(form.Frame2, drawn.topRight()).x() < form.Text1->geometry().left());
}

QTEST_MAIN(DocumentWindowTest)
#include "test_document_window.moc"
