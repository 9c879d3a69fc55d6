// The word count of the status bar: runs of glyph codes, counted at once
// for small documents and, for large ones, only once the edits rest, a
// slice at a time.
#include "RichTextBox.h"
#include "WordCount.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestWordCount : public QObject
{
    Q_OBJECT
private slots:
    void countsRunsOfGlyphCodes_data();
    void countsRunsOfGlyphCodes();
    void smallDocumentIsCountedWhenAsked();
    void largeDocumentWaitsForTheEditsToRest();
};

void TestWordCount::countsRunsOfGlyphCodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("words");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("blanks only") << "  \t " << 0;
    QTest::newRow("one") << "abc" << 1;
    QTest::newRow("blanks around") << "  ab   cd " << 2;
    QTest::newRow("paragraphs") << QString("ab\u2029cd\u2029\u2029e") << 3;
    QTest::newRow("160 parts words") << QString("ab\u00a0cd") << 2;
    QTest::newRow("high glyph codes") << QString("\u00e9\u00ff x") << 2;
    QTest::newRow("punctuation codes are glyphs") << "a.b ," << 2;
    QTest::newRow("a picture parts words") << QString("ab\ufffccd") << 2;
    QTest::newRow("unicode kept is no glyph") << QString("ab \u0d15\u0d3e cd") << 2;
}

void TestWordCount::countsRunsOfGlyphCodes()
{
    QFETCH(QString, text);
    QFETCH(int, words);
    QCOMPARE(int(countWords(text)), words);
}

void TestWordCount::smallDocumentIsCountedWhenAsked()
{
    RichTextBox box;
    WordCount *count = WordCount::attach(box);
    QCOMPARE(WordCount::attach(box), count);
    box.setText(QStringLiteral("ab cd\nef"));
    QCOMPARE(int(count->words()), 3);
    QVERIFY(count->isCurrent());
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral(" gh"));
    QVERIFY(!count->isCurrent());
    QCOMPARE(int(count->words()), 4);
}

void TestWordCount::largeDocumentWaitsForTheEditsToRest()
{
    RichTextBox box;
    WordCount *count = WordCount::attach(box);
    // More than is counted at once: 300,000 characters, 100,000 words.
    QString text;
    for (int i = 0; i < 100000; ++i)
        text += (i % 10 == 9) ? QStringLiteral("ab\n") : QStringLiteral("ab ");
    box.setText(text);
    QVERIFY(box.TextLength() > WordCount::kCountAtOnce);
    QCOMPARE(int(count->words()), -1); // asked: a count begins, nothing is known yet
    QVERIFY(!count->isCurrent());
    QTRY_VERIFY(count->isCurrent());
    QCOMPARE(int(count->words()), 100000);

    // An edit: the old count stays until the new one is done.
    QSignalSpy counted(count, &WordCount::counted);
    QTextCursor cursor(box.document());
    cursor.insertText(QStringLiteral("new "));
    QCOMPARE(int(count->words()), 100000);
    QVERIFY(!count->isCurrent());
    // A further edit before the count began: one count, of the last text.
    cursor.insertText(QStringLiteral("x "));
    QCOMPARE(int(count->words()), 100000);
    QTRY_COMPARE(counted.size(), 1);
    QCOMPARE(int(count->words()), 100002);
    QVERIFY(count->isCurrent());
}

QTEST_MAIN(TestWordCount)
#include "test_word_count.moc"
