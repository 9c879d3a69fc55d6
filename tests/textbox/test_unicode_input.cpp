// Unicode Malayalam typed, committed by an input method or pasted into a
// document window goes in as glyph codes through the sample glyph map.
#include "Form1.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "ActiveGlyphMap.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using unicode::ActiveGlyphMap;

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }

// Sends press and release straight to the widget, carrying the text a keyboard layout would give.
// Code 0 means no particular key, so the box has to go by the text; Backspace is sent the other
// way round, with a code and no text.
void key(QWidget *to, const QString &text, int code = 0)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

// Plays an input method: commit is the finished text, preedit what is still being composed and
// only shown.
void commit(QWidget *to, const QString &text, const QString &preedit = QString())
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(to, &event);
}

// The clipboard takes ownership of data, so callers create it with new, never delete it, and do
// any check on it before this call.
void paste(RichTextBox *box, QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    box->pasteFromClipboard();
}

// Whether a box takes the data, as Ctrl+V and drops ask first.
bool boxTakes(const QMimeData *data)
{
    // QTextEdit keeps canInsertFromMimeData protected; the using line makes it callable from here.
    struct Probe : RichTextBox
    {
        using RichTextBox::canInsertFromMimeData;
    };
    Probe probe;
    return probe.canInsertFromMimeData(data);
}

// The first font family of the character at position. A cursor gives the format of the character
// before it, hence the + 1; the result is empty if the format names no family.
QString familyAt(RichTextBox *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontFamilies().toStringList().value(0);
}

} // namespace

// initTestCase installs the sample glyph map in a temporary data folder, and init gives each test
// a new form. The map is one instance shared by all tests, so a test that removes or breaks it has
// to install it again and reload.
class TestUnicodeInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void keysPutSignsBeforeTheirConsonant();
    void backspaceTakesBackTheLastKey();
    void backspaceAfterAnotherEditIsOrdinary();
    void inputMethodCommits();
    void pastePlainText();
    void pasteRtf();
    void ownGlyphPasteUnchanged();
    void withoutAMapNothingChanges();
    void typing_data();
    void typing();
    void pasting_data();
    void pasting();
    void keysAfterAUnicodeRunTypeGlyphs();
    void pasteOfHtmlKeepsBoldItalicAndSize();
    void aBrokenMapStillPastesAsUnicode();

private:
    // Stands in for the user's data folder, so a map really installed there is neither used nor
    // changed.
    QTemporaryDir data_;
    std::unique_ptr<Form1> form_;
    // The text box of form_, not owned; init points it at each new form.
    RichTextBox *box_ = nullptr;
};

void TestUnicodeInput::initTestCase()
{
    // Has to be set before the reload below, which looks for the map under this folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"),
                        data_.path() + QStringLiteral("/Tulivo/glyphs.map")));
    ActiveGlyphMap::instance().reload();
    // No map would mean no conversion, so this fails at once rather than in each test.
    QVERIFY(ActiveGlyphMap::instance().map());
}

void TestUnicodeInput::init()
{
    form_ = std::make_unique<Form1>();
    form_->show();
    box_ = form_->T1;
    box_->setFocus();
}

void TestUnicodeInput::keysPutSignsBeforeTheirConsonant()
{
    key(box_, u8("\u0D15")); // ക
    QCOMPARE(box_->Text(), u8("k"));
    key(box_, u8("\u0D46")); // െ: goes before ക
    QCOMPARE(box_->Text(), u8("ek"));
    // The sign was put in before the k, yet the caret stays after the whole syllable, where the
    // next key belongs.
    QCOMPARE(box_->SelStart(), 2);
    key(box_, u8(" "));
    // ക then ൊ: the sign's two parts go around the consonant.
    key(box_, u8("\u0D15"));
    key(box_, u8("\u0D4A"));
    QCOMPARE(box_->Text(), u8("ek ekf"));
    // A two-sign syllable typed a letter at a time.
    key(box_, u8(" "));
    // After each key the syllable so far is written anew. The four letters end as three glyphs,
    // with both signs in front of the consonant: FXd.
    for (const char *letter : {"\u0D21", "\u0D4D", "\u0D30", "\u0D48"})
        key(box_, u8(letter));
    QCOMPARE(box_->Text(), u8("ek ekf FXd"));
    QCOMPARE(familyAt(box_, 0), u8("Ombrita"));
    // Latin keys are typed as ever.
    key(box_, u8("a"));
    QCOMPARE(box_->Text(), u8("ek ekf FXda"));
}

