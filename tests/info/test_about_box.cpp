// The about box in the workspace, its keys and credits, the guard it puts on
// the document commands, and the pictures of the about box and the splash.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "Twips.h"
#include "frmAbout.h"
#include "frmMain.h"
#include "frmSplash.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(Command)

namespace {
const QColor orange(0xFF, 0x80, 0x00);

// Hidden children are skipped because a closed box can stay in the workspace's list until Qt
// deletes it. Counting it would make a box that has just been closed look open.
QList<QMdiSubWindow *> aboutBoxes(const frmMain &frame)
{
    QList<QMdiSubWindow *> boxes;
    for (QMdiSubWindow *child : frame.workspace()->subWindowList())
        if (qobject_cast<frmAbout *>(child->widget()) && !child->isHidden())
            boxes << child;
    return boxes;
}

// Gives null both when no box appeared and when there is more than one, so a caller's QVERIFY on
// the result also checks that the box is single.
frmAbout *openAbout(frmMain &frame)
{
    frame.runCommand(Command::About);
    const QList<QMdiSubWindow *> boxes = aboutBoxes(frame);
    return boxes.size() == 1 ? qobject_cast<frmAbout *>(boxes.first()->widget()) : nullptr;
}

// Points PATH at an empty folder for the life of the fixture, so no desktop
// tool of the machine running the tests is found.
class EmptyPath
{
public:
    // Both members are built before the body runs, so the old PATH is already saved when the new
    // one is set. The destructor puts it back before the folder is removed.
    EmptyPath() : previous_(qgetenv("PATH")) { qputenv("PATH", dir_.path().toLocal8Bit()); }
    ~EmptyPath() { qputenv("PATH", previous_); }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

QImage picture(const char *name) { return QImage(QStringLiteral(":/pictures/%1").arg(QLatin1String(name))); }
} // namespace

// QtTest runs the private slots in the order declared, feeding each test from the slot of the same
// name ending in _data. The init and cleanup slots run around every data row, so no row sees
// windows or messages left by another.
class AboutBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void boxLayout_data();
    void boxLayout();
    void boxWindow();
    void logoDrawnUnscaledAtTopLeft();
    void oneBoxOnly();
    void okKeysShowCreditsThenClose_data();
    void okKeysShowCreditsThenClose();
    void enterOnSystemInfoButtonPressesIt();
    void closeButtonClosesSilently();
    void reopensRightAfterClosing();
    void documentCommandsDoNothingWhileBoxIsActive_data();
    void documentCommandsDoNothingWhileBoxIsActive();
    void picturesHaveTheirSizes_data();
    void picturesHaveTheirSizes();
    void splashPictureBoxes_data();
    void splashPictureBoxes();

private:
    // Declared before frame_ so that it is destroyed after it, even if cleanup is not reached. The
    // window then never outlives the script that answers its dialogs.
    std::unique_ptr<ScriptedInteraction> scripted_;
    std::unique_ptr<frmMain> frame_;
};

void AboutBoxTest::init()
{
    // Must come before the window is made, so that anything shown while loading is already caught
    // by the script.
    scripted_ = std::make_unique<ScriptedInteraction>();
    frame_ = std::make_unique<frmMain>();
    QVERIFY(frame_->loadAndShow());
}

void AboutBoxTest::cleanup()
{
    // The window goes first, while the script is still in place to catch a dialog raised on the
    // way out.
    frame_.reset();
    scripted_.reset(); // puts the previous interaction back
}

void AboutBoxTest::boxLayout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("twipsAt");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("Label1") << "Label1" << QPoint(840, 720) << "Ombrita" << 20.25 << "";
    QTest::newRow("Label2") << "Label2" << QPoint(3000, 840) << "Ombrita" << 15.75 << "";
    QTest::newRow("Label3") << "Label3" << QPoint(3720, 0) << "Times New Roman" << 72.0 << "";
    QTest::newRow("cmdOK") << "cmdOK" << QPoint(1005, 1395) << "Ombrita" << 12.0 << "Return To Program";
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QPoint(2460, 1395) << "Ombrita" << 12.0 << "System Information";
}

