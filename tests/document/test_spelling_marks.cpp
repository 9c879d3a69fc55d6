// The spelling underline and context menu of a document window's text box:
// it follows edits, is drawn with both layouts, offers corrections in glyph
// codes as one undo step, and never reaches what is saved or copied.
#include "TestSupport.h"

#include "ActiveGlyphMap.h"
#include "ActiveSpelling.h"
#include "GlyphFont.h"
#include "LazyDocumentLayout.h"
#include "Resources.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "SpellingMarks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>

using spelling::ActiveSpelling;
using spelling::CheckedWord;

namespace {

// The sample map: E k r L M is കേരളം, EkrlM the misspelt കേരലം, m l is മല.
const QString correct = QStringLiteral("EkrLM");
// Differs from the right spelling only in its fourth code, l for L. It is five codes long, which
// is the +5 in the expected marks below.
const QString misspelt = QStringLiteral("EkrlM");

// Lists the marks as paragraph:start+length, joined by blanks. The start counts from the beginning
// of its paragraph, so "0:3+5 1:0+5" is one word at offset 3 of the first paragraph and one
// opening the second. An empty string means nothing is marked. The check is finished here first,
// so the answer does not depend on how far it had come by itself.
QString describe(RichTextBox &box)
{
    SpellingMarks *marks = SpellingMarks::of(&box);
    marks->checkRemaining();
    QStringList parts;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (const CheckedWord &word : marks->misspellings(block))
            parts << QStringLiteral("%1:%2+%3").arg(block.blockNumber()).arg(word.start).arg(word.length);
    }
    return parts.join(QLatin1Char(' '));
}

// The glyph font is set before the text goes in, because codes in another font are not checked as
// words (see latinRunsLeftAlone). The marks have to be attached before describe is called, which
// uses them without testing for null.
void setUpBox(RichTextBox &box, const QString &text)
{
    box.setFontName(glyphFontName());
    box.setFontSize(16);
    box.resize(700, 300);
    SpellingMarks::attach(&box);
    box.setText(text);
}

// Columns of the view holding the underline's red.
QList<int> redColumns(RichTextBox &box)
{
    box.viewport()->update();
    const QImage image = box.viewport()->grab().toImage();
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            // Ranges instead of one exact colour let blended edge pixels count too. Black text
            // fails the test on red, and a white ground fails those on green and blue. One hit
            // settles a column, so the list is ascending without duplicates and its first and last
            // entries are the extent of the red.
            if (c.red() > 150 && c.green() < 110 && c.blue() < 110) {
                columns << x;
                break;
            }
        }
    }
    return columns;
}

enum class Edit { Type, Paste, Open, Undo, Redo, Join };

} // namespace

// Lets a test data column carry the enum. The macro specialises a Qt template, so it has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Edit)

class TestSpellingMarks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void underlineFollowsEdits_data();
    void underlineFollowsEdits();
    void underlineDrawnWithBothLayouts_data();
    void underlineDrawnWithBothLayouts();
    void latinRunsLeftAlone();
    void correctionsWrittenInGlyphCodes();
    void noMenuItemsOnCorrectWords();
    void addToDictionaryKeepsTheWord();
    void ignoreAllLastsForTheRun();
    void failedAddIsReported();
    void savedAndCopiedBytesUnchanged();
    void nextMisspeltWord();
    void nothingWhileCheckingIsOff();

private:
    // Shared by all the tests of the run: the list of added words and the documents they save go
    // here, so what one test leaves behind is still there for the next unless init or the test
    // removes it.
    QTemporaryDir data_;
};