void TestUnicodeInput::backspaceTakesBackTheLastKey()
{
    key(box_, u8("\u0D15"));
    key(box_, u8("\u0D46"));
    QCOMPARE(box_->Text(), u8("ek"));
    key(box_, QString(), Qt::Key_Backspace);
    // Deleting the character before the caret would have left "e". The box takes back what the
    // last key did instead, which restores the "k" of one key earlier.
    QCOMPARE(box_->Text(), u8("k")); // the sign the last key added is gone, not the consonant
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), QString());
}

void TestUnicodeInput::backspaceAfterAnotherEditIsOrdinary()
{
    key(box_, u8("\u0D15"));
    key(box_, u8("\u0D46"));
    // Position 1 is between e and k, so the ordinary Backspace removes the e.
    box_->setSelStart(1); // the caret moved: Backspace deletes what is before it
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), u8("k"));
}

void TestUnicodeInput::inputMethodCommits()
{
    commit(box_, u8("\u0D15\u0D47\u0D30\u0D33\u0D02")); // കേരളം
    // Five characters come in one commit, and the sign after the first consonant is moved in front
    // of it: E, k, r, L, M.
    QCOMPARE(box_->Text(), u8("EkrLM"));
    // A commit that goes on composing keeps the composition shown.
    commit(box_, u8(" \u0D2E"), u8("\u0D32"));
    // The letter still being composed is not part of Text; it arrives with the next commit.
    QCOMPARE(box_->Text(), u8("EkrLM m"));
    commit(box_, u8("\u0D32"));
    QCOMPARE(box_->Text(), u8("EkrLM ml"));
    // A sign committed on its own joins the consonant before it.
    commit(box_, u8("\u0D47"));
    // The l came with an earlier commit, so the sign has to find its consonant among glyphs
    // already in the box.
    QCOMPARE(box_->Text(), u8("EkrLM mEl"));
}

void TestUnicodeInput::pastePlainText()
{
    box_->setText(u8("[]"));
    // Pasting between the brackets shows that the text around the paste stays as it is.
    box_->setSelStart(1);
    auto *data = new QMimeData;
    data->setText(u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 Tulivo"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("[mlyfLM Tulivo]"));
    QCOMPARE(familyAt(box_, 1), u8("Ombrita"));
    // The bracket is at 0, the six glyphs at 1 to 6 and the blank at 7, so 8 is the T.
    QCOMPARE(familyAt(box_, 8), u8("Manjari")); // Latin stays Unicode, in a font that shows it
    // The conversion and its changes of font have to be a single undo step.
    box_->undo();
    QCOMPARE(box_->Text(), u8("[]"));
}

void TestUnicodeInput::pasteRtf()
{
    auto *data = new QMimeData;
    // The numbers are the decimal codes of the same word as in the plain text below, 3349 being
    // U+0D15. uc1 says that one substitute character follows each code, the question mark, which a
    // reader skips.
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Manjari;}{\\f1 Arial;}}\\f0\\b "
                                              "\\u3349?\\u3399?\\u3376?\\u3379?\\u3330?\\b0\\f1  Kerala\\par}");
    // Both formats are offered. Plain text has neither bold nor Arial, so the checks below show
    // that the RTF was the one used.
    data->setText(u8("\u0D15\u0D47\u0D30\u0D33\u0D02 Kerala"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("EkrLM Kerala"));
    QCOMPARE(familyAt(box_, 0), u8("Ombrita"));
    QCOMPARE(familyAt(box_, 7), u8("Arial"));
    QTextCursor cursor(box_->document());
    cursor.setPosition(1);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
}

void TestUnicodeInput::ownGlyphPasteUnchanged()
{
    // Glyph codes look like Latin letters. Copied from a box and pasted back, they must be known
    // as glyphs and not be converted or changed as Latin text.
    box_->setText(u8("EkrLM"));
    box_->selectAll();
    box_->copyToClipboard();
    box_->setText(QString());
    box_->pasteFromClipboard();
    QCOMPARE(box_->Text(), u8("EkrLM"));
}

void TestUnicodeInput::withoutAMapNothingChanges()
{
    QFile::remove(data_.path() + QStringLiteral("/Tulivo/glyphs.map"));
    ActiveGlyphMap::instance().reload();
    // One character by each way in, by key, commit and paste. Without a map they are kept as they
    // come, the sign after its consonant.
    key(box_, u8("\u0D15"));
    commit(box_, u8("\u0D46"));
    auto *data = new QMimeData;
    data->setText(u8("\u0D2E"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("\u0D15\u0D46\u0D2E"));
    // No syllable was converted, so Backspace just deletes the last character.
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), u8("\u0D15\u0D46"));
    // Put the map back for whatever runs after.
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"),
                        data_.path() + QStringLiteral("/Tulivo/glyphs.map")));
    ActiveGlyphMap::instance().reload();
}