void AboutBoxTest::boxLayout()
{
    QFETCH(QString, name);
    QFETCH(QPoint, twipsAt);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(QString, tooltip);
    frmAbout *box = openAbout(*frame_);
    QVERIFY(box);
    auto *control = box->findChild<QWidget *>(name);
    QVERIFY(control);
    // Places are given in twips, 1440 to the inch. At 96 DPI that is 15 to a pixel, so Label1 at
    // (840, 720) must stand at pixel (56, 48).
    QCOMPARE(control->pos(), QPoint(twipsToPixels(twipsAt.x()), twipsToPixels(twipsAt.y())));
    QCOMPARE(control->font().family(), family);
    QCOMPARE(control->font().pointSizeF(), points);
    QVERIFY(control->font().bold());
    QCOMPARE(control->toolTip(), tooltip);
    // Read through the property system because the control may be a label or a button, and both
    // have a text property.
    QVERIFY(!control->property("text").toString().isEmpty());
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->palette().color(QPalette::WindowText), orange);
        QVERIFY(!label->autoFillBackground()); // transparent over the logo
        QCOMPARE(label->size(), label->sizeHint()); // sized to its text
    }
    if (name == QLatin1String("Label3"))
        QCOMPARE(qobject_cast<QLabel *>(control)->text(), QString("3"));
    if (name == QLatin1String("cmdOK"))
        QCOMPARE(control->size(), twipsSize(1260, 345));
    if (name == QLatin1String("cmdSysInfo"))
        QCOMPARE(control->size(), twipsSize(1245, 345));
}

void AboutBoxTest::boxWindow()
{
    frmAbout *box = openAbout(*frame_);
    QVERIFY(box);
    auto *child = qobject_cast<QMdiSubWindow *>(box->parentWidget());
    QVERIFY(child);
    QCOMPARE(child->mdiArea(), frame_->workspace());
    QCOMPARE(child->windowTitle(), QString("Moravel"));
    QCOMPARE(box->size(), twipsSize(4785, 1965));
    // Equal smallest and largest sizes leave the user nothing to drag.
    QCOMPARE(child->minimumSize(), child->maximumSize()); // a fixed border
    const Qt::WindowFlags flags = child->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!box->isModal() && !child->isModal());
    QCOMPARE(box->palette().color(QPalette::Window), QColor(Qt::black));
    QVERIFY(box->cmdOK->isDefault());
    QCOMPARE(frame_->workspace()->activeSubWindow(), child);
}

void AboutBoxTest::logoDrawnUnscaledAtTopLeft()
{
    frmAbout *box = openAbout(*frame_);
    QVERIFY(box);
    // QImage comparison also looks at the pixel format, so the logo and the grabbed box are both
    // brought to RGB32 first.
    const QImage logo = picture("logo.png").convertToFormat(QImage::Format_RGB32);
    const QImage shown = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Label1 lies over the logo's lower rows; above it the logo shows as it is.
    const int clearRows = box->Label1->y();
    // Guards the comparison below against covering next to nothing. At 96 DPI Label1 starts at row
    // 48, so 48 of the logo's 61 rows are compared.
    QVERIFY(clearRows > 20);
    QCOMPARE(shown.copy(0, 0, logo.width(), clearRows), logo.copy(0, 0, logo.width(), clearRows));
    // Right of the logo, left of Label3, the box is black: nothing stretched.
    QVERIFY(box->Label3->x() > logo.width() + 2);
    QCOMPARE(shown.pixelColor(logo.width() + 1, 10), QColor(Qt::black));
}