void TestSpellingMarks::initTestCase()
{
    QVERIFY(data_.isValid());
    ensureResources();
    // The added words then go to Tulivo/words.txt in the temporary folder and not to the list of
    // whoever runs the tests. Both variables are set before init first loads the spelling.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    qputenv("TULIVO_DICTIONARY_PATH", QFile::encodeName(sourceDir() + QStringLiteral("/tests/data/spelling/joiner")));
    unicode::ActiveGlyphMap::instance().setGivenMap(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"));
    unicode::ActiveGlyphMap::instance().reload();
}

// Qt Test calls this before each test function and each data row. The word file has to go before
// the reload, which would otherwise read the added words back in. Switching the check on again
// covers a test that stopped while it was off. If the last line fails, the test itself is not run.
void TestSpellingMarks::init()
{
    QFile::remove(data_.filePath(QStringLiteral("Tulivo/words.txt")));
    ActiveSpelling::instance().setWanted(true);
    ActiveSpelling::instance().reload(); // nothing ignored or added from the test before
    QVERIFY2(ActiveSpelling::instance().active(), qPrintable(ActiveSpelling::instance().missing()));
}

void TestSpellingMarks::underlineFollowsEdits_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("marked");
    // "ml " takes offsets 0 to 2, so a word put in after it starts at 3.
    QTest::newRow("typing a misspelt word") << QStringLiteral("ml ") << Edit::Type << QStringLiteral("0:3+5");
    QTest::newRow("pasting one") << QStringLiteral("ml ") << Edit::Paste << QStringLiteral("0:3+5");
    QTest::newRow("opening a file with one") << QStringLiteral("ml") << Edit::Open << QStringLiteral("0:0+5 1:3+5");
    QTest::newRow("undoing the typing") << QStringLiteral("ml ") << Edit::Undo << QString();
    QTest::newRow("redoing it") << QStringLiteral("ml ") << Edit::Redo << QStringLiteral("0:3+5");
    // Without the paragraph break the text is "ml mlml": the last word starts at 3 and is four
    // codes long, hence +4.
    QTest::newRow("joining paragraphs") << (QStringLiteral("ml ml\nml")) << Edit::Join << QStringLiteral("0:3+4");
}

void TestSpellingMarks::underlineFollowsEdits()
{
    QFETCH(QString, before);
    QFETCH(Edit, edit);
    QFETCH(QString, marked);
    RichTextBox box;
    setUpBox(box, before);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(describe(box), QString()); // nothing misspelt yet
    // Typing and pasting go in at the cursor, so it has to stand behind the trailing blank for the
    // new word to start at 3.
    box.moveCursor(QTextCursor::End);
    switch (edit) {
    case Edit::Type:
    case Edit::Undo:
    case Edit::Redo:
        // All three cases type first and see the mark appear, so that the undo has a mark to take
        // away. Redo goes through the undo as well, since without it there would be nothing to
        // redo.
        QTest::keyClicks(&box, misspelt);
        QCOMPARE(describe(box), QStringLiteral("0:3+5"));
        if (edit != Edit::Type)
            box.document()->undo();
        if (edit == Edit::Redo)
            box.document()->redo();
        break;
    case Edit::Paste:
        QGuiApplication::clipboard()->setText(misspelt);
        box.pasteFromClipboard();
        break;
    case Edit::Open: {
        RichTextBox source;
        setUpBox(source, misspelt + QStringLiteral("\nml ") + misspelt);
        const QString path = data_.filePath(QStringLiteral("open.TLO"));
        QVERIFY(source.SaveFile(path));
        QString error;
        QVERIFY2(box.LoadFile(path, &error), qPrintable(error));
        break;
    }
    case Edit::Join: {
        QCOMPARE(describe(box), QString());
        // A cursor made from a block stands at its start, so the character before it is the
        // paragraph break.
        QTextCursor cursor(box.document()->findBlockByNumber(1));
        cursor.deletePreviousChar(); // two right words become one wrong one
        break;
    }
    }
    // The slices finish the check on their own.
    QTRY_VERIFY(SpellingMarks::of(&box)->isDone());
    // The wait for isDone comes first because describe finishes the check itself and would hide
    // slices that never ran.
    QCOMPARE(describe(box), marked);
}

void TestSpellingMarks::underlineDrawnWithBothLayouts_data()
{
    QTest::addColumn<bool>("list");
    QTest::newRow("the box's own layout") << false;
    QTest::newRow("Qt's layout (a list)") << true;
}

