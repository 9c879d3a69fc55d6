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

void key(QWidget *to, const QString &text, int code = 0)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void commit(QWidget *to, const QString &text, const QString &preedit = QString())
{
    QInputMethodEvent event(preedit, {});
    event.setCommitString(text);
    QCoreApplication::sendEvent(to, &event);
}

void paste(RichTextBox *box, QMimeData *data)
{
    QGuiApplication::clipboard()->setMimeData(data);
    box->pasteFromClipboard();
}

QString familyAt(RichTextBox *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontFamilies().toStringList().value(0);
}

} // namespace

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

private:
    QTemporaryDir data_;
    std::unique_ptr<Form1> form_;
    RichTextBox *box_ = nullptr;
};

void TestUnicodeInput::initTestCase()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"),
                        data_.path() + QStringLiteral("/Tulivo/glyphs.map")));
    ActiveGlyphMap::instance().reload();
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
    QCOMPARE(box_->SelStart(), 2);
    key(box_, u8(" "));
    // ക then ൊ: the sign's two parts go around the consonant.
    key(box_, u8("\u0D15"));
    key(box_, u8("\u0D4A"));
    QCOMPARE(box_->Text(), u8("ek ekf"));
    // A two-sign syllable typed a letter at a time.
    key(box_, u8(" "));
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
    QCOMPARE(box_->Text(), u8("k")); // the sign the last key added is gone, not the consonant
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), QString());
}

void TestUnicodeInput::backspaceAfterAnotherEditIsOrdinary()
{
    key(box_, u8("\u0D15"));
    key(box_, u8("\u0D46"));
    box_->setSelStart(1); // the caret moved: Backspace deletes what is before it
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), u8("k"));
}

void TestUnicodeInput::inputMethodCommits()
{
    commit(box_, u8("\u0D15\u0D47\u0D30\u0D33\u0D02")); // കേരളം
    QCOMPARE(box_->Text(), u8("EkrLM"));
    // A commit that goes on composing keeps the composition shown.
    commit(box_, u8(" \u0D2E"), u8("\u0D32"));
    QCOMPARE(box_->Text(), u8("EkrLM m"));
    commit(box_, u8("\u0D32"));
    QCOMPARE(box_->Text(), u8("EkrLM ml"));
    // A sign committed on its own joins the consonant before it.
    commit(box_, u8("\u0D47"));
    QCOMPARE(box_->Text(), u8("EkrLM mEl"));
}

void TestUnicodeInput::pastePlainText()
{
    box_->setText(u8("[]"));
    box_->setSelStart(1);
    auto *data = new QMimeData;
    data->setText(u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 Tulivo"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("[mlyfLM Tulivo]"));
    QCOMPARE(familyAt(box_, 1), u8("Ombrita"));
    QCOMPARE(familyAt(box_, 8), u8("Manjari")); // Latin stays Unicode, in a font that shows it
    box_->undo();
    QCOMPARE(box_->Text(), u8("[]"));
}

void TestUnicodeInput::pasteRtf()
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Manjari;}{\\f1 Arial;}}\\f0\\b "
                                              "\\u3349?\\u3399?\\u3376?\\u3379?\\u3330?\\b0\\f1  Kerala\\par}");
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
    key(box_, u8("\u0D15"));
    commit(box_, u8("\u0D46"));
    auto *data = new QMimeData;
    data->setText(u8("\u0D2E"));
    paste(box_, data);
    QCOMPARE(box_->Text(), u8("\u0D15\u0D46\u0D2E"));
    key(box_, QString(), Qt::Key_Backspace);
    QCOMPARE(box_->Text(), u8("\u0D15\u0D46"));
    // Put the map back for whatever runs after.
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"),
                        data_.path() + QStringLiteral("/Tulivo/glyphs.map")));
    ActiveGlyphMap::instance().reload();
}

QTEST_MAIN(TestUnicodeInput)
#include "test_unicode_input.moc"