void AboutBoxTest::oneBoxOnly()
{
    frmAbout *box = openAbout(*frame_);
    QVERIFY(box);
    frame_->runCommand(Command::NewDocument);
    // The later checks depend on this: a workspace can pass the maximized state on to the next
    // window it activates, and only a maximized document puts that to the test.
    QVERIFY(frame_->workspace()->activeSubWindow()->isMaximized());
    QVERIFY(frame_->activeDocument());
    QWidget *document = frame_->workspace()->activeSubWindow();
    frame_->runCommand(Command::About);
    QCOMPARE(aboutBoxes(*frame_).size(), 1);
    QCOMPARE(frame_->workspace()->activeSubWindow()->widget(), box);
    // Over a maximized document the box keeps its size, the document its state.
    QVERIFY(document->isMaximized());
    QVERIFY(!box->parentWidget()->isMaximized());
    QCOMPARE(box->size(), twipsSize(4785, 1965));
    // With the box in front there is no active document, which is what the document commands run
    // into.
    QVERIFY(!frame_->activeDocument());
    QCOMPARE(scripted_->shown.size(), 0);
}

void AboutBoxTest::okKeysShowCreditsThenClose_data()
{
    QTest::addColumn<QString>("target"); // the widget the key goes to
    QTest::addColumn<int>("key");        // 0: a mouse click
    QTest::newRow("Enter") << "frmAbout" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << "frmAbout" << int(Qt::Key_Enter);
    QTest::newRow("Esc") << "frmAbout" << int(Qt::Key_Escape);
    QTest::newRow("Enter on OK") << "cmdOK" << int(Qt::Key_Return);
    QTest::newRow("Space on OK") << "cmdOK" << int(Qt::Key_Space);
    QTest::newRow("Esc on System Info") << "cmdSysInfo" << int(Qt::Key_Escape);
    QTest::newRow("click OK") << "cmdOK" << 0;
}

void AboutBoxTest::okKeysShowCreditsThenClose()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    // Guarded pointers, since both the box and its window are deleted during the test and must
    // read as null afterwards, not dangle.
    QPointer<frmAbout> box = openAbout(*frame_);
    QVERIFY(box);
    QPointer<QMdiSubWindow> child = qobject_cast<QMdiSubWindow *>(box->parentWidget());
    // findChild looks only at descendants, so the box itself has to be picked by comparing its own
    // name.
    QWidget *widget = target == box->objectName() ? static_cast<QWidget *>(box) : box->findChild<QWidget *>(target);
    QVERIFY(widget);
    if (key)
        QTest::keyClick(widget, Qt::Key(key));
    else
        QTest::mouseClick(widget, Qt::LeftButton);
    // Checked before the event loop runs again, while the box still exists and its address can be
    // compared with the message's parent.
    const QList<ShownDialog> messages = scripted_->messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, QString("Programming By Ombrita and Testing By Quillon"));
    QCOMPARE(messages.at(0).title, QString("Moravel"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Exclamation);
    QCOMPARE(messages.at(0).buttons, MsgButtons::OK);
    QCOMPARE(messages.at(0).parent, box.data()); // shown while the box was still there
    // Deletion waits for the event loop, which this macro keeps running until the pointer clears
    // or its time is up. The box is a child of the window, so it is gone as well by the next line.
    QTRY_VERIFY(child.isNull());
    QVERIFY(box.isNull());
    QCOMPARE(aboutBoxes(*frame_).size(), 0);
    // Opens again afresh.
    QVERIFY(openAbout(*frame_));
}

void AboutBoxTest::enterOnSystemInfoButtonPressesIt()
{
    // Set up before the button is pressed, so the search for a tool comes up empty and the outcome
    // is the same on every machine.
    EmptyPath noTools;
    frmAbout *box = openAbout(*frame_);
    QVERIFY(box);
    QTest::keyClick(box->cmdSysInfo, Qt::Key_Return);
    QCOMPARE(scripted_->messages().size(), 1);
    // The text also tells the two buttons apart: had Enter gone to the default OK button, the
    // credits would be here instead.
    QCOMPARE(scripted_->messages().at(0).text, QString("System Information Is Unavailable At This Time"));
    QCOMPARE(aboutBoxes(*frame_).size(), 1); // the box stays open
}

