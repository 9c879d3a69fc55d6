// What a click on an on-screen key does to the document, and the Advanced
// button that shows and hides the panel of extra keys.

#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Selects `length` characters from `start`: the first setPosition drops the anchor, the second
// drags the caret, so the caret ends up at the right edge. A length of 0 gives a plain caret.
// textCursor() hands out a copy, so the box changes only at setTextCursor.
void select(RichTextBox *box, int start, int length)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

// `position` counts from 0 and must name an existing character, since the cursor is put one place
// after it. The const_cast is there because QTextCursor takes a non-const document; nothing is
// written through it.
QTextCharFormat formatAt(const QTextDocument *document, int position)
{
    // The format of the character at `position` is the one a cursor just
    // after it reports.
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

// Each test, and each row of a data-driven test, gets its own window: init builds it, cleanup
// destroys it. `interaction` is a member, so it exists before the first window and outlives the
// last.
class TestKeyEntry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void press_data();
    void press();
    void advancedToggle();
    void panelKeyWhilePanelShown();
    void windowsAreIndependent();
    void formattingIsKept();

private:
    void click(const QString &name);

    ScriptedInteraction interaction;
    Form1 *form = nullptr;
};

// The window must be active, not merely shown, because the tests compare
// QApplication::focusWidget(), which is null while no window of the application is active.
void TestKeyEntry::init()
{
    form = new Form1;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

// QtTest calls this after every row, failed ones included, so no text, selection or open panel
// passes from one row to the next.
void TestKeyEntry::cleanup()
{
    delete form;
    form = nullptr;
}

// Sends a real mouse press and release to the middle of the button, so focus handling takes part
// as it would for a user. An unknown name fails the test before the null button is used; the
// return leaves only this helper, not its caller.
void TestKeyEntry::click(const QString &name)
{
    QPushButton *button = form->button(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Under the end rule the caret lands after the last character; under the trimmed rule it lands at
// the text's length less its leading blanks. In both cases the new code itself goes at the end of
// the text, wherever the caret or selection was.
void TestKeyEntry::press_data()
{
    QTest::addColumn<QString>("before");   // '\n' is a paragraph break
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("caret");

    // Command9 types 'k' (end rule), Command18 '5' (end), Command1 'a'
    // (trimmed), Command59 the space bar (end).
    QTest::newRow("empty document") << "" << 0 << 0 << "Command9" << "k" << 1;
    QTest::newRow("caret at the start") << "abc" << 0 << 0 << "Command18" << "abc5" << 4;
    // The selected "b" is neither replaced nor deleted, unlike with ordinary typing.
    QTest::newRow("selection stays in place") << "abc" << 1 << 1 << "Command18" << "abc5" << 4;
    // "  aba" is 5 long with 2 leading blanks, so the caret goes to 3.
    QTest::newRow("leading blanks, trimmed rule") << "  ab" << 4 << 0 << "Command1" << "  aba" << 3;
    QTest::newRow("leading blanks, end rule") << "  ab" << 0 << 0 << "Command9" << "  abk" << 5;
    // The blanks are counted up to the new code: length 4 less 3 gives 1.
    QTest::newRow("blanks only, trimmed rule") << "   " << 0 << 0 << "Command1" << "   a" << 1;
    QTest::newRow("space bar") << "ab" << 0 << 0 << "Command59" << "ab " << 3;
    QTest::newRow("space bar after blanks") << "  ab" << 0 << 0 << "Command59" << "  ab " << 5;
    // A paragraph break takes one position, so a, break, b, break, 5 makes 5.
    QTest::newRow("paragraph breaks, end rule") << "a\nb\n" << 1 << 2 << "Command18" << "a\nb\n5" << 5;
    // Length 7 less the 2 blanks that open the text gives 5.
    QTest::newRow("paragraph breaks, trimmed rule") << "  a\n\nb" << 0 << 0 << "Command1" << "  a\n\nba" << 5;
    // The text opens with a break, so the blanks of the second paragraph are not leading ones and
    // the caret stays at the full length, 5.
    QTest::newRow("paragraph first, trimmed rule") << "\n  a" << 0 << 0 << "Command1" << "\n  aa" << 5;
}

void TestKeyEntry::press()
{
    QFETCH(QString, before);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, key);
    QFETCH(QString, after);
    QFETCH(int, caret);

    RichTextBox *box = form->T1;
    box->setText(before);
    select(box, selStart, selLength);
    click(key);

    QCOMPARE(box->Text(), after);
    QCOMPARE(box->SelStart(), caret);
    QCOMPARE(box->SelLength(), 0);
    // The mouse click went to a button, yet the keyboard focus must be in the box afterwards so
    // that the user can go on typing.
    QCOMPARE(QApplication::focusWidget(), box);
}

void TestKeyEntry::advancedToggle()
{
    RichTextBox *box = form->T1;
    box->setText(QStringLiteral("ab\ncd"));
    select(box, 0, 2);

    click(QStringLiteral("Command65"));
    QVERIFY(form->Frame1->isVisible());
    QCOMPARE(form->Command65->text(), QStringLiteral("Close"));
    QCOMPARE(box->Text(), QStringLiteral("ab\ncd"));
    QCOMPARE(QApplication::focusWidget(), box);
    // Opening the panel types nothing but still drops the selection and moves the caret to the end
    // of the 5 positions of "ab\ncd".
    QCOMPARE(box->SelStart(), 5);
    QCOMPARE(box->SelLength(), 0);

    // A new selection is made so that the closing click has to move the caret itself; otherwise
    // the 5 left by the first click would satisfy the checks below.
    select(box, 1, 1);
    click(QStringLiteral("Command65"));
    QVERIFY(!form->Frame1->isVisible());
    QCOMPARE(form->Command65->text(), QStringLiteral("Advanced"));
    QCOMPARE(box->Text(), QStringLiteral("ab\ncd"));
    QCOMPARE(QApplication::focusWidget(), box);
    QCOMPARE(box->SelStart(), 5);
    QCOMPARE(box->SelLength(), 0);
}

void TestKeyEntry::panelKeyWhilePanelShown()
{
    form->T1->setText(QStringLiteral("ab"));
    click(QStringLiteral("Command65"));
    click(QStringLiteral("Command97")); // code 163
    QCOMPARE(form->T1->Text(), QStringLiteral("ab") + QChar(163));
    QCOMPARE(form->T1->SelStart(), 3);
    // Typing from the panel must not close it, so several extra keys can be pressed in a row.
    QVERIFY(form->Frame1->isVisible());
    QCOMPARE(form->Command65->text(), QStringLiteral("Close"));
    QCOMPARE(QApplication::focusWidget(), form->T1);
}

void TestKeyEntry::windowsAreIndependent()
{
    Form1 other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    // Showing the second window may have taken the activation, so the first is made active again
    // before it is clicked.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));

    click(QStringLiteral("Command9"));
    click(QStringLiteral("Command65"));
    QCOMPARE(form->T1->Text(), QStringLiteral("k"));
    QVERIFY(other.T1->Text().isEmpty());
    QVERIFY(!other.Frame1->isVisible());
    QCOMPARE(other.Command65->text(), QStringLiteral("Advanced"));

    // click() triggers the button directly, so the other window need not be active or uncovered
    // for this press.
    other.button(QStringLiteral("Command18"))->click();
    QCOMPARE(other.T1->Text(), QStringLiteral("5"));
    QCOMPARE(form->T1->Text(), QStringLiteral("k"));
}

void TestKeyEntry::formattingIsKept()
{
    RichTextBox *box = form->T1;
    box->setText(QStringLiteral("ab word cd"));
    // In "ab word cd" positions 3 to 6 are "word" and position 9 is the final "d"; the new code
    // will take position 10.
    select(box, 3, 4);
    box->setSelBold(true);
    box->setSelFontSize(20);
    // The last character red on yellow, its paragraph centred: none of it
    // may pass to the new code, and the paragraph stays centred.
    select(box, 9, 1);
    box->setSelColor(Qt::red);
    QTextCharFormat highlight;
    highlight.setBackground(Qt::yellow);
    box->textCursor().mergeCharFormat(highlight);
    box->setSelAlignment(2);
    box->setBackColor(Qt::cyan);
    // Taken before the press, so that the comparison below shows the press left the old last
    // character as it was.
    const QTextCharFormat lastBefore = formatAt(box->document(), 9);

    click(QStringLiteral("Command9"));

    QCOMPARE(box->Text(), QStringLiteral("ab word cdk"));
    for (int i = 3; i < 7; ++i) {
        const QTextCharFormat f = formatAt(box->document(), i);
        QCOMPARE(f.fontWeight(), int(QFont::Bold));
        QCOMPARE(f.fontPointSize(), 20.0);
    }
    // A character outside both formatted ranges shows that the press did not spread bold over the
    // rest of the text.
    QCOMPARE(formatAt(box->document(), 0).fontWeight(), int(QFont::Normal));
    QCOMPARE(formatAt(box->document(), 9), lastBefore);

    const QTextCharFormat added = formatAt(box->document(), 10);
    // The new code takes the box's base format rather than that of the character before it, which
    // is where Qt's own insertion would normally get it.
    QCOMPARE(added, box->baseCharFormat());
    QCOMPARE(added.fontFamilies().toStringList(), QStringList{QStringLiteral("Ombrita")});
    QCOMPARE(added.fontPointSize(), 15.75);
    QCOMPARE(added.fontWeight(), int(QFont::Normal));
    // The colour properties must be absent altogether; a brush set to the default colour would
    // fail here.
    QVERIFY(!added.hasProperty(QTextFormat::ForegroundBrush));
    QVERIFY(!added.hasProperty(QTextFormat::BackgroundBrush));

    // The mask removes the vertical alignment bits, which would otherwise make the comparison
    // fail.
    QCOMPARE(box->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QCOMPARE(box->BackColor(), QColor(Qt::cyan));
    QCOMPARE(box->SelStart(), 11);
}

QTEST_MAIN(TestKeyEntry)
#include "test_key_entry.moc"
