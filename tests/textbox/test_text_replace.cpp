// Finding and replacing in a rich-text box: the options, the single undo
// step of Replace All, formats kept, and the selected match.
#include "RichTextBox.h"
#include "TextReplace.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

// The searching is tested first on plain strings through findInText, with positions as results.
// The other tests work on a RichTextBox of their own and check its text, caret, formats and undo
// stack after replaceAllMatches, replaceSelectedMatch or findNextMatch.
class TestTextReplace : public QObject
{
    Q_OBJECT
private slots:
    void findsWithOptions_data();
    void findsWithOptions();
    void replaceAllIsOneUndoStep_data();
    void replaceAllIsOneUndoStep();
    void replacementKeepsTheFormatItReplaces();
    void replaceAllLeavesTheCaretOnItsText();
    void replaceOnlyASelectedMatch();
    void findNextWrapsAround();
    void readOnlyBoxIsLeftAlone();
};

// from is the index where the search starts and expected the index of the match, or -1 for none.
void TestTextReplace::findsWithOptions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("expected");
    // Glyph codes: "a" and "A" are two letters, so case counts by default.
    QTest::newRow("case counts") << "Ab ab" << "ab" << true << false << 0 << 3;
    QTest::newRow("case ignored") << "Ab ab" << "ab" << false << false << 0 << 0;
    QTest::newRow("inside a word") << "kab ab" << "ab" << true << false << 0 << 1;
    // The match at 1 has a k before it, so it is only part of a word and the search goes on to 4.
    QTest::newRow("whole word skips a part") << "kab ab" << "ab" << true << true << 0 << 4;
    QTest::newRow("whole word at the end") << "kab ab" << "ab" << true << true << 5 << -1;
    // U+2029 is what Qt puts between paragraphs in a document's raw text; it has to end a word as
    // a blank does.
    QTest::newRow("whole word after a paragraph") << QString("kab\u2029ab") << "ab" << true << true << 0 << 4;
    // Character 160 ends a word here, yet the last row shows that a blank in the search text does
    // not match it.
    QTest::newRow("whole word before a 160 blank") << QString("ab\u00a0k") << "ab" << true << true << 0 << 0;
    // Both matches touch another letter, the first one after it and the second one before it.
    QTest::newRow("whole word none") << "abab" << "ab" << true << true << 0 << -1;
    QTest::newRow("from past it") << "ab ab" << "ab" << true << false << 1 << 3;
    // An empty search text matches nowhere. The search reports -1 rather than a match of length
    // zero.
    QTest::newRow("empty word") << "ab" << "" << true << false << 0 << -1;
    QTest::newRow("glyph 160 is no blank for the search") << QString("a\u00a0b") << "a b" << true << false << 0 << -1;
}

void TestTextReplace::findsWithOptions()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, from);
    QFETCH(int, expected);
    // QCOMPARE wants one type on both sides, hence the cast to the column's int.
    QCOMPARE(int(findInText(text, what, from, {matchCase, wholeWord})), expected);
}

void TestTextReplace::replaceAllIsOneUndoStep_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("after");
    // Matches in both paragraphs are replaced, and each replacement moves the ones after it by a
    // character.
    QTest::newRow("longer") << "ab k ab\nab" << "ab" << "xyz" << false << 3 << "xyz k xyz\nxyz";
    QTest::newRow("shorter") << "abab abab" << "ab" << "q" << false << 4 << "qq qq";
    QTest::newRow("deleted") << "a-b-c" << "-" << "" << false << 2 << "abc";
    QTest::newRow("whole words") << "ab kab ab" << "ab" << "Z" << true << 2 << "Z kab Z";
    // Matches do not share letters: the ones at 0 and 2 are taken, the one at 1 is not, so the
    // count is 2 and not 3.
    QTest::newRow("overlapping") << "aaaa" << "aa" << "b" << false << 2 << "bb";
    // The text put in is not searched again; otherwise each "aa" would match once more without
    // end.
    QTest::newRow("containing itself") << "a a" << "a" << "aa" << false << 2 << "aa aa";
    QTest::newRow("none") << "abc" << "x" << "y" << false << 0 << "abc";
}

