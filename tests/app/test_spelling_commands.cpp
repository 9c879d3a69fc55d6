// Edit > "Check Spelling" and "Next Misspelt Word" (F7) in the frame: their
// state with and without a glyph map and a dictionary, and what they do.
#include "ActiveGlyphMap.h"
#include "ActiveSpelling.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "SpellingCommands.h"
#include "SpellingMarks.h"
#include "StatusBar.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QLabel>
#include <QTemporaryDir>

using spelling::ActiveSpelling;
using unicode::ActiveGlyphMap;

namespace {
// Builds the main frame inside the test process and checks its two spelling commands, the status
// bar panel and the marks in an open document. The glyph map and spelling state are single
// instances shared by all tests, and the dictionary path is an environment variable, so what one
// test sets lasts into the next. Each test therefore calls provide() before it creates its frame,
// and init() switches the wish for spelling back on.
QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }
} // namespace

class TestSpellingCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void stateSaysWhatIsMissing_data();
    void stateSaysWhatIsMissing();
    void checkSpellingTurnsTheUnderlineOff();
    void f7GoesToTheNextMisspeltWord();

private:
    void provide(bool map, bool dictionary);
    QTemporaryDir data_;
    QTemporaryDir empty_;
};

// Runs before init() and the tests, so the data home already points to an empty folder when they
// first touch the shared instances.
void TestSpellingCommands::initTestCase()
{
    QVERIFY(data_.isValid() && empty_.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
}

// Runs before every test and data row. A test that failed between its two triggers would otherwise
// leave checking off for those after it.
void TestSpellingCommands::init() { ActiveSpelling::instance().setWanted(true); }

// Sets the path and the given map first and reloads afterwards, so that both reloads work from the
// new values. "No dictionary" is an existing empty folder, not an unset variable.
void TestSpellingCommands::provide(bool map, bool dictionary)
{
    qputenv("TULIVO_DICTIONARY_PATH",
            QFile::encodeName(dictionary ? sourceDir() + QStringLiteral("/tests/data/spelling/atomic") : empty_.path()));
    ActiveGlyphMap::instance().setGivenMap(map ? sampleMap() : QString());
    ActiveGlyphMap::instance().reload();
    ActiveSpelling::instance().reload();
}

void TestSpellingCommands::stateSaysWhatIsMissing_data()
{
    QTest::addColumn<bool>("map");
    QTest::addColumn<bool>("dictionary");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("named"); // in the tooltip
    QTest::newRow("both") << true << true << QString() << QString();
    QTest::newRow("no map") << false << true << QStringLiteral("Spelling: no glyph map")
                            << QStringLiteral("File > Glyph Map...");
    QTest::newRow("no dictionary") << true << false << QStringLiteral("Spelling: no Malayalam dictionary")
                                   << QStringLiteral("hunspell-ml");
    // The panel lists both missing things, but the tooltip is checked only for the dictionary
    // package.
    QTest::newRow("neither") << false << false
                             << QStringLiteral("Spelling: no glyph map, no Malayalam dictionary")
                             << QStringLiteral("hunspell-ml");
}

void TestSpellingCommands::stateSaysWhatIsMissing()
{
    QFETCH(bool, map);
    QFETCH(bool, dictionary);
    QFETCH(QString, panel);
    QFETCH(QString, named);
    provide(map, dictionary);
    frmMain frame;
    QAction *check = frame.menuItem(QStringLiteral("spelling"));
    QAction *next = frame.menuItem(QStringLiteral("nextmisspelt"));
    QVERIFY(check && next);
    QCOMPARE(check->text(), QStringLiteral("Check Spelling"));
    QVERIFY(check->isCheckable());
    QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F7));
    const bool available = map && dictionary;
    QCOMPARE(check->isEnabled(), available);
    QCOMPARE(check->isChecked(), available); // on by default
    QCOMPARE(next->isEnabled(), available);
    QLabel *label = spellingPanel(frame);
    QVERIFY(label);
    QCOMPARE(label->text(), panel);
    // The frame is never shown, so isVisible() would be false in every row; isVisibleTo() tells
    // whether the label would appear along with its status bar.
    QCOMPARE(label->isVisibleTo(frame.sbStatusBar), !available);
    if (!available) {
        QVERIFY2(check->toolTip().contains(named), qPrintable(check->toolTip()));
        QCOMPARE(label->toolTip(), check->toolTip());
    }
    // A map installed later makes it available without a restart.
    if (!map && dictionary) {
        // Only the map is reloaded, with neither provide() nor a new frame, so the existing
        // actions and label have to follow the map's change by themselves.
        ActiveGlyphMap::instance().setGivenMap(sampleMap());
        ActiveGlyphMap::instance().reload();
        QVERIFY(check->isEnabled());
        QVERIFY(check->isChecked());
        QVERIFY(label->isHidden());
    }
}

void TestSpellingCommands::checkSpellingTurnsTheUnderlineOff()
{
    provide(true, true);
    frmMain frame;
    frame.runCommand(Command::NewDocument);
    Form1 *document = frame.activeDocument();
    QVERIFY(document);
    document->T1->setText(QStringLiteral("EkrlM"));
    SpellingMarks *marks = SpellingMarks::of(document->T1);
    QVERIFY(marks);
    QCOMPARE(marks->misspellings(document->T1->document()->firstBlock()).size(), 1);
    QAction *check = frame.menuItem(QStringLiteral("spelling"));
    check->trigger();
    QVERIFY(!check->isChecked());
    QVERIFY(!ActiveSpelling::instance().active());
    QVERIFY(!frame.menuItem(QStringLiteral("nextmisspelt"))->isEnabled());
    // The text has not been edited since the word was marked, so switching off must clear marks
    // already made, and the second trigger must bring them back.
    QVERIFY(marks->misspellings(document->T1->document()->firstBlock()).isEmpty());
    check->trigger();
    QVERIFY(check->isChecked());
    QCOMPARE(marks->misspellings(document->T1->document()->firstBlock()).size(), 1);
}

void TestSpellingCommands::f7GoesToTheNextMisspeltWord()
{
    provide(true, true);
    frmMain frame;
    frame.runCommand(Command::NewDocument);
    RichTextBox *box = frame.activeDocument()->T1;
    box->setText(QStringLiteral("ml EkrlM ml EkrlM"));
    box->setSelStart(0);
    frame.menuItem(QStringLiteral("nextmisspelt"))->trigger();
    // "ml " fills positions 0 to 2, so the five letters of the first EkrlM span 3 to 8.
    QCOMPARE(box->textCursor().selectionStart(), 3);
    QCOMPARE(box->textCursor().selectionEnd(), 8);
    frame.runCommand(Command::NextMisspelling);
    // The search goes on from the current selection: " ml " fills 8 to 11, which puts the second
    // word at 12. Starting from the top again would give 3.
    QCOMPARE(box->textCursor().selectionStart(), 12);
    // Only a right word remains, so the command has nothing to select and must say so in the
    // status bar.
    box->setText(QStringLiteral("ml"));
    frame.runCommand(Command::NextMisspelling);
    QCOMPARE(frame.sbStatusBar->currentMessage(), QStringLiteral("No misspelt word"));
}

QTEST_MAIN(TestSpellingCommands)
#include "test_spelling_commands.moc"