void AboutBoxTest::closeButtonClosesSilently()
{
    QPointer<frmAbout> box = openAbout(*frame_);
    QVERIFY(box);
    auto *child = qobject_cast<QMdiSubWindow *>(box->parentWidget());
    // Closes the window itself without going through OK, so the empty record below shows that the
    // credits belong to OK and not to closing in general.
    QVERIFY(child->close());
    QTRY_VERIFY(box.isNull());
    QCOMPARE(scripted_->shown.size(), 0);
}

void AboutBoxTest::reopensRightAfterClosing()
{
    QPointer<frmAbout> first = openAbout(*frame_);
    QVERIFY(first);
    first->cmdOK->click();
    // The closed box is not deleted yet; Behind Scenes must not bring it back.
    frame_->runCommand(Command::About);
    const QList<QMdiSubWindow *> boxes = aboutBoxes(*frame_);
    QCOMPARE(boxes.size(), 1);
    // The old box is still alive or its pointer is already null, so a new box cannot pass or fail
    // by reusing the same address.
    QVERIFY(boxes.first()->widget() != first.data());
    QVERIFY(boxes.first()->isVisible());
    QTRY_VERIFY(first.isNull());
    // Counted again after the old box is deleted, to show that its deletion did not take the new
    // one along.
    QCOMPARE(aboutBoxes(*frame_).size(), 1);
}

void AboutBoxTest::documentCommandsDoNothingWhileBoxIsActive_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<double>("value");
    // NewDocument is left out on purpose: oneBoxOnly runs it with the box in front and expects a
    // document to appear.
    const QList<QPair<const char *, Command>> commands = {
        {"Open", Command::OpenDocument},
        {"Save", Command::SaveDocument},
        {"Print from menu", Command::PrintFromMenu},
        {"Print from toolbar", Command::PrintFromToolbar},
        {"Cut", Command::Cut},
        {"Copy", Command::Copy},
        {"Paste", Command::Paste},
        {"Find", Command::Find},
        {"Character size", Command::CharacterSize},
        {"Custom size", Command::CustomSize},
        {"Align left", Command::AlignLeft},
        {"Align right", Command::AlignRight},
        {"Center", Command::Center},
        {"Background color", Command::BackgroundColor},
        {"Text color", Command::TextColor},
        {"Bold", Command::Bold},
        {"Italic", Command::Italic},
        {"Underline", Command::Underline},
    };
    // Only the character size command gets a number here. The 20 gives it a real size to apply, so
    // doing nothing cannot be put down to a zero.
    for (const auto &row : commands)
        QTest::newRow(row.first) << row.second << (row.second == Command::CharacterSize ? 20.0 : 0.0);
}

void AboutBoxTest::documentCommandsDoNothingWhileBoxIsActive()
{
    QFETCH(Command, command);
    QFETCH(double, value);
    frame_->runCommand(Command::NewDocument);
    // Fetched while the document is active, because activeDocument gives null once the box is in
    // front.
    Form1 *document = frame_->activeDocument();
    QVERIFY(document);
    document->T1->setText(QStringLiteral("kaaRi"));
    document->T1->selectAll();
    // HTML is kept instead of plain text so that a change of font, color or alignment shows up
    // too, not just a change of letters.
    const QString before = document->T1->toHtml();
    // Differs from the document's text, so a Cut or Copy that went through would replace it and a
    // Paste would bring it into the document.
    QApplication::clipboard()->setText(QStringLiteral("clipboard before"));
    QVERIFY(openAbout(*frame_));
    QVERIFY(!frame_->activeDocument());

    // Whatever a command would ask, answer so that it would go ahead.
    scripted_->fileAnswers = {QStringLiteral("/nonexistent/never.TLO")};
    scripted_->inputAnswers = {QStringLiteral("30")};
    scripted_->printAnswers = {true};
    scripted_->colorAnswers = {QColor(Qt::red)};
    frame_->runCommand(command, value);

    QCOMPARE(scripted_->shown.size(), 0);
    QCOMPARE(document->T1->toHtml(), before);
    // All five letters of the text must still be selected, which catches a command that only moved
    // the selection.
    QCOMPARE(document->T1->SelLength(), 5);
    QVERIFY(!document->Frame2->isVisible());
    QCOMPARE(QApplication::clipboard()->text(), QString("clipboard before"));
    QCOMPARE(aboutBoxes(*frame_).size(), 1);
}