// Runs the same checks on both ways of drawing. A list in the document makes the box use Qt's
// layout in place of LazyDocumentLayout, and the test confirms which one is in use; otherwise both
// rows could pass on the same drawing code.
void TestSpellingMarks::underlineDrawnWithBothLayouts()
{
    QFETCH(bool, list);
    RichTextBox box;
    setUpBox(box, QStringLiteral("ml ml ") + misspelt + QStringLiteral(" ml"));
    if (list) {
        QTextCursor cursor(box.document());
        cursor.createList(QTextListFormat::ListDisc);
    }
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()) != nullptr, !list);
    QCOMPARE(describe(box), QStringLiteral("0:6+5"));
    const QList<int> red = redColumns(box);
    QVERIFY(!red.isEmpty());
    // Under the misspelt word, and only there.
    QTextCursor at(box.document());
    // "ml ml " is six codes long, so the word lies between positions 6 and 11.
    at.setPosition(6);
    const int from = box.cursorRect(at).left();
    at.setPosition(11);
    const int to = box.cursorRect(at).right();
    QVERIFY2(red.first() >= from - 1 && red.last() <= to + 1,
             qPrintable(QStringLiteral("red %1-%2, word %3-%4").arg(red.first()).arg(red.last()).arg(from).arg(to)));
    // The line has to span more than half of the word, so a few stray red pixels are not enough.
    QVERIFY(red.last() - red.first() > (to - from) / 2);
    // Scrolled, the line goes with its word.
    box.setText(QString(QStringLiteral("ml\n")).repeated(60) + misspelt);
    // The cursor stands at the start of the document, so only the first of the 61 paragraphs
    // becomes a list item.
    if (list)
        QTextCursor(box.document()).createList(QTextListFormat::ListDisc);
    box.moveCursor(QTextCursor::End);
    box.ensureCursorVisible();
    // The sixty "ml" lines are paragraphs 0 to 59, which leaves the misspelt word alone in
    // paragraph 60. As the view is scrolled down to it, red found below must have been drawn at
    // the scrolled place.
    QCOMPARE(describe(box), QStringLiteral("60:0+5"));
    QVERIFY(box.verticalScrollBar()->value() > 0);
    QVERIFY(!redColumns(box).isEmpty());
}

void TestSpellingMarks::latinRunsLeftAlone()
{
    RichTextBox box;
    setUpBox(box, QString());
    QTextCursor cursor(box.document());
    QTextCharFormat latin;
    latin.setFontFamilies({QStringLiteral("Arial")});
    // The format given here overrides the box's glyph font for this run, so the same codes that
    // are marked further on must stay unmarked. The run takes 6 places and the right word with its
    // blank another 6, which puts the one expected mark at 12.
    cursor.insertText(misspelt + QStringLiteral(" "), latin); // would be കേരലം in the glyph font
    QTextCharFormat glyphs;
    glyphs.setFontFamilies({glyphFontName()});
    cursor.insertText(correct + QStringLiteral(" ") + misspelt, glyphs);
    QCOMPARE(describe(box), QStringLiteral("0:12+5"));
}

void TestSpellingMarks::correctionsWrittenInGlyphCodes()
{
    RichTextBox box;
    setUpBox(box, QStringLiteral("ml ") + misspelt + QStringLiteral(" ml"));
    QTextCursor bold(box.document());
    // Bold covers exactly the misspelt word, positions 3 to 8, and not its neighbours, so the
    // replacement can only be bold by taking over the word's own format.
    bold.setPosition(3);
    bold.setPosition(8, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(format);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(describe(box), QStringLiteral("0:3+5"));
    QTextCursor inWord(box.document());
    inWord.setPosition(5);
    QMenu menu;
    menu.addAction(QStringLiteral("Copy")); // the box's own items stay below
    // The word is found from a point in the view, here the cursor's place at position 5, inside
    // the word.
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(inWord).center());
    QList<QAction *> suggestions;
    for (QAction *item : menu.actions()) {
        if (item->objectName() == QLatin1String("spellingSuggestion"))
            suggestions << item;
    }
    QVERIFY(!suggestions.isEmpty() && suggestions.size() <= 8);
    // The spelling items go in front of what the menu already holds.
    QCOMPARE(menu.actions().first(), suggestions.first());
    QCOMPARE(menu.actions().last()->text(), QStringLiteral("Copy"));
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("addToDictionary")));
    QVERIFY(menu.findChild<QAction *>(QStringLiteral("ignoreAll")));
    // കേരഌം, which the map cannot write, is not offered; കേരളം is, as glyph codes.
    QAction *right = nullptr;
    for (QAction *item : suggestions) {
        QVERIFY2(!item->text().contains(QChar(0x0D0C)), qPrintable(item->text()));
        if (item->text() == QStringLiteral("കേരളം"))
            right = item;
    }
    QVERIFY(right);
    // The item shows the word in Malayalam but carries the glyph codes, and these are what goes
    // into the text.
    QCOMPARE(right->data().toString(), correct);

    right->trigger();
    QCOMPARE(box.Text(), QStringLiteral("ml ") + correct + QStringLiteral(" ml"));
    QTextCursor replaced(box.document());
    // A cursor reports the format of the character before it, so position 4 reads the first code
    // of the word that starts at 3.
    replaced.setPosition(4);
    QCOMPARE(replaced.charFormat().fontWeight(), int(QFont::Bold)); // the word's format
    QCOMPARE(replaced.charFormat().fontFamilies().toStringList().value(0), glyphFontName());
    QCOMPARE(describe(box), QString());
    // Removing the old word and inserting the new one have to form a single undo step; as two,
    // this undo would leave the text without either word.
    box.document()->undo(); // one step takes it back
    QCOMPARE(box.Text(), QStringLiteral("ml ") + misspelt + QStringLiteral(" ml"));
    QCOMPARE(describe(box), QStringLiteral("0:3+5"));
}