// Replaces, undoes and redoes, comparing the text after each step.
void TestTextReplace::replaceAllIsOneUndoStep()
{
    QFETCH(QString, text);
    QFETCH(QString, what);
    QFETCH(QString, with);
    QFETCH(bool, wholeWord);
    QFETCH(int, count);
    QFETCH(QString, after);
    RichTextBox box;
    box.setText(text);
    // Filling the box may leave steps of its own; with the stacks cleared, any undo found later
    // comes from the replacing.
    box.document()->clearUndoRedoStacks();
    // The caret stands after the start of the text, yet a match at 0 counts too: replacing covers
    // the whole text, not just what follows the caret.
    box.setSelStart(1);
    QCOMPARE(int(replaceAllMatches(box, what, with, {true, wholeWord})), count);
    QCOMPARE(box.Text(), after);
    // With nothing replaced there must be no empty step left for the user to undo.
    if (count == 0) {
        QVERIFY(!box.document()->isUndoAvailable());
        return;
    }
    box.undo();
    QCOMPARE(box.Text(), text); // one undo takes back every replacement
    QVERIFY(!box.document()->isUndoAvailable());
    box.redo();
    QCOMPARE(box.Text(), after);
}

void TestTextReplace::replacementKeepsTheFormatItReplaces()
{
    RichTextBox box;
    box.setText(QStringLiteral("ab ab"));
    QTextCursor cursor(box.document());
    // Positions 3 to 5 are the second "ab", so one match is bold and the other is not.
    cursor.setPosition(3);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    QCOMPARE(replaceAllMatches(box, "ab", "xyz", {}), qsizetype(2));
    QCOMPARE(box.Text(), QString("xyz xyz"));
    for (int position = 0; position < 7; ++position) {
        QTextCursor at(box.document());
        // A cursor reports the format of the character before it, hence position + 1. The bold
        // "ab" at 3 has moved to 4 and grown to three letters, so 4, 5 and 6 are bold and the
        // blank at 3 is not.
        at.setPosition(position + 1);
        QCOMPARE(at.charFormat().fontWeight() == QFont::Bold, position >= 4);
    }
}

void TestTextReplace::replaceAllLeavesTheCaretOnItsText()
{
    RichTextBox box;
    box.setText(QStringLiteral("ab k ab m"));
    box.setSelStart(8); // before "m"
    replaceAllMatches(box, "ab", "xyz", {});
    QCOMPARE(box.Text(), QString("xyz k xyz m"));
    // Two replacements before the caret each add one character: 8 + 2 = 10, which is again just
    // before the m.
    QCOMPARE(box.SelStart(), 10);
}

void TestTextReplace::replaceOnlyASelectedMatch()
{
    RichTextBox box;
    box.setText(QStringLiteral("kab ab"));
    // Nothing selected, or a selection that is no match, is not replaced.
    QVERIFY(!replaceSelectedMatch(box, "ab", "Q", {}));
    QTextCursor cursor(box.document());
    // Selects the "ab" inside "kab". The refused call has to leave this selection alone, because
    // the next call replaces it with the whole-word option off.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
    QVERIFY(!replaceSelectedMatch(box, "ab", "Q", {true, true})); // part of "kab"
    QVERIFY(replaceSelectedMatch(box, "ab", "Q", {}));
    QCOMPARE(box.Text(), QString("kQ ab"));
    // The caret ends up after the Q with nothing selected, so a second call would have nothing to
    // replace.
    QCOMPARE(box.SelStart(), 2);
    QCOMPARE(box.SelLength(), 0);
}

void TestTextReplace::findNextWrapsAround()
{
    RichTextBox box;
    box.setText(QStringLiteral("ab k ab"));
    // Position 6 is inside the second match, which starts at 5. No match starts from there on, so
    // the search begins again at the top and finds 0.
    box.setSelStart(6);
    QCOMPARE(findNextMatch(box, "ab", {}), 0);
    QCOMPARE(box.SelLength(), 2);
    // The match at 0 is selected now, and the search goes on after it instead of finding it again.
    QCOMPARE(findNextMatch(box, "ab", {}), 5);
    box.setSelStart(3);
    QCOMPARE(findNextMatch(box, "zz", {}), -1);
    QCOMPARE(box.SelStart(), 3); // the selection stays where it was
}

void TestTextReplace::readOnlyBoxIsLeftAlone()
{
    RichTextBox box;
    box.setText(QStringLiteral("ab ab"));
    box.setReadOnly(true);
    // The replacing itself has to check for read-only, since edits made through a QTextCursor are
    // not stopped by the widget's setting.
    QCOMPARE(replaceAllMatches(box, "ab", "x", {}), qsizetype(0));
    QCOMPARE(box.Text(), QString("ab ab"));
}

QTEST_MAIN(TestTextReplace)
#include "test_text_replace.moc"