// Keys (each a text, as xkb or IBus gives it) typed after glyphs already in
// the box: what the box holds after them.
void TestUnicodeInput::typing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("glyphs");
    // Turns the narrow strings into a row; keys are sent one after the other, each as one event.
    auto row = [](const char *name, const char *before, const QList<const char *> &keys, const char *glyphs) {
        QStringList list;
        for (const char *k : keys)
            list << u8(k);
        QTest::newRow(name) << u8(before) << list << u8(glyphs);
    };
    // ZWJ is on the ] key of in(mal) and Inscript2: consonant, virama, ZWJ.
    row("chillu n with ZWJ", "", {"\u0D28", "\u0D4D", "\u200D"}, "\u00B5");
    row("chillu rr with ZWJ", "k ", {"\u0D30", "\u0D4D", "\u200D"}, "k \u00B6");
    // All three characters come in one key event and must give the same kind of single glyph as
    // when typed apart.
    row("chillu nn committed whole", "", {"\u0D23\u0D4D\u200D"}, "\u00B4");
    // The ZWNJ keeps the virama as a glyph of its own, V, and leaves no glyph itself.
    row("ZWNJ after a virama", "", {"\u0D28", "\u0D4D", "\u200C", "\u0D15"}, "nVk");
    row("chillu n then ra", "", {"\u0D28", "\u0D4D", "\u200D", "\u0D31"}, "\u00B5R");
    // The virama adds no glyph here, and the e sign goes between the two letters, in front of the
    // R it belongs to.
    row("nta in its 5.1 form", "\u00A6", {"\u0D7B", "\u0D4D", "\u0D31", "\u0D46"}, "\u00A6\u00B5eR");
    // There is no consonant for it to join, so it is kept as it is.
    row("ZWJ after Latin is a character", "a", {"\u200D"}, "a\u200D");
    // Glyphs the writer typed in a form the map does not write stay.
    row("anusvara after ai as two e signs", "eek", {"\u0D02"}, "eekM");
    row("anusvara after ra sign before e sign", "Xek", {"\u0D02"}, "XekM");
    // A new consonant must not make the box rewrite the syllable before it, whose e sign was typed
    // ahead of both glyphs.
    row("consonant after nte typed sign first", "e\u00B5R", {"\u0D15"}, "e\u00B5Rk");
    row("sign still goes before its consonant", "eek ", {"\u0D15", "\u0D46"}, "eek ek");
}

void TestUnicodeInput::typing()
{
    QFETCH(QString, before);
    QFETCH(QStringList, keys);
    QFETCH(QString, glyphs);
    box_->setText(before);
    // The caret goes to the end, so the keys meet the glyphs given in before.
    box_->setSelStart(int(before.size()));
    for (const QString &k : keys)
        key(box_, k);
    QCOMPARE(box_->Text(), glyphs);
}

void TestUnicodeInput::pasting_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QString>("families"); // one letter a character: g glyph font, u Unicode font
    auto row = [](const char *name, const char *format, const QByteArray &data, const char *glyphs,
                  const char *families) {
        QTest::newRow(name) << u8(format) << data << u8(glyphs) << u8(families);
    };
    row("chillu with ZWJ", "text/plain", "\xE0\xB4\xA8\xE0\xB5\x8D\xE2\x80\x8D \xE0\xB4\x95", "\u00B5 k", "ggg");
    row("ente in the 5.1 form", "text/plain", "\xE0\xB4\x8E\xE0\xB5\xBB\xE0\xB5\x8D\xE0\xB4\xB1\xE0\xB5\x86",
        "\u00A6\u00B5eR", "gggg");
    // Blanks, digits and punctuation between Malayalam stay in the glyph font, all nine
    // characters.
    row("punctuation and digits after an import", "text/plain",
        "\xE0\xB4\x95. 12, \xE0\xB4\x95!", "k. 12, k!", "ggggggggg");
    // The blank after the k is still in the glyph font, while the full stop goes with the Latin
    // word before it: two g and seven u.
    row("Latin stays Unicode", "text/plain", "\xE0\xB4\x95 Tulivo.", "k Tulivo.", "gguuuuuuu");
    row("only text/plain;charset=utf-8", "text/plain;charset=utf-8", "\xE0\xB4\x95\xE0\xB5\x86", "ek", "gg");
    // With no Malayalam in it, the text is taken as glyph codes, unlike the Latin word in a mixed
    // paste above.
    row("UTF-8 text without Malayalam", "text/plain;charset=utf-8", "abc", "abc", "ggg");
}