void AboutBoxTest::picturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("logo") << "logo.png" << QSize(229, 61);
    QTest::newRow("face") << "face.png" << QSize(213, 144);
    QTest::newRow("title") << "title.png" << QSize(420, 141);
}

void AboutBoxTest::picturesHaveTheirSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QImage image = picture(qPrintable(name));
    // Comes before any pixel is read: a picture that failed to load has an empty size and stops
    // the test here.
    QCOMPARE(image.size(), size);
    QVERIFY(!image.hasAlphaChannel()); // 24-bit, nothing shows through
    // Something is drawn: more than a tenth of the pixels differ from the corner.
    const QColor background = image.pixelColor(0, 0);
    // The face picture may have a corner of another color; the other two must blend into black.
    if (name != QLatin1String("face.png"))
        QCOMPARE(background, QColor(Qt::black));
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixelColor(x, y) != background;
    // Whole-number division: for the logo 229 * 61 = 13969 gives 1396, so at least 1397 pixels
    // must differ. The count is printed on failure.
    QVERIFY2(drawn > image.width() * image.height() / 10, qPrintable(QString::number(drawn)));
}

void AboutBoxTest::splashPictureBoxes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("cutOff");
    QTest::newRow("Picture3") << "Picture3" << "face.png" << QRect(120, 120, 3195, 2160) << false;
    QTest::newRow("Picture1") << "Picture1" << "logo.png" << QRect(3600, 1440, 3435, 915) << false;
    QTest::newRow("Picture2") << "Picture2" << "title.png" << QRect(480, 2280, 6300, 2115) << true;
}

void AboutBoxTest::splashPictureBoxes()
{
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QFETCH(QRect, twips);
    QFETCH(bool, cutOff);
    frmSplash splash;
    // Keeps the splash's timer from firing while its picture boxes are being examined.
    splash.Timer1->stop();
    auto *box = splash.findChild<QLabel *>(name);
    QVERIFY(box);
    // The leading :: is needed because the fetched column named picture hides the helper function.
    const QImage expected = ::picture(qPrintable(picture)).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(box->pixmap().toImage().convertToFormat(QImage::Format_RGB32), expected);
    QCOMPARE(box->pos(), QPoint(twipsToPixels(twips.x()), twipsToPixels(twips.y())));
    QCOMPARE(box->size(), expected.size()); // the box takes its bitmap's size
    QCOMPARE(box->frameWidth(), 0);
    // At 96 DPI the places give exactly the bitmaps' sizes.
    if (twipsToPixels(1440) == 96)
        QCOMPARE(box->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // bottom() is the last row inside the box, so reaching the splash's height already means being
    // cut. At 96 DPI Picture2 starts at row 152 and ends at 152 + 141 - 1 = 292.
    QCOMPARE(box->geometry().bottom() >= splash.height(), cutOff);
    QVERIFY(box->geometry().right() < splash.width());
}

// Supplies a main() that creates the QApplication which the widgets and the clipboard need. The
// .moc include has to follow because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(AboutBoxTest)
#include "test_about_box.moc"
