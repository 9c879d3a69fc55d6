// The Find panel of a document window: shown by Edit > Find, searching on
// Find or Enter, closing on Cancel, keeping nothing between searches.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QtTest>

namespace {

// Triggers an item once the menu-state timer has it enabled (at once when it is).
void trigger(QAction *action)
{
    QVERIFY(action);
    QTRY_VERIFY(action->isEnabled());
    action->trigger();
}

struct Frame
{
    ScriptedInteraction scripted;
    frmMain frame;
    Form1 *doc = nullptr;
    explicit Frame(const QString &text = QString())
    {
        frame.loadAndShow();
        frame.runCommand(Command::NewDocument);
        doc = frame.activeDocument();
        doc->T1->setText(text);
        doc->T1->setSelStart(doc->T1->TextLength()); // as after typing
    }
    void showPanel() { trigger(frame.menuItem(QStringLiteral("findmnu"))); }
    // Types into Text1 as the user does, after clearing what is there;
    // codes the test's keyboard lacks go in as an input method would put them.
    void type(const QString &word)
    {
        doc->Text1->clear();
        bool ascii = true;
        for (const QChar ch : word)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            QTest::keyClicks(doc->Text1, word);
        else
            doc->Text1->insert(word);
    }
    QString selection() const
    {
        return QStringLiteral("%1+%2").arg(doc->T1->SelStart()).arg(doc->T1->SelLength());
    }
};

} // namespace

class FindPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void initialBlankIsSearched();
    void showPutsFocusInText1();
    void text1IsMirroredIntoText2();
    void searchAndClose_data();
    void searchAndClose();
    void cancelCloses();
    void findAgainKeepsTypedText();
    void matches_data();
    void matches();
    void repeatedSearchStepsAndWraps();
    void panelCoversLeftKeys();
    void panelsOfWindowsAreIndependent();
    void guard();
};

// The panel starts with one blank in both boxes; searched as it is, the
// blank selects the first blank of the document.
void FindPanelTest::initialBlankIsSearched()
{
    Frame f("ab cd");
    QCOMPARE(f.doc->Text1->text(), QString(" "));
    QCOMPARE(f.doc->Text2->text(), QString(" "));
    QVERIFY(!f.doc->Text2->isVisibleTo(f.doc->Frame2));
    f.showPanel();
    QCOMPARE(f.doc->Text1->text(), QString(" "));
    f.doc->Command104->click();
    QCOMPARE(f.selection(), QString("2+1"));
}

void FindPanelTest::showPutsFocusInText1()
{
    Frame f("word");
    QApplication::setActiveWindow(&f.frame);
    f.doc->T1->SetFocus();
    QVERIFY(!f.doc->Frame2->isVisible());
    f.showPanel();
    QVERIFY(f.doc->Frame2->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.doc->Text1));
}

void FindPanelTest::text1IsMirroredIntoText2()
{
    Frame f;
    f.showPanel();
    f.type("kaTal");
    QCOMPARE(f.doc->Text2->text(), QString("kaTal"));
    QTest::keyClick(f.doc->Text1, Qt::Key_Backspace);
    QCOMPARE(f.doc->Text2->text(), QString("kaTa"));
    f.doc->Text1->setText("set");
    QCOMPARE(f.doc->Text2->text(), QString("set"));
}

// Enter in Text1 and the Find button do the same: search, empty both boxes,
// close the panel. A word that does not occur moves nothing and says nothing.
void FindPanelTest::searchAndClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("selection");
    for (const char *how : {"button", "enter", "keypad enter"}) {
        QTest::addRow("%s, found", how) << how << "kaTal" << "5+5";
        QTest::addRow("%s, not found", how) << how << "absent" << "15+0";
        QTest::addRow("%s, empty", how) << how << "" << "15+0";
    }
}

void FindPanelTest::searchAndClose()
{
    QFETCH(QString, how);
    QFETCH(QString, word);
    QFETCH(QString, selection);
    Frame f("kaka kaTal kaTa");
    f.showPanel();
    f.type(word);
    if (how == "button")
        f.doc->Command104->click();
    else if (how == "enter")
        QTest::keyClick(f.doc->Text1, Qt::Key_Return);
    else
        QTest::keyClick(f.doc->Text1, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(f.selection(), selection);
    QCOMPARE(f.doc->Text1->text(), QString());
    QCOMPARE(f.doc->Text2->text(), QString());
    QVERIFY(!f.doc->Frame2->isVisible());
    QVERIFY(f.scripted.shown.isEmpty());
    QCOMPARE(f.doc->T1->Text(), QString("kaka kaTal kaTa"));
    // The next Show starts with an empty box.
    f.showPanel();
    QCOMPARE(f.doc->Text1->text(), QString());
}

void FindPanelTest::cancelCloses()
{
    Frame f("kaka kaTal");
    f.showPanel();
    f.type("kaTal");
    f.doc->Command105->click();
    QCOMPARE(f.selection(), QString("10+0"));
    QCOMPARE(f.doc->Text1->text(), QString());
    QCOMPARE(f.doc->Text2->text(), QString());
    QVERIFY(!f.doc->Frame2->isVisible());
}

void FindPanelTest::findAgainKeepsTypedText()
{
    Frame f("kaTal");
    QApplication::setActiveWindow(&f.frame);
    f.showPanel();
    f.type("ka");
    f.doc->T1->SetFocus(); // the user goes on working in the document
    f.showPanel();
    QCOMPARE(f.doc->Text1->text(), QString("ka"));
    QCOMPARE(f.doc->Text2->text(), QString("ka"));
    QVERIFY(f.doc->Frame2->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.doc->Text1));
}

