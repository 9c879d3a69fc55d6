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
#include <QtTest>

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
    void findLabelShowsItsWholeCaption();
};

void DocumentWindowTest::controlGeometry_data()
{
    QTest::addColumn<QString>("name");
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
    QWidget *control = form.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void DocumentWindowTest::fontsAndTexts()
{
    Form1 form;
    const auto checkFont = [](const QFont &font, const QString &family, double points, bool bold) {
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.bold(), bold);
    };
    checkFont(form.font(), "Times New Roman", 11.25, true);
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
    QCOMPARE(form.Label1->pos(), twipsRect(120, 720, 0, 0).topLeft());
    QCOMPARE(form.Text1->text(), QString(" "));
    QCOMPARE(form.Text2->text(), QString(" "));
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
    QCOMPARE(box.topLeft(), layout.topLeft());
    QCOMPARE(box.width(), growsAcross ? form.width() - layout.left() : layout.width());
    QCOMPARE(box.height(), growsDown ? form.height() - layout.top() : layout.height());
    // The keyboard and the panels stay where the layout puts them.
    QCOMPARE(form.Frame1->geometry(), twipsRect(5520, 240, 5295, 2895));
    QCOMPARE(form.Command65->geometry(), twipsRect(10920, 2640, 975, 495));
}

void DocumentWindowTest::maximizedTextBoxReachesTheEdges()
{
    // As the frame shows it: a maximized child of the workspace, then
    // restored, then maximized again.
    QMdiArea workspace;
    workspace.resize(1280, 900);
    auto *form = new Form1;
    const QPoint key = form->button("Command9")->pos();
    QMdiSubWindow *child = workspace.addSubWindow(form);
    workspace.show();
    child->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&workspace));
    QTRY_COMPARE(form->T1->geometry().right(), form->width() - 1);
    QCOMPARE(form->T1->geometry().bottom(), form->height() - 1);
    QVERIFY(form->width() > twipsToPixels(11775));
    QCOMPARE(form->button("Command9")->pos(), key);

    child->showNormal();
    child->resize(Form1::restoredClientSize() + QSize(10, 30)); // with its frame
    QTRY_COMPARE(form->T1->geometry(), twipsRect(120, 3360, 11655, 4095));
    child->showMaximized();
    QTRY_COMPARE(form->T1->geometry().right(), form->width() - 1);
}

void DocumentWindowTest::findLabelShowsItsWholeCaption()
{
    Form1 form;
    form.show();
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
    const QRect drawn = metrics.boundingRect(label->contentsRect(), int(label->alignment()), label->text());
    QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QString::number(metrics.horizontalAdvance(label->text()))));
    QVERIFY2(metrics.height() <= label->height(), qPrintable(QString::number(metrics.height())));
    QVERIFY(label->mapTo(form.Frame2, drawn.topRight()).x() < form.Text1->geometry().left());
}

QTEST_MAIN(DocumentWindowTest)
#include "test_document_window.moc"
