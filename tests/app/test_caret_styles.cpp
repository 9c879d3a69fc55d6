// Bold, Italic and Underline on the toolbar and in the Format menu show the
// style of the text at the caret of the active document.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "frmMain.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTextCursor>
#include <QtTest>

namespace {

// "plain " then "bold " bold, then "both " bold and italic, then "under"
// underlined: positions 0-6, 6-11, 11-16, 16-21.
void fillDocument(RichTextBox *box)
{
    box->setText(QStringLiteral("plain bold both under"));
    QTextCursor cursor(box->document());
    const auto style = [&](int from, int to, const QTextCharFormat &format) {
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    };
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    style(6, 16, bold);
    style(11, 16, italic);
    style(16, 21, underline);
}

void place(RichTextBox *box, int anchor, int position)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

} // namespace

class CaretStylesTest : public QObject
{
    Q_OBJECT
private slots:
    void marksFollowTheCaret_data();
    void marksFollowTheCaret();
    void pressingMarksWhatIsTypedNext();
    void marksFollowTheActiveWindow();

private:
    // The menu item and the toolbar button of each style, as "bold italic underline" marks.
    static QString marks(const frmMain &frame, bool fromToolbar);
};

QString CaretStylesTest::marks(const frmMain &frame, bool fromToolbar)
{
    QStringList on;
    const char *const items[][2] = {{"bol", "Bold"}, {"ita", "Italic"}, {"under", "Underline"}};
    for (const auto &item : items) {
        const QAction *action = fromToolbar ? frame.toolButton(QLatin1String(item[1]))
                                            : frame.menuItem(QLatin1String(item[0]));
        if (action && action->isChecked())
            on << QString::fromLatin1(item[1]).toLower();
    }
    return on.join(QLatin1Char(' '));
}

void CaretStylesTest::marksFollowTheCaret_data()
{
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected");
    // The caret reads the character before it, as what is typed there takes.
    QTest::newRow("caret in plain text") << 3 << 3 << "";
    QTest::newRow("caret in bold text") << 8 << 8 << "bold";
    QTest::newRow("caret in bold italic") << 13 << 13 << "bold italic";
    QTest::newRow("caret in underlined") << 19 << 19 << "underline";
    QTest::newRow("selection all bold") << 6 << 16 << "bold";
    QTest::newRow("selection partly bold") << 3 << 16 << "";
    QTest::newRow("selection backwards, all bold italic") << 16 << 11 << "bold italic";
}

void CaretStylesTest::marksFollowTheCaret()
{
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, expected);
    ScriptedInteraction scripted;
    frmMain frame;
    frame.loadAndShow();
    frame.runCommand(Command::NewDocument);
    RichTextBox *box = frame.activeDocument()->T1;
    fillDocument(box);
    // From elsewhere first, so a mark left from before cannot pass.
    place(box, expected.isEmpty() ? 13 : 3, expected.isEmpty() ? 13 : 3);
    QTRY_COMPARE(marks(frame, true), expected.isEmpty() ? QStringLiteral("bold italic") : QString());
    place(box, anchor, position);
    QTRY_COMPARE(marks(frame, true), expected);
    QCOMPARE(marks(frame, false), expected);
}

void CaretStylesTest::pressingMarksWhatIsTypedNext()
{
    ScriptedInteraction scripted;
    frmMain frame;
    frame.loadAndShow();
    frame.runCommand(Command::NewDocument);
    RichTextBox *box = frame.activeDocument()->T1;
    box->setText(QStringLiteral("plain"));
    place(box, 5, 5);
    QTRY_COMPARE(marks(frame, true), QString());

    QAction *bold = frame.toolButton(QStringLiteral("Bold"));
    QTRY_VERIFY(bold->isEnabled());
    bold->trigger();
    QTRY_COMPARE(marks(frame, false), QStringLiteral("bold"));
    QTest::keyClicks(box, QStringLiteral("xy"));
    QVERIFY(box->SelBold());
    QTRY_COMPARE(marks(frame, true), QStringLiteral("bold"));

    // The menu item takes it away again, and its button follows.
    frame.menuItem(QStringLiteral("bol"))->trigger();
    frame.menuItem(QStringLiteral("under"))->trigger();
    QTRY_COMPARE(marks(frame, true), QStringLiteral("underline"));
    QCOMPARE(marks(frame, false), QStringLiteral("underline"));

    // Undo of a style on a selection, with the caret where it was.
    place(box, 0, 5);
    frame.menuItem(QStringLiteral("ita"))->trigger();
    QTRY_COMPARE(marks(frame, true), QStringLiteral("italic"));
    box->undo();
    place(box, 0, 5);
    QTRY_COMPARE(marks(frame, true), QString());
}

void CaretStylesTest::marksFollowTheActiveWindow()
{
    ScriptedInteraction scripted;
    frmMain frame;
    frame.loadAndShow();
    frame.runCommand(Command::NewDocument);
    Form1 *first = frame.activeDocument();
    fillDocument(first->T1);
    place(first->T1, 8, 8);
    QTRY_COMPARE(marks(frame, true), QStringLiteral("bold"));

    frame.runCommand(Command::NewDocument);
    Form1 *second = frame.activeDocument();
    QVERIFY(second != first);
    QTRY_COMPARE(marks(frame, true), QString());

    for (QMdiSubWindow *child : frame.workspace()->subWindowList())
        if (child->widget() == first)
            frame.workspace()->setActiveSubWindow(child);
    QTRY_COMPARE(marks(frame, true), QStringLiteral("bold"));

    // No document window: no marks.
    scripted.messageAnswers = {MsgAnswer::No, MsgAnswer::No}; // the save prompts
    frame.workspace()->closeAllSubWindows();
    QTRY_VERIFY(frame.workspace()->subWindowList().isEmpty());
    QTRY_COMPARE(marks(frame, true), QString());
    QCOMPARE(marks(frame, false), QString());
}

QTEST_MAIN(CaretStylesTest)
#include "test_caret_styles.moc"