void TestSpellingMarks::noMenuItemsOnCorrectWords()
{
    RichTextBox box;
    setUpBox(box, correct + QStringLiteral(" ") + misspelt);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTextCursor inWord(box.document());
    // Inside the right word, which ends at 5. The misspelt one in the same paragraph must not
    // bring items into this menu.
    inWord.setPosition(2);
    QMenu menu;
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(inWord).center());
    QVERIFY(menu.actions().isEmpty());
}

void TestSpellingMarks::addToDictionaryKeepsTheWord()
{
    RichTextBox box, other;
    setUpBox(box, misspelt);
    setUpBox(other, QStringLiteral("ml ") + misspelt);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The second box is fully checked before the word is added, so its mark has to be withdrawn
    // later, not merely never set.
    QCOMPARE(describe(other), QStringLiteral("0:3+5"));
    QMenu menu;
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(QTextCursor(box.document())).center());
    QAction *add = menu.findChild<QAction *>(QStringLiteral("addToDictionary"));
    QVERIFY(add);
    add->trigger();
    // The file holds the word as UTF-8 Malayalam text with a line end, not as the glyph codes of
    // the document.
    QCOMPARE(QString::fromUtf8(readFileBytes(data_.filePath(QStringLiteral("Tulivo/words.txt")))),
             QStringLiteral("കേരലം\n"));
    QCOMPARE(describe(box), QString());
    QCOMPARE(describe(other), QString()); // every window
    QCOMPARE(box.Text(), misspelt);        // the text is not touched
    ActiveSpelling::instance().reload();   // as the next start of the program
    QCOMPARE(describe(other), QString());
}

void TestSpellingMarks::ignoreAllLastsForTheRun()
{
    RichTextBox box;
    setUpBox(box, misspelt + QStringLiteral(" ml ") + misspelt);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The second word starts at 5 + 1 + 2 + 1 = 9. The menu is opened on the first word only, yet
    // both marks have to go.
    QCOMPARE(describe(box), QStringLiteral("0:0+5 0:9+5"));
    QMenu menu;
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(QTextCursor(box.document())).center());
    menu.findChild<QAction *>(QStringLiteral("ignoreAll"))->trigger();
    QCOMPARE(describe(box), QString());
    QVERIFY(!QFileInfo::exists(data_.filePath(QStringLiteral("Tulivo/words.txt"))));
    ActiveSpelling::instance().reload(); // a new run has forgotten it
    QCOMPARE(describe(box), QStringLiteral("0:0+5 0:9+5"));
}

void TestSpellingMarks::failedAddIsReported()
{
    ScriptedInteraction scripted;
    scripted.messageAnswers << MsgAnswer::OK;
    // A folder under the file's name makes writing the word list fail. The failure brings up a
    // message, which the scripted OK answers.
    QVERIFY(QDir().mkpath(data_.filePath(QStringLiteral("Tulivo/words.txt")))); // a folder in its place
    RichTextBox box;
    setUpBox(box, misspelt);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QMenu menu;
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(QTextCursor(box.document())).center());
    menu.findChild<QAction *>(QStringLiteral("addToDictionary"))->trigger();
    QCOMPARE(scripted.messages().size(), 1);
    QVERIFY(scripted.messages().first().text.contains(QStringLiteral("words.txt")));
    // A word that could not be stored stays marked, so it is not accepted for this run either.
    QCOMPARE(describe(box), QStringLiteral("0:0+5"));
    // The removal in init is meant for a file and does not clear a folder, so the folder has to go
    // here.
    QDir(data_.filePath(QStringLiteral("Tulivo/words.txt"))).removeRecursively();
}

