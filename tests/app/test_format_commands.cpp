// The Format and Edit commands of the main frame on the active document:
// sizes, alignment, colours, styles and the clipboard, through their menu
// items, toolbar buttons and the box's own keys.
#include "CommonDialog.h"
#include "Form1.h"
#include "LargePaste.h"
#include "MenuTable.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "Rtf.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// Triggers an item once the menu-state timer has it enabled (at once when it is).
void trigger(QAction *action)
{
    QVERIFY(action);
    // trigger() on a disabled action does nothing and reports nothing, so without this wait a test
    // could go on as if the command had run.
    QTRY_VERIFY(action->isEnabled());
    action->trigger();
}

// Finds an item's row by name, so that a test can run the command without the item; null when the
// table has no such name.
const MenuEntry *menuEntry(const QString &item)
{
    for (const MenuEntry &entry : menuTable())
        if (item == QLatin1String(entry.name))
            return &entry;
    return nullptr;
}
// An unknown name gives Command::None here and 0 from menuValue(), so callers that need a real
// command check menuEntry() first.
Command menuCommand(const QString &item) { return menuEntry(item) ? menuEntry(item)->command : Command::None; }
double menuValue(const QString &item) { return menuEntry(item) ? menuEntry(item)->value : 0; }

// Put on the clipboard before a command that must not touch it; finding it there afterwards shows
// that nothing was written.
const QString sentinel = QStringLiteral("clipboard before");

// Three paragraphs, "abc" bold; the selection "c def\ng" is partly bold and
// touches the first two paragraphs only.
void standardDocument(Form1 *doc)
{
    // Positions used throughout: "abc" is 0 to 3, the first break is at 7, "ghi" is 8 to 11 and
    // "jkl" begins at 12. The selection from 2 to 9 therefore holds one bold letter, plain text
    // and a break.
    RichTextBox *box = doc->T1;
    box->setText(QStringLiteral("abc def\nghi\njkl"));
    QTextCursor cursor(box->document());
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    cursor.setPosition(2);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    // Building the document leaves undo steps of its own; they are dropped so that later checks
    // count only the command under test.
    box->document()->clearUndoRedoStacks();
}

// One string holding text and formatting, so that comparing two of them catches changes a test
// does not look for by name. The window's background is not part of it and is compared through
// BackColor().
QString wholeRtf(const RichTextBox *box) { return QString::fromLatin1(rtf::writeRtf(*box->document())); }

// The character format of the character at `position`.
QTextCharFormat formatAt(const RichTextBox *box, int position)
{
    QTextCursor cursor(box->document());
    // A cursor's charFormat() is that of the character before it, so the cursor goes one past the
    // character asked about: for position 3 it stands at 4.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// One reading of a character attribute, or of a paragraph's alignment.
QString attribute(const RichTextBox *box, int position, const QString &what)
{
    // Size and colour distinguish a property that is not set ("base", "none") from one that is,
    // since an unset property would otherwise read as some default value.
    const QTextCharFormat f = formatAt(box, position);
    if (what == "size")
        return f.hasProperty(QTextFormat::FontPointSize) ? QString::number(f.fontPointSize()) : "base";
    if (what == "bold")
        return f.fontWeight() >= QFont::Bold ? "1" : "0";
    if (what == "italic")
        return f.fontItalic() ? "1" : "0";
    if (what == "underline")
        return f.fontUnderline() ? "1" : "0";
    if (what == "color")
        return f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : "none";
    if (what == "align") {
        // The mask drops the vertical flags. The numbers are those setSelAlignment() takes in
        // these tests: 1 is right and 2 is centred; what is neither reads as 0.
        const Qt::Alignment a = box->document()->findBlock(position).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        return a & Qt::AlignRight ? "1" : a & Qt::AlignHCenter ? "2" : "0";
    }
    return "?";
}

// The distinct values of an attribute inside [from, to) and outside it,
// paragraph breaks left out: "in=1;out=0,1".
QString spread(const RichTextBox *box, int from, int to, const QString &what)
{
    QStringList in, out;
    const QString text = box->Text();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n'))
            continue;
        QStringList &list = i >= from && i < to ? in : out;
        const QString value = attribute(box, i, what);
        if (!list.contains(value))
            list << value;
    }
    // Sorted so that the result does not depend on where a value occurs first. Bold applied to the
    // standard selection meets "1" at position 0 and "0" only after the selection, yet reads
    // "out=0,1".
    in.sort();
    out.sort();
    return QStringLiteral("in=%1;out=%2").arg(in.join(','), out.join(','));
}

// What the clipboard's text reads as when pasted as RTF into a fresh box.
QString clipboardAsText()
{
    // The "plain:" prefix keeps ordinary text apart from RTF that happens to read the same, so a
    // copy that lost its RTF form cannot pass.
    const QString held = QGuiApplication::clipboard()->text();
    if (!held.startsWith(QLatin1String("{\\rtf")))
        return QStringLiteral("plain:") + held;
    RichTextBox box;
    box.setSelRTF(held);
    return box.Text();
}

