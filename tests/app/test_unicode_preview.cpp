// View > "Unicode Preview": the active document in Unicode beside it,
// following edits, the active window and scrolling.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "UnicodePreview.h"
#include "frmMain.h"
#include "ActiveGlyphMap.h"

#include <QMdiArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using unicode::ActiveGlyphMap;

namespace {
QString u8(const char *text) { return QString::fromUtf8(text); }
// What the sample map gives for the glyph codes "EkrLM". The sign's glyph E is typed before its
// consonant k, but Unicode stores it after: U+0D15 comes first, then U+0D47.
const QString kerala = QString::fromUtf8("\u0D15\u0D47\u0D30\u0D33\u0D02");
} // namespace

// Each test drives a real main window through its menu items and reads the preview's text back.
// Results that arrive by way of the event loop are awaited with QTRY_ macros; a plain QCOMPARE or
// QVERIFY on the preview demands that the state already holds.
class TestUnicodePreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void withoutAMapItSaysHowToGetOne();
    void showsAndFollowsEdits();
    void followsTheActiveDocument();
    void scrollsWithTheDocument();
    void aLargeDocumentIsShownAPartAtATime();

private:
    void installMap(bool on);
    // One folder for the whole run, so a map left by one test stays until installMap replaces or
    // removes it.
    QTemporaryDir data_;
};

// Puts the sample map where the user's map is looked for, or takes it away, then has the shared
// instance read the change.
void TestUnicodePreview::installMap(bool on)
{
    const QString target = data_.path() + QStringLiteral("/Tulivo/glyphs.map");
    // QFile::copy does not overwrite, so an earlier map has to go first.
    QFile::remove(target);
    if (on) {
        QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
        QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"), target));
    }
    // The instance outlives each test and would otherwise keep the map of the one before.
    ActiveGlyphMap::instance().reload();
}

// Runs before every test function, so the test that removes the map cannot affect the next.
void TestUnicodePreview::init()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    installMap(true);
}

void TestUnicodePreview::withoutAMapItSaysHowToGetOne()
{
    installMap(false);
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    QCOMPARE(scripted.messages().size(), 1);
    QVERIFY(scripted.messages().at(0).text.contains(u8("Glyph Map...")));
    QVERIFY(!frame.findChild<UnicodePreview *>());
    // Triggering a checkable item checks it first, so a refusal has to uncheck it again.
    QVERIFY(!frame.menuItem(QStringLiteral("unipreview"))->isChecked());
}

void TestUnicodePreview::showsAndFollowsEdits()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.show();
    frame.menuItem(QStringLiteral("new"))->trigger();
    RichTextBox *box = frame.activeDocument()->T1;
    box->setText(u8("EkrLM"));
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    auto *preview = frame.findChild<UnicodePreview *>();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(frame.menuItem(QStringLiteral("unipreview"))->isChecked());
    QVERIFY(preview->view()->isReadOnly());
    // No wait here: opening the preview converts the text at once.
    QCOMPARE(preview->view()->toPlainText(), kerala);
    // An edit shows after the pause, not at once.
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(u8(" mlyfLM"));
    // The event loop has not run since the insertion, so a delayed update cannot have happened
    // yet.
    QCOMPARE(preview->view()->toPlainText(), kerala);
    QTRY_COMPARE(preview->view()->toPlainText(), kerala + u8(" \u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02"));
    QCOMPARE(box->Text(), u8("EkrLM mlyfLM")); // the document itself is untouched
    // The same item hides it again.
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    // Hiding keeps the widget alive; the pointer found earlier is still used here.
    QVERIFY(!preview->isVisible());
    QVERIFY(!frame.menuItem(QStringLiteral("unipreview"))->isChecked());
}

void TestUnicodePreview::followsTheActiveDocument()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.show();
    frame.menuItem(QStringLiteral("new"))->trigger();
    frame.activeDocument()->T1->setText(u8("EkrLM"));
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    auto *preview = frame.findChild<UnicodePreview *>();
    frame.menuItem(QStringLiteral("new"))->trigger();
    frame.activeDocument()->T1->setText(u8("FXd"));
    // F, typed first, ends up last as U+0D48, after the consonant and the conjunct's signs.
    QTRY_COMPARE(preview->view()->toPlainText(), u8("\u0D21\u0D4D\u0D30\u0D48"));
    // Nothing is edited here, so the change of text must come from the activation alone.
    frame.workspace()->activatePreviousSubWindow();
    QTRY_COMPARE(preview->view()->toPlainText(), kerala);
}

void TestUnicodePreview::scrollsWithTheDocument()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.resize(900, 700);
    frame.show();
    frame.menuItem(QStringLiteral("new"))->trigger();
    RichTextBox *box = frame.activeDocument()->T1;
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << u8("EkrLM mlyfLM");
    box->setText(lines.join(QLatin1Char('\n')));
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    auto *preview = frame.findChild<UnicodePreview *>();
    QScrollBar *own = box->verticalScrollBar();
    QScrollBar *shown = preview->view()->verticalScrollBar();
    // With both maximums at 0 the comparisons below would pass without any scrolling.
    QTRY_VERIFY(own->maximum() > 0 && shown->maximum() > 0);
    own->setValue(own->maximum());
    QTRY_COMPARE(shown->value(), shown->maximum());
    own->setValue(own->maximum() / 2);
    // The two sides are laid out separately, so the middle is matched by proportion, within a
    // twentieth of the range: for a maximum of 4000, 2000 give or take 201.
    QTRY_VERIFY(qAbs(shown->value() - shown->maximum() / 2) <= shown->maximum() / 20 + 1);
    own->setValue(0);
    QTRY_COMPARE(shown->value(), 0);
}

void TestUnicodePreview::aLargeDocumentIsShownAPartAtATime()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.resize(900, 700);
    frame.show();
    frame.menuItem(QStringLiteral("new"))->trigger();
    RichTextBox *box = frame.activeDocument()->T1;
    // 6000 numbered paragraphs, about 270,000 characters; the number in
    // glyph codes the map leaves as they are.
    QStringList lines;
    // Padding to four digits makes each number, with its blanks, match a single paragraph: " 0000
    // " only the first, " 5999 " only the last.
    for (int i = 0; i < 6000; ++i)
        lines << u8("EkrLM mlyfLM FXd ") + QString::number(i).rightJustified(4, QLatin1Char('0')) + u8(" EkrLM mlyfLM ek");
    box->setText(lines.join(QLatin1Char('\n')));
    frame.menuItem(QStringLiteral("unipreview"))->trigger();
    auto *preview = frame.findChild<UnicodePreview *>();
    const QString first = preview->view()->toPlainText();
    // Conversion changes the length somewhat, so the bound is loose; it only has to tell a part
    // from the whole.
    QVERIFY(first.size() < box->TextLength() / 5);
    QVERIFY(first.startsWith(kerala));
    QVERIFY(first.contains(u8(" 0000 ")));
    QVERIFY(!first.contains(u8(" 5999 ")));
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    QTRY_VERIFY(preview->view()->toPlainText().contains(u8(" 5999 ")));
    // The part at the end replaces the first one instead of being added to it.
    QVERIFY(!preview->view()->toPlainText().contains(u8(" 0000 ")));
}

QTEST_MAIN(TestUnicodePreview)
#include "test_unicode_preview.moc"