void TestSpellingMarks::savedAndCopiedBytesUnchanged()
{
    const QString text = QStringLiteral("ml ") + misspelt + QStringLiteral(" ") + correct + QStringLiteral("\n")
                         + misspelt;
    // Saves and copies the same text with and without the marks attached. It repeats the steps of
    // setUpBox because that one always attaches them.
    auto bytesOf = [&](bool checked, QByteArray *copied) {
        RichTextBox box;
        box.setFontName(glyphFontName());
        box.setFontSize(16);
        box.resize(700, 300);
        if (checked)
            SpellingMarks::attach(&box);
        box.setText(text);
        box.show();
        if (checked) {
            // The Qt Test macros leave their function with a plain return, which does not compile
            // in one that returns bytes, so each sits in a small lambda of its own. A failure is
            // recorded there, but bytesOf carries on.
            [&] { QVERIFY(QTest::qWaitForWindowExposed(&box)); }();
            const QString marked = describe(box);
            [&] { QCOMPARE(marked, QStringLiteral("0:3+5 1:0+5")); }();
            redColumns(box); // drawn, too
        }
        box.selectAll();
        box.copyToClipboard();
        *copied = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf"));
        const QString path = data_.filePath(checked ? QStringLiteral("on.TLO") : QStringLiteral("off.TLO"));
        [&] { QVERIFY(box.SaveFile(path)); }();
        return readFileBytes(path);
    };
    QByteArray copiedOn, copiedOff;
    const QByteArray savedOn = bytesOf(true, &copiedOn);
    const QByteArray savedOff = bytesOf(false, &copiedOff);
    // Two empty results would compare equal, so each pair is first shown to hold something.
    QVERIFY(!savedOn.isEmpty());
    QCOMPARE(savedOn, savedOff);
    QVERIFY(!copiedOn.isEmpty());
    QCOMPARE(copiedOn, copiedOff);
    QVERIFY(!savedOn.contains("\\ulwave"));
}

void TestSpellingMarks::nextMisspeltWord()
{
    RichTextBox box;
    setUpBox(box, misspelt + QStringLiteral(" ml ") + misspelt + QStringLiteral("\nml\nml ") + misspelt);
    SpellingMarks *marks = SpellingMarks::of(&box);
    // These are positions in the whole document, unlike the offsets of describe. The first
    // paragraph is 14 long and its break takes one place, so "ml" starts at 15 and the third
    // paragraph at 18; its misspelt word follows "ml " at 21. After that the search wraps round to
    // 0.
    const QList<std::pair<int, int>> expected = {{9, 14}, {21, 26}, {0, 5}, {9, 14}};
    box.setSelStart(1); // inside the first: the next one is after it
    for (const auto &[start, end] : expected) {
        QVERIFY(marks->selectNextMisspelling());
        QCOMPARE(box.textCursor().selectionStart(), start);
        QCOMPARE(box.textCursor().selectionEnd(), end);
    }
    box.setText(QStringLiteral("ml ") + correct);
    // With no misspelt word left the search has to end with false instead of wrapping round for
    // ever, and it leaves nothing selected.
    QVERIFY(!marks->selectNextMisspelling());
    QCOMPARE(box.textCursor().selectionStart(), box.textCursor().selectionEnd());
}

void TestSpellingMarks::nothingWhileCheckingIsOff()
{
    RichTextBox box;
    setUpBox(box, misspelt);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(describe(box), QStringLiteral("0:0+5"));
    QVERIFY(!redColumns(box).isEmpty());
    // The switch is shared by all boxes. Turning it off has to take away marks already found and
    // drawn, although the text has not changed.
    ActiveSpelling::instance().setWanted(false);
    QCOMPARE(describe(box), QString());
    QVERIFY(redColumns(box).isEmpty());
    QMenu menu;
    SpellingMarks::of(&box)->fillContextMenu(&menu, box.cursorRect(QTextCursor(box.document())).center());
    QVERIFY(menu.actions().isEmpty());
    // The mark comes back without an edit, so the text has to be checked afresh when the switch
    // goes on.
    ActiveSpelling::instance().setWanted(true);
    QCOMPARE(describe(box), QStringLiteral("0:0+5"));
}

// Supplies a main function with the application object that the widgets, the clipboard and the
// event loop need.
QTEST_MAIN(TestSpellingMarks)
#include "test_spelling_marks.moc"