// The frame, shown, with its dialogs scripted.
struct Frame
{
    ScriptedInteraction scripted;
    frmMain frame;
    Frame() { frame.loadAndShow(); }
    Form1 *newDocument()
    {
        // Runs the command itself, so there is no need to wait for the menu item to be enabled.
        frame.runCommand(Command::NewDocument);
        return frame.activeDocument();
    }
    void activate(Form1 *doc)
    {
        // The MDI area activates child windows, not the widgets in them, so the child that holds
        // the document is looked up first. The final comparison makes sure the frame agrees before
        // a test sends commands.
        for (QMdiSubWindow *child : frame.workspace()->subWindowList())
            if (child->widget() == doc)
                frame.workspace()->setActiveSubWindow(child);
        QCOMPARE(frame.activeDocument(), doc);
    }
    // A child window that is no document window, made the active child.
    QWidget *otherChild()
    {
        // The child window takes ownership of the widget. It has to be shown before it can become
        // the active child.
        auto *widget = new QWidget;
        QMdiSubWindow *child = frame.workspace()->addSubWindow(widget);
        child->show();
        frame.workspace()->setActiveSubWindow(child);
        return widget;
    }
};

} // namespace

// A slot whose name ends in _data fills a table, and QtTest then runs the slot of the same name
// once for each row. Each run builds its own Frame, so documents and queued answers do not carry
// over; the clipboard does, and tests set it before relying on it.
class FormatCommandsTest : public QObject
{
    Q_OBJECT
private slots:
    void menuAndToolbarGiveIdenticalResults_data();
    void menuAndToolbarGiveIdenticalResults();
    void guardedWithoutDocument_data();
    void guardedWithoutDocument();
    void customSizeEntries_data();
    void customSizeEntries();
    void colourDialogCancelAndOk();
    void backgroundBelongsToOneWindowAndNoFile();
    void colourAfterToolbarPrintCancel();
    void oneUndoStepPerCommand_data();
    void oneUndoStepPerCommand();
    void styleToggleOnBreaksOnly();
    void styleTwiceRestores();
    void copyPasteAcrossDocuments_data();
    void copyPasteAcrossDocuments();
    void clipboardCarriesRichTextType();
    void copyPasteKeepsPicturesAndHiddenText();
    void cutAndCopyWithEmptySelection();
    void pasteWithoutText();
    void pastePlainTextTakesBaseFormat();
    void dropFollowsClipboardConvention();
    void hostileClipboard_data();
    void hostileClipboard();
};

// Every command on the standard document, by its menu item and, where it has
// one, by its toolbar button, in two windows that start alike.
void FormatCommandsTest::menuAndToolbarGiveIdenticalResults_data()
{
    // `item` names the menu item and `key` the toolbar button, empty where there is none. `what`
    // chooses the reading and `expected` is its result, for text the box's content and the
    // clipboard's joined by "|".
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    QTest::newRow("5") << "h" << "" << "size" << "in=5;out=15.75";
    QTest::newRow("8") << "i" << "" << "size" << "in=8;out=15.75";
    QTest::newRow("10") << "jlk" << "" << "size" << "in=10;out=15.75";
    QTest::newRow("12") << "w" << "" << "size" << "in=12;out=15.75";
    QTest::newRow("14") << "j" << "" << "size" << "in=14;out=15.75";
    QTest::newRow("16") << "yu" << "" << "size" << "in=16;out=15.75";
    QTest::newRow("20") << "uyu" << "" << "size" << "in=20;out=15.75";
    QTest::newRow("custom 30") << "custom" << "" << "size" << "in=30;out=15.75";
    QTest::newRow("left") << "le" << "Align Left" << "align" << "in=0;out=0";
    QTest::newRow("right") << "ri" << "Align Right" << "align" << "in=1;out=0";
    QTest::newRow("center") << "cen" << "Center" << "align" << "in=2;out=0";
    QTest::newRow("text colour") << "text1" << "" << "color" << "in=#c80000;out=none";
    // A partly bold selection becomes bold throughout instead of being inverted. Outside it "ab"
    // stays bold and the rest plain, hence both values.
    QTest::newRow("bold, partly bold") << "bol" << "Bold" << "bold" << "in=1;out=0,1";
    QTest::newRow("italic") << "ita" << "Italic" << "italic" << "in=1;out=0";
    QTest::newRow("underline") << "under" << "Underline" << "underline" << "in=1;out=0";
    // Taking out "c def\ng" removes the break in it as well, so "ab" and "hi" join into one
    // paragraph.
    QTest::newRow("cut") << "cut" << "Cut" << "text" << "abhi\njkl|c def\ng";
    QTest::newRow("copy") << "copy" << "Copy" << "text" << "abc def\nghi\njkl|c def\ng";
    QTest::newRow("paste") << "paste" << "Paste" << "text" << "abXYhi\njkl|XY";
    QTest::newRow("background") << "bg" << "" << "back" << "#00ff00";
}