// The word must match exactly, letter case included: the glyphs of "a" and
// "A" are different letters. Code 160 is a glyph, not a blank.
void FindPanelTest::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("selection");
    const QString nbsp(QChar(160));
    QTest::newRow("case must match") << "Abc xabc" << "abc" << "5+3";
    QTest::newRow("other case only") << "Abc ABC" << "abc" << "7+0";
    QTest::newRow("upper case") << "abc Abc" << "Abc" << "4+3";
    QTest::newRow("blank before the word") << "kaTal x kaTal" << " kaTal" << "7+6";
    QTest::newRow("code 160 is no blank") << "a b" + nbsp + "c" << nbsp + "c" << "3+2";
    QTest::newRow("blank is not code 160") << "a" + nbsp + "b c" << " " << "3+1";
    QTest::newRow("glyph codes above 160") << QString("x") + QChar(0xe0) + QChar(0xa1) << QString(QChar(0xe0)) + QChar(0xa1) << "1+2";
    QTest::newRow("second paragraph") << "one\ntwo" << "two" << "4+3";
}

void FindPanelTest::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, word);
    QFETCH(QString, selection);
    Frame f(text);
    f.showPanel();
    f.type(word);
    f.doc->Command104->click();
    QCOMPARE(f.selection(), selection);
}

// A search starts after the current selection and wraps around to the start.
void FindPanelTest::repeatedSearchStepsAndWraps()
{
    Frame f("ka1 ka2 ka3");
    QStringList found;
    for (int i = 0; i < 4; ++i) {
        f.showPanel();
        f.type("ka");
        f.doc->Command104->click();
        found << f.selection();
    }
    QCOMPARE(found, QStringList({"0+2", "4+2", "8+2", "0+2"}));
}

// While shown, the panel lies over the left block of keys: a click there
// reaches the panel, not a key.
void FindPanelTest::panelCoversLeftKeys()
{
    Frame f;
    f.doc->resize(f.doc->minimumSize().expandedTo(QSize(900, 700)));
    f.showPanel();
    const QRect panel = f.doc->Frame2->geometry();
    int covered = 0;
    for (QPushButton *key : f.doc->layoutPage()->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!key->isVisible() || !panel.contains(key->geometry().center()))
            continue;
        ++covered;
        QWidget *hit = f.doc->childAt(key->geometry().center());
        QVERIFY2(hit == f.doc->Frame2 || f.doc->Frame2->isAncestorOf(hit), qPrintable(key->objectName()));
    }
    QVERIFY(covered > 10);
    f.doc->Command105->click();
    int uncovered = 0;
    for (QPushButton *key : f.doc->layoutPage()->findChildren<QPushButton *>(QString(), Qt::FindDirectChildrenOnly))
        if (key->isVisible() && panel.contains(key->geometry().center()))
            uncovered += f.doc->childAt(key->geometry().center()) == key;
    QCOMPARE(uncovered, covered);
}

void FindPanelTest::panelsOfWindowsAreIndependent()
{
    Frame f("kaTal");
    Form1 *first = f.doc;
    f.showPanel();
    f.type("Ta");
    f.frame.runCommand(Command::NewDocument);
    Form1 *second = f.frame.activeDocument();
    QVERIFY(second != first);
    QCOMPARE(second->Text1->text(), QString(" "));
    QVERIFY(!second->Frame2->isVisible());
    QVERIFY(first->Frame2->isVisibleTo(first));
    QCOMPARE(first->Text1->text(), QString("Ta"));
}

// No document, or another kind of child active: Find does nothing.
void FindPanelTest::guard()
{
    ScriptedInteraction scripted;
    frmMain frame;
    frame.loadAndShow();
    frame.runCommand(Command::Find); // the item may be disabled with no document
    frame.runCommand(Command::NewDocument);
    Form1 *doc = frame.activeDocument();
    auto *other = new QWidget;
    QMdiSubWindow *child = frame.workspace()->addSubWindow(other);
    child->show();
    frame.workspace()->setActiveSubWindow(child);
    QCOMPARE(frame.activeDocument(), nullptr);
    frame.runCommand(Command::Find);
    QVERIFY(!doc->Frame2->isVisibleTo(doc));
    QVERIFY(scripted.shown.isEmpty());
}

QTEST_MAIN(FindPanelTest)
#include "test_find_panel.moc"