void TestUnicodeInput::pasting()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, data);
    QFETCH(QString, glyphs);
    QFETCH(QString, families);
    auto *mime = new QMimeData;
    mime->setData(format, data);
    // Asked before the paste, because the clipboard owns the data afterwards.
    QVERIFY(boxTakes(mime));
    paste(box_, mime);
    QCOMPARE(box_->Text(), glyphs);
    QString got;
    // Builds one letter a character, in the form of the families column. Any other family gives a
    // question mark, so a failure shows which character is wrong. The text was compared first, so
    // the positions exist.
    for (int i = 0; i < glyphs.size(); ++i)
        got += familyAt(box_, i) == u8("Ombrita") ? QLatin1Char('g') : familyAt(box_, i) == u8("Manjari") ? QLatin1Char('u') : QLatin1Char('?');
    QCOMPARE(got, families);
}

// After punctuation or Latin kept in the Unicode font, the keys still type
// glyph codes in the glyph font.
void TestUnicodeInput::keysAfterAUnicodeRunTypeGlyphs()
{
    auto *data = new QMimeData;
    data->setText(u8("Tulivo \u0D15"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("Tulivo k"));
    // After the o, the last letter in the Unicode font. Typing would normally carry on in the
    // format before the caret, as the next check shows.
    box_->setSelStart(6);
    QCOMPARE(box_->currentCharFormat().fontFamilies().toStringList().value(0), u8("Manjari"));
    key(box_, u8("e"));
    key(box_, u8("k"));
    // The replace turns the literal into "Tulivoek k", which is the text expected.
    QCOMPARE(box_->Text(), u8("Tuliwoek k").replace(u8("w"), u8("v")));
    QCOMPARE(familyAt(box_, 6), u8("Ombrita"));
    QCOMPARE(familyAt(box_, 7), u8("Ombrita"));
    QCOMPARE(familyAt(box_, 5), u8("Manjari"));
}

void TestUnicodeInput::pasteOfHtmlKeepsBoldItalicAndSize()
{
    auto *data = new QMimeData;
    data->setHtml(u8("<p><b>\u0D15\u0D47</b>\u0D30\u0D33\u0D02 <i>\u0D15</i> <span style=\"font-size:20pt\">x</span></p>"));
    // Only HTML is offered, so accepting the data cannot rest on a plain text beside it.
    QVERIFY(!data->hasText());
    QVERIFY(boxTakes(data));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("EkrLM k x"));
    auto formatAt = [this](int position) {
        QTextCursor cursor(box_->document());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    };
    // The text is E0 k1 r2 L3 M4, a blank, k6, a blank, x8. The sign E moved in front of the k,
    // and both must still have the bold of the element they came from.
    QVERIFY(formatAt(0).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(1).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(2).fontWeight() < QFont::Bold);
    QVERIFY(formatAt(6).fontItalic());
    QVERIFY(!formatAt(2).fontItalic());
    QCOMPARE(formatAt(8).fontPointSize(), 20.0);
    QCOMPARE(familyAt(box_, 0), u8("Ombrita"));
}

// A broken installed map converts nothing, but a paste of Malayalam still
// comes in, as Unicode in the Unicode font.
void TestUnicodeInput::aBrokenMapStillPastesAsUnicode()
{
    const QString installed = data_.path() + QStringLiteral("/Tulivo/glyphs.map");
    QFile::remove(installed);
    // The first line is a good entry and the second is not. One bad line is enough to reject the
    // whole map, so map() is null and problem() gives a reason.
    writeFileBytes(installed, "k=\xE0\xB4\x95\nnothing here\n");
    ActiveGlyphMap::instance().reload();
    QVERIFY(!ActiveGlyphMap::instance().map());
    QVERIFY(!ActiveGlyphMap::instance().problem().isEmpty());
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), "\xE0\xB4\x95\xE0\xB5\x86 ab");
    paste(box_, data);
    // The sign stays after its consonant, as in Unicode, since nothing was converted.
    QCOMPARE(box_->Text(), u8("\u0D15\u0D46 ab"));
    QCOMPARE(familyAt(box_, 0), u8("Manjari"));
    QCOMPARE(familyAt(box_, 1), u8("Manjari"));
    // Position 3 is the a: the Latin part of this paste goes into the glyph font, and only the
    // Malayalam needs the other one.
    QCOMPARE(familyAt(box_, 3), u8("Ombrita"));
    // QFile::copy does not overwrite, so the broken map has to go before the sample is copied back
    // for the tests that follow.
    QFile::remove(installed);
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"), installed));
    ActiveGlyphMap::instance().reload();
}

QTEST_MAIN(TestUnicodeInput)
#include "test_unicode_input.moc"