void FormatCommandsTest::menuAndToolbarGiveIdenticalResults()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    Frame f;
    Form1 *byMenu = f.newDocument();
    Form1 *byTool = f.newDocument();
    // A command without a toolbar button is tried in the first window only.
    QList<Form1 *> docs{byMenu};
    if (!key.isEmpty())
        docs << byTool;
    for (Form1 *doc : docs) {
        standardDocument(doc);
        f.activate(doc);
        QGuiApplication::clipboard()->setText(QStringLiteral("{\\rtf1\\ansi {\\b XY}}"));
        // Both answers are queued whatever the command is. One that opens no dialog simply leaves
        // them unused.
        f.scripted.inputAnswers << QStringLiteral("30");
        f.scripted.colorAnswers << QColor(what == "back" ? "#00ff00" : "#c80000");
        if (doc == byMenu)
            trigger(f.frame.menuItem(item));
        else
            trigger(f.frame.toolButton(key));
        RichTextBox *box = doc->T1;
        QString reading;
        if (what == "text")
            reading = box->Text() + "|" + clipboardAsText();
        else if (what == "back")
            reading = box->BackColor().name();
        else if (what == "align") // the paragraphs the selection touches, whole
            reading = spread(box, 0, 11, what);
        else
            reading = spread(box, 2, 9, what);
        QCOMPARE(reading, expected);
        QVERIFY(f.scripted.messages().isEmpty());
    }
    // The reading covers one attribute; this comparison also catches any other difference between
    // the two ways.
    if (!key.isEmpty())
        QCOMPARE(wholeRtf(byTool->T1), wholeRtf(byMenu->T1));
}

// With no document window, and with another kind of child window active,
// every command does nothing and shows nothing.
void FormatCommandsTest::guardedWithoutDocument_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("otherChild");
    const char *rows[][2] = {
        {"h", ""}, {"i", ""}, {"jlk", ""}, {"w", ""}, {"j", ""}, {"yu", ""}, {"uyu", ""},
        {"custom", ""}, {"le", "Align Left"}, {"ri", "Align Right"}, {"cen", "Center"},
        {"bg", ""}, {"text1", ""}, {"bol", "Bold"}, {"ita", "Italic"}, {"under", "Underline"},
        {"cut", "Cut"}, {"copy", "Copy"}, {"paste", "Paste"}, {"findmnu", ""},
    };
    // Each command gets two rows: one with an empty frame, one with a document present but another
    // kind of window in front.
    for (const auto &row : rows) {
        QTest::addRow("%s, no child", row[0]) << row[0] << row[1] << false;
        QTest::addRow("%s, other child", row[0]) << row[0] << row[1] << true;
    }
}

void FormatCommandsTest::guardedWithoutDocument()
{
    QFETCH(QString, item);
    QFETCH(QString, key);
    QFETCH(bool, otherChild);
    // A misspelt item would give Command::None, and the test would pass without having run
    // anything.
    QVERIFY(menuEntry(item));
    Frame f;
    Form1 *doc = nullptr;
    if (otherChild) {
        doc = f.newDocument();
        standardDocument(doc);
        f.otherChild();
        // The document is still open but not active, so a command that fell back on some other
        // window would be caught by the comparisons at the end.
        QCOMPARE(f.frame.activeDocument(), nullptr);
    }
    const QString before = doc ? wholeRtf(doc->T1) : QString();
    const QColor backBefore = doc ? doc->T1->BackColor() : QColor();
    QGuiApplication::clipboard()->setText(sentinel);
    // The menu-state timer may have the item disabled: its command is run
    // as well, as a shortcut would run it.
    if (QAction *action = f.frame.menuItem(item); action->isEnabled())
        action->trigger();
    f.frame.runCommand(menuCommand(item), menuValue(item));
    if (!key.isEmpty())
        f.frame.toolButton(key)->trigger();
    // Covers every scripted dialog and not just messages: asking for a size or a colour with no
    // document to apply it to would be an error too.
    QVERIFY(f.scripted.shown.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), sentinel);
    if (doc) {
        QCOMPARE(wholeRtf(doc->T1), before);
        QCOMPARE(doc->T1->BackColor(), backBefore);
        // Neither the RTF nor the background colour would show that Frame2 had appeared, so it is
        // checked by itself.
        QVERIFY(!doc->Frame2->isVisible());
    }
}

void FormatCommandsTest::customSizeEntries_data()
{
    // Both limits are allowed, spaces around the number are ignored and fractions count: 10.5 is
    // taken and 500.5 is refused.
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<double>("points"); // 0: refused
    QTest::newRow("500") << false << "500" << 500.0;
    QTest::newRow("1") << false << "1" << 1.0;
    QTest::newRow("spaces around 12") << false << " 12 " << 12.0;
    QTest::newRow("10.5") << false << "10.5" << 10.5;
    QTest::newRow("500.5") << false << "500.5" << 0.0;
    QTest::newRow("501") << false << "501" << 0.0;
    QTest::newRow("0") << false << "0" << 0.0;
    QTest::newRow("-3") << false << "-3" << 0.0;
    QTest::newRow("abc") << false << "abc" << 0.0;
    QTest::newRow("12abc") << false << "12abc" << 0.0;
    QTest::newRow("nan") << false << "nan" << 0.0;
    QTest::newRow("inf") << false << "inf" << 0.0;
    QTest::newRow("empty") << false << "" << 0.0;
    // Cancelling is treated like a wrong entry here: it brings the same message and leaves the
    // document alone.
    QTest::newRow("cancel") << true << "" << 0.0;
}

void FormatCommandsTest::customSizeEntries()
{
    QFETCH(bool, cancel);
    QFETCH(QString, entry);
    QFETCH(double, points);
    Frame f;
    Form1 *doc = f.newDocument();
    standardDocument(doc);
    const QString before = wholeRtf(doc->T1);
    // std::nullopt stands for Cancel, which keeps it apart from OK on an empty entry.
    if (cancel)
        f.scripted.inputAnswers << std::nullopt;
    else
        f.scripted.inputAnswers << entry;
    trigger(f.frame.menuItem("custom"));
    QCOMPARE(f.scripted.shown.first().kind, QString("input"));
    QCOMPARE(f.scripted.shown.first().text, QString("Enter Character Size between 1 and 500"));
    QCOMPARE(f.scripted.shown.first().title, QString("Tulivo"));
    // An accepted size shows the input dialog and nothing more, and changes only the selection;
    // the surrounding text keeps its 15.75 points.
    if (points > 0) {
        QCOMPARE(f.scripted.shown.size(), 1);
        QCOMPARE(spread(doc->T1, 2, 9, "size"), QStringLiteral("in=%1;out=15.75").arg(points));
        return;
    }
    // A refused entry is followed by exactly one message. The question is not asked a second time.
    QCOMPARE(f.scripted.shown.size(), 2);
    const ShownDialog message = f.scripted.shown.at(1);
    QCOMPARE(message.kind, QString("message"));
    QCOMPARE(message.text, QString("Invalid entry"));
    QCOMPARE(message.title, QString("Tulivo"));
    QCOMPARE(message.icon, MsgIcon::None);
    QCOMPARE(message.buttons, MsgButtons::OK);
    QCOMPARE(wholeRtf(doc->T1), before);
}

// Cancel changes nothing, also on the first colour commands of a run; OK
// applies the colour, and the next dialog, of either command, opens on it.
void FormatCommandsTest::colourDialogCancelAndOk()
{
    Frame f;
    Form1 *doc = f.newDocument();
    standardDocument(doc);
    const QString before = wholeRtf(doc->T1);
    const QColor backBefore = doc->T1->BackColor();
    f.scripted.colorAnswers << std::nullopt << std::nullopt;
    trigger(f.frame.menuItem("bg"));
    trigger(f.frame.menuItem("text1"));
    QCOMPARE(doc->T1->BackColor(), backBefore);
    QCOMPARE(wholeRtf(doc->T1), before);
    QCOMPARE(f.scripted.shown.size(), 2);
    // No colour has been chosen yet, so both dialogs open on black, and the first cancel has not
    // changed that for the second.
    QCOMPARE(f.scripted.shown.at(0).initialColor, QColor(0, 0, 0));
    QCOMPARE(f.scripted.shown.at(1).initialColor, QColor(0, 0, 0));
    QCOMPARE(f.scripted.shown.at(0).parent, &f.frame);

    f.scripted.colorAnswers << QColor(10, 20, 30);
    trigger(f.frame.menuItem("text1"));
    // The name is in hexadecimal: 10, 20 and 30 are 0a, 14 and 1e.
    QCOMPARE(spread(doc->T1, 2, 9, "color"), QString("in=#0a141e;out=none"));
    f.scripted.colorAnswers << std::nullopt;
    trigger(f.frame.menuItem("bg"));
    // The fourth dialog of the run, opened for the background, starts on the colour picked for the
    // text: the two commands share the colour they remember.
    QCOMPARE(f.scripted.shown.at(3).initialColor, QColor(10, 20, 30));
    QCOMPARE(doc->T1->BackColor(), backBefore); // cancelled: not the colour held
    f.scripted.colorAnswers << QColor(0, 0, 0);
    trigger(f.frame.menuItem("bg")); // OK on black, the colour held, applies it
    // Black must be applied like any other colour. Were it taken to mean that nothing was chosen,
    // the background would keep its old value.
    QCOMPARE(doc->T1->BackColor(), QColor(0, 0, 0));
    QVERIFY(f.scripted.messages().isEmpty());
}

void FormatCommandsTest::backgroundBelongsToOneWindowAndNoFile()
{
    Frame f;
    Form1 *first = f.newDocument();
    Form1 *second = f.newDocument();
    standardDocument(first);
    const QColor own = second->T1->BackColor();
    QTemporaryDir dir;
    const QString plainFile = dir.filePath("plain.TLO");
    const QString colouredFile = dir.filePath("coloured.TLO");
    // Saved before the colour is changed, as the file to compare with.
    QVERIFY(first->T1->SaveFile(plainFile));
    f.activate(first);
    f.scripted.colorAnswers << QColor(0, 0, 255);
    trigger(f.frame.menuItem("bg"));
    QCOMPARE(first->T1->BackColor(), QColor(0, 0, 255));
    QCOMPARE(second->T1->BackColor(), own);
    QVERIFY(first->T1->SaveFile(colouredFile));
    // Equal bytes show that the background was not written. Loading the file into the second
    // window then shows that nothing comes along with it either.
    QCOMPARE(readFileBytes(colouredFile), readFileBytes(plainFile));
    QVERIFY(second->T1->LoadFile(colouredFile));
    QCOMPARE(second->T1->BackColor(), own);
}

// The toolbar's Print leaves the cancel error set on the frame's dialog; a
// colour command cancelled afterwards must neither throw nor change anything.
void FormatCommandsTest::colourAfterToolbarPrintCancel()
{
    Frame f;
    Form1 *doc = f.newDocument();
    standardDocument(doc);
    f.scripted.printAnswers << false;
    trigger(f.frame.toolButton("Print"));
    // The flag is still set after the print command has ended. Unless this holds, the rest of the
    // test would not exercise the case it is about.
    QVERIFY(f.frame.cd1->CancelError);
    const QString before = wholeRtf(doc->T1);
    const QColor backBefore = doc->T1->BackColor();
    f.scripted.colorAnswers << std::nullopt << std::nullopt;
    // A throw is caught here so that it is reported as this test's failure, with its reason,
    // instead of leaving the test function.
    try {
        trigger(f.frame.menuItem("bg"));
        trigger(f.frame.menuItem("text1"));
    } catch (...) {
        QFAIL("a cancelled colour dialog threw");
    }
    QCOMPARE(doc->T1->BackColor(), backBefore);
    QCOMPARE(wholeRtf(doc->T1), before);
    f.scripted.colorAnswers << QColor(1, 2, 3);
    // With the flag still in place a confirmed colour must work as usual.
    trigger(f.frame.menuItem("text1"));
    QCOMPARE(spread(doc->T1, 2, 9, "color"), QString("in=#010203;out=none"));
}

void FormatCommandsTest::oneUndoStepPerCommand_data()
{
    QTest::addColumn<QString>("item");
    // Only commands that change the standard document's RTF belong here, since the test insists on
    // a change before it undoes it. Copy and the background colour would fail that check.
    for (const char *item : {"h", "uyu", "custom", "ri", "cen", "text1", "bol", "ita", "under", "cut", "paste"})
        QTest::newRow(item) << item;
}

void FormatCommandsTest::oneUndoStepPerCommand()
{
    QFETCH(QString, item);
    Frame f;
    Form1 *doc = f.newDocument();
    standardDocument(doc);
    const QString before = wholeRtf(doc->T1);
    // Two paragraphs in two formats, replacing a selection that spans a break: a paste made of
    // several edits must still count as one step.
    QGuiApplication::clipboard()->setText(QStringLiteral("{\\rtf1\\ansi {\\b\\fs40 XY}\\par Z}"));
    f.scripted.inputAnswers << QStringLiteral("40");
    f.scripted.colorAnswers << QColor(200, 0, 0);
    trigger(f.frame.menuItem(item));
    QVERIFY(wholeRtf(doc->T1) != before);
    QVERIFY(doc->T1->document()->isUndoAvailable());
    // Undone through the box's own key, so the step has to be in the document's history and not in
    // one kept by the frame.
    QTest::keyClick(doc->T1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(wholeRtf(doc->T1), before);
    // Together with the restored text this proves a single step. With two, one undo would leave
    // the second available.
    QVERIFY(!doc->T1->document()->isUndoAvailable());
}

// A selection of paragraph breaks alone reads its styles from the breaks, not
// as all set, so a toggle there switches the style on for what is typed into
// those paragraphs, and a second switches it off.
void FormatCommandsTest::styleToggleOnBreaksOnly()
{
    Frame f;
    Form1 *doc = f.newDocument();
    RichTextBox *box = doc->T1;
    // The breaks are at 1, 2 and 3, with "a" before them and "b" at 4, so positions 2 and 3 are
    // empty paragraphs.
    box->setText(QStringLiteral("a\n\n\nb"));
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor); // two breaks
    // textCursor() gave a copy; the box's selection changes only when the cursor is set back.
    box->setTextCursor(cursor);
    QVERIFY(!box->SelBold());
    QVERIFY(!box->SelItalic());
    QVERIFY(!box->SelUnderline());
    trigger(f.frame.menuItem("bol"));
    QVERIFY(box->SelBold());
    // Moves the caret away from the selection and into a paragraph it covered, so the typed letter
    // can get its bold only from what the toggle stored there.
    box->setSelStart(3); // the empty paragraph
    QTest::keyClicks(box, "y");
    QVERIFY(formatAt(box, 3).fontWeight() >= QFont::Bold);
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor); // one break
    box->setTextCursor(cursor);
    // This break is one of the two from the first toggle and must still read as bold, which makes
    // the next toggle switch the style off.
    QVERIFY(box->SelBold());
    trigger(f.frame.menuItem("bol"));
    QVERIFY(!box->SelBold());
    // Nothing selected: the caret's format is read and written.
    box->setSelStart(1);
    trigger(f.frame.menuItem("ita"));
    // There is no character to carry the style yet. The box has to keep it for the caret until "x"
    // is typed, and "a" before it must not change.
    QVERIFY(box->SelItalic());
    QTest::keyClicks(box, "x");
    QVERIFY(formatAt(box, 1).fontItalic());
    QVERIFY(!formatAt(box, 0).fontItalic());
}

// A toggle twice on a uniformly styled selection, styled or not, gives the
// document back as it was.
void FormatCommandsTest::styleTwiceRestores()
{
    Frame f;
    Form1 *doc = f.newDocument();
    for (const char *item : {"bol", "ita", "under"}) {
        // The ranges are 0 to 3 and 4 to 7, "abc" and "def". A mixed selection would not come
        // back: the first toggle makes it all bold and the second all plain.
        for (const int from : {0, 4}) { // "abc" is bold, " def\ng" is plain
            standardDocument(doc);
            QTextCursor cursor = doc->T1->textCursor();
            cursor.setPosition(from);
            cursor.setPosition(from + 3, QTextCursor::KeepAnchor);
            doc->T1->setTextCursor(cursor);
            const QString before = wholeRtf(doc->T1);
            trigger(f.frame.menuItem(item));
            // Without this check, a command that did nothing at all would pass the comparison that
            // follows.
            QVERIFY(wholeRtf(doc->T1) != before);
            trigger(f.frame.menuItem(item));
            QCOMPARE(wholeRtf(doc->T1), before);
        }
    }
}

// Copy in one document and Paste in another carry sizes, styles, colours and
// alignment, through the menu, the box's keys, and crossed.
void FormatCommandsTest::copyPasteAcrossDocuments_data()
{
    QTest::addColumn<QString>("copyBy");
    QTest::addColumn<QString>("pasteBy");
    const char *ways[] = {"menu", "toolbar", "ctrl+c", "ctrl+insert"};
    const char *pastes[] = {"menu", "toolbar", "ctrl+v", "shift+insert"};
    // Four ways to copy with four ways to paste make 16 rows, so a way that writes or reads the
    // clipboard differently fails against the others.
    for (const char *c : ways)
        for (const char *p : pastes)
            QTest::addRow("%s then %s", c, p) << c << p;
}

void FormatCommandsTest::copyPasteAcrossDocuments()
{
    QFETCH(QString, copyBy);
    QFETCH(QString, pasteBy);
    Frame f;
    Form1 *source = f.newDocument();
    Form1 *target = f.newDocument();
    RichTextBox *from = source->T1;
    // The formatting is laid on in layers: size and colour over everything, bold and underline on
    // "ef" alone, and the right alignment on the second paragraph, where position 6 lies.
    from->setText(QStringLiteral("left\nright"));
    from->selectAll();
    from->setSelFontSize(20);
    from->setSelColor(QColor(0, 128, 0));
    QTextCursor cursor = from->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    from->setTextCursor(cursor);
    from->setSelBold(true);
    from->setSelUnderline(true);
    from->setSelStart(6);
    from->setSelAlignment(1);
    // Selected again last, because placing the caret for the alignment had dropped the selection
    // and copying takes what is selected.
    from->selectAll();
    const QString copied = wholeRtf(from);

    f.activate(source);
    if (copyBy == "menu")
        trigger(f.frame.menuItem("copy"));
    else if (copyBy == "toolbar")
        trigger(f.frame.toolButton("Copy"));
    else if (copyBy == "ctrl+c")
        QTest::keyClick(from, Qt::Key_C, Qt::ControlModifier);
    else
        QTest::keyClick(from, Qt::Key_Insert, Qt::ControlModifier);
    // The RTF is also the clipboard's plain text, the form the other tests put it there in.
    QVERIFY(QGuiApplication::clipboard()->text().startsWith("{\\rtf"));

    f.activate(target);
    RichTextBox *to = target->T1;
    if (pasteBy == "menu")
        trigger(f.frame.menuItem("paste"));
    else if (pasteBy == "toolbar")
        trigger(f.frame.toolButton("Paste"));
    else if (pasteBy == "ctrl+v")
        QTest::keyClick(to, Qt::Key_V, Qt::ControlModifier);
    else
        QTest::keyClick(to, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(to->Text(), QString("left\nright"));
    // The target was empty, so after the paste its whole RTF must equal the source's, including
    // the alignment of the last paragraph.
    QCOMPARE(wholeRtf(to), copied);
}

void FormatCommandsTest::clipboardCarriesRichTextType()
{
    Frame f;
    Form1 *doc = f.newDocument();
    standardDocument(doc);
    trigger(f.frame.menuItem("copy"));
    const QMimeData *menuCopy = QGuiApplication::clipboard()->mimeData();
    QVERIFY(menuCopy->hasFormat("text/rtf"));
    // Copied out now, because the object mimeData() gives belongs to the clipboard and is replaced
    // by the cut below.
    const QByteArray rtfBytes = menuCopy->data("text/rtf");
    QCOMPARE(QString::fromLatin1(rtfBytes), menuCopy->text());
    QCOMPARE(menuCopy->text(), doc->T1->SelRTF());
    // Shift+Delete cuts through the same convention.
    QTest::keyClick(doc->T1, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(doc->T1->Text(), QString("abhi\njkl"));
    // The cut follows a copy of the same selection, so both must have put the same bytes on the
    // clipboard.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data("text/rtf"), rtfBytes);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(rtfBytes));

    // Another program's rich text is preferred to its plain text.
    auto *other = new QMimeData;
    other->setText(QStringLiteral("plain words"));
    other->setData("text/rtf", "{\\rtf1\\ansi {\\i rich}}");
    // The clipboard takes over the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(other);
    doc->T1->setText(QString());
    trigger(f.frame.menuItem("paste"));
    // "plain words" here would mean that the plain form had been read although RTF was offered.
    QCOMPARE(doc->T1->Text(), QString("rich"));
    QVERIFY(formatAt(doc->T1, 0).fontItalic());
}

// A picture's data is a resource of its document and hidden text a format
// of an object character: both must travel with the RTF to another window.
void FormatCommandsTest::copyPasteKeepsPicturesAndHiddenText()
{
    const QByteArray rtf = rtfWithPictureAndHiddenText();
    Frame f;
    Form1 *from = f.newDocument();
    from->T1->setSelRTF(QString::fromLatin1(rtf));
    from->T1->selectAll();
    const QString copied = from->T1->SelRTF();
    // These two checks come first because a picture or hidden text lost on the way in would be
    // missing from both sides, and the final comparison would still hold.
    QVERIFY(copied.contains(QLatin1String("\\pngblip")));
    QVERIFY(copied.contains(QLatin1String("hidden words")));
    trigger(f.frame.menuItem("copy"));
    // The new window is active and empty, so the paste needs no activation and its content is the
    // copy alone.
    Form1 *to = f.newDocument();
    trigger(f.frame.menuItem("paste"));
    to->T1->selectAll();
    QCOMPARE(to->T1->SelRTF(), copied);
}

void FormatCommandsTest::cutAndCopyWithEmptySelection()
{
    Frame f;
    Form1 *doc = f.newDocument();
    doc->T1->setText(QStringLiteral("keep"));
    doc->T1->setSelStart(2);
    for (const char *item : {"copy", "cut"}) {
        // Set afresh for each command. Unlike commands without a document, these two do replace
        // the clipboard, with RTF that holds no text.
        QGuiApplication::clipboard()->setText(sentinel);
        trigger(f.frame.menuItem(item));
        QCOMPARE(doc->T1->Text(), QString("keep"));
        QCOMPARE(doc->T1->SelStart(), 2);
        const QString held = QGuiApplication::clipboard()->text();
        QVERIFY2(held.startsWith("{\\rtf"), qPrintable(held));
        QCOMPARE(clipboardAsText(), QString());
    }
}

void FormatCommandsTest::pasteWithoutText()
{
    Frame f;
    Form1 *doc = f.newDocument();
    doc->T1->setText(QStringLiteral("keep this"));
    // Everything is selected on purpose: a paste that took missing text for empty text would
    // replace the selection and wipe the document.
    doc->T1->selectAll();
    QGuiApplication::clipboard()->clear();
    trigger(f.frame.menuItem("paste"));
    QTest::keyClick(doc->T1, Qt::Key_V, Qt::ControlModifier);
    auto *image = new QMimeData;
    // Data with no text form at all, unlike the cleared clipboard before it. Both must leave the
    // text and the selection of nine characters as they were.
    image->setData("image/png", QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(image);
    trigger(f.frame.menuItem("paste"));
    QCOMPARE(doc->T1->Text(), QString("keep this"));
    QCOMPARE(doc->T1->SelLength(), 9);
    QVERIFY(f.scripted.shown.isEmpty());
}

// Text that is no RTF goes in as plain text, in the box's base format, even
// where the caret sits in formatted text; CR LF breaks a paragraph.
void FormatCommandsTest::pastePlainTextTakesBaseFormat()
{
    Frame f;
    Form1 *doc = f.newDocument();
    RichTextBox *box = doc->T1;
    box->setText(QStringLiteral("ab"));
    box->selectAll();
    box->setSelBold(true);
    box->setSelFontSize(30);
    box->setSelStart(1);
    QGuiApplication::clipboard()->setText(QStringLiteral("x\r\ny"));
    trigger(f.frame.menuItem("paste"));
    QCOMPARE(box->Text(), QString("ax\nyb"));
    const QTextCharFormat base = box->baseCharFormat();
    // The result is "ax\nyb": the pasted letters are at 1 and 3 with the break between them at 2,
    // while "a" and "b" are the formatted text around them.
    for (int position : {1, 3}) {
        const QTextCharFormat pasted = formatAt(box, position);
        QCOMPARE(pasted.fontWeight(), int(QFont::Normal));
        QCOMPARE(pasted.fontPointSize(), base.fontPointSize());
        QCOMPARE(pasted.fontFamilies(), base.fontFamilies());
    }
    QCOMPARE(box->SelStart(), 4); // the caret after the pasted text
}

// Dropping onto the box reads the dragged data as a paste does.
void FormatCommandsTest::dropFollowsClipboardConvention()
{
    Frame f;
    Form1 *doc = f.newDocument();
    RichTextBox *box = doc->T1;
    box->setText(QString());
    auto *data = new QMimeData;
    data->setText(QStringLiteral("{\\rtf1\\ansi {\\b dropped}}"));
    const QPoint point = box->viewport()->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &enter);
    // Qt drops only on a widget that accepted the enter event, so acceptance is part of what the
    // box has to do.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box->viewport(), &drop);
    QCOMPARE(box->Text(), QString("dropped"));
    QVERIFY(formatAt(box, 0).fontWeight() >= QFont::Bold);
    // Events do not take over the data, so it is freed here once both have been handled.
    delete data;
}

// Hostile or huge clipboard content is read by the same reader as files:
// the paste ends, keeps what it can, and the window stays usable.
void FormatCommandsTest::hostileClipboard_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("mustContain");
    const int depth = 1000000;
    QByteArray nested = "{\\rtf1\\ansi ";
    // A reader that called itself for each group would run out of stack at this depth, so the row
    // demands one that nests without recursion or stops in an orderly way.
    nested += QByteArray(depth, '{') + "deep" + QByteArray(depth, '}') + "after}";
    QTest::newRow("a million nested groups") << nested << "";
    QByteArray big = "{\\rtf1\\ansi ";
    const QByteArray chunk = "{\\b\\fs30 bold} plain \\'e0\\'e1 text\\par\n";
    // Repeats a small piece with formats, escaped bytes and a break up to 10 MB. The closing "end"
    // appears nowhere before, so finding it shows that the paste was read to its last group.
    while (big.size() < 10 * 1024 * 1024)
        big += chunk;
    big += "end}";
    QTest::newRow("10 MB of RTF") << big << "end";
    // The \bin length promises nearly 100 million bytes where only a few follow, and neither table
    // is closed. The reader must stop at the end of the data instead of trusting that number.
    QByteArray unclosed = "{\\rtf1\\ansi {\\fonttbl{\\f0 x;}{\\colortbl;\\red1 \\bin99999999 tail";
    QTest::newRow("unclosed tables and a huge binary length") << unclosed << "";
}

void FormatCommandsTest::hostileClipboard()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, mustContain);
    Frame f;
    Form1 *doc = f.newDocument();
    // Seven characters, with the caret behind them: the paste goes in after this text, which must
    // still open the document afterwards.
    doc->T1->setText(QStringLiteral("before "));
    doc->T1->setSelStart(7);
    QGuiApplication::clipboard()->setText(QString::fromLatin1(content));
    trigger(f.frame.menuItem("paste"));
    // A large paste is built on a worker thread; the window takes input again once it is in.
    if (LargePaste *large = LargePaste::of(*doc->T1))
        QTRY_VERIFY_WITH_TIMEOUT(!large->busy(), 120000);
    const QString text = doc->T1->Text();
    QVERIFY(text.startsWith("before "));
    QVERIFY(text.contains(mustContain));
    // None of the pasted contents holds a "z", so finding one proves that the box accepts typing
    // again.
    QTest::keyClicks(doc->T1, "z");
    QVERIFY(doc->T1->Text().contains('z'));
    QVERIFY(f.scripted.shown.isEmpty());
}

QTEST_MAIN(FormatCommandsTest)
#include "test_format_commands.moc"
