// File > "Export as Unicode...", "Import Unicode..." and "Glyph Map...",
// through the scripted interaction.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "ActiveGlyphMap.h"

#include "StatusBar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using unicode::ActiveGlyphMap;

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }
QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }

// Gives -1 when the sample cannot be read. No map has that many entries, so a comparison with the
// installed map's size then fails.
qsizetype sampleMapEntries()
{
    QString error;
    const auto map = unicode::GlyphMap::readFile(sampleMap(), &error);
    return map ? map->entries().size() : -1;
}

} // namespace

// The tests queue answers in a ScriptedInteraction, trigger menu items of a frmMain by name, and
// then check the recorded dialogs, the files and the document windows. ActiveGlyphMap::instance()
// and the two folders outlive a single test, so init() puts the map state back first. A test that
// puts a map file in place by hand must call reload() before it relies on it.
class TestUnicodeCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void withoutAMapEachCommandSaysHowToGetOne();
    void aBrokenMapIsRefused();
    void aMapIsInstalledAndUsed();
    void exportAsRtf();
    void exportAsTextReportsUnmappedCodes();
    void importOpensANewWindow();
    void importReadsUtf8AndUtf16_data();
    void importReadsUtf8AndUtf16();
    void installingAsksAndKeepsTheOldMap_data();
    void installingAsksAndKeepsTheOldMap();
    void aMapWithOlderChilluIsSaidSo();
    void aBrokenInstalledMapIsSaidAtStart();
    void copyAsUnicode();
    void exportOfTwoLegacyFonts();

private:
    void installSampleMap();
    QString userMap() const { return data_.path() + QStringLiteral("/Tulivo/glyphs.map"); }
    // Plays the user's data folder. It lasts for the whole run, so whatever init() does not remove
    // stays there for the next test or data row.
    QTemporaryDir data_;
    QTemporaryDir dir_;
};

// Qt Test calls this before each test function and before each row of a data-driven one. The order
// matters: the variable is set and the file removed before reload(), so that the shared instance
// ends up without a map.
void TestUnicodeCommands::init()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    // Only glyphs.map goes. A ".bak" file or a map under "maps" stays, and the tests that make
    // those deal with them themselves.
    QFile::remove(userMap());
    ActiveGlyphMap::instance().reload();
}

// Needs init() to have run first, because QFile::copy() does not overwrite an existing file.
void TestUnicodeCommands::installSampleMap()
{
    // QFile::copy() does not create missing folders.
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    QVERIFY(QFile::copy(sampleMap(), userMap()));
    // The file was put there without the instance's knowledge, so it has to look again.
    ActiveGlyphMap::instance().reload();
}

void TestUnicodeCommands::withoutAMapEachCommandSaysHowToGetOne()
{
    frmMain frame;
    ScriptedInteraction scripted;
    // With a document open and text in it, export has something to work on, and the lack of a map
    // is what stops it.
    frame.menuItem(QStringLiteral("new"))->trigger();
    frame.activeDocument()->T1->setText(u8("EkrLM"));
    for (const char *item : {"exportuni", "importuni"}) {
        // Cleared in each round, so that the count of 1 is for this command alone.
        scripted.shown.clear();
        frame.menuItem(QLatin1String(item))->trigger();
        QCOMPARE(scripted.shown.size(), 1); // no file dialog
        QCOMPARE(scripted.shown.at(0).kind, u8("message"));
        QVERIFY2(scripted.shown.at(0).text.contains(u8("Glyph Map...")), qPrintable(scripted.shown.at(0).text));
    }
    // Only the window made by "new" is there: the refused import opened none.
    QCOMPARE(frame.workspace()->subWindowList().size(), 1);
    // A cancelled choice changes nothing.
    scripted.shown.clear();
    // An empty file name stands for a cancelled file dialog.
    scripted.fileAnswers << QString();
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    QCOMPARE(scripted.shown.size(), 1);
    QCOMPARE(scripted.shown.at(0).kind, u8("open"));
    QVERIFY(!ActiveGlyphMap::instance().map());
}

void TestUnicodeCommands::aBrokenMapIsRefused()
{
    const QString broken = dir_.filePath(QStringLiteral("broken.map"));
    writeFileBytes(broken, "k=\xE0\xB4\x95\n\nK\n");
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << broken;
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).text.contains(broken + u8(":3: ")), qPrintable(messages.at(0).text));
    QCOMPARE(messages.at(0).icon, MsgIcon::Exclamation);
    // A refused file is neither copied to the user's folder nor taken into use.
    QVERIFY(!QFileInfo::exists(userMap()));
    QVERIFY(!ActiveGlyphMap::instance().map());
}

void TestUnicodeCommands::aMapIsInstalledAndUsed()
{
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << sampleMap();
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    // The map is installed as a plain copy, byte for byte.
    QCOMPARE(readFileBytes(userMap()), readFileBytes(sampleMap()));
    QVERIFY(ActiveGlyphMap::instance().map());
    // There was no map to replace, so no question comes before this message.
    QCOMPARE(scripted.messages().size(), 1);
    QVERIFY(scripted.messages().at(0).text.contains(u8("used from now on")));
    // A later start finds it in the user's folder.
    ActiveGlyphMap::instance().reload();
    QVERIFY(ActiveGlyphMap::instance().map());
}

void TestUnicodeCommands::exportAsRtf()
{
    installSampleMap();
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    RichTextBox *box = frame.activeDocument()->T1;
    // The codes are in visual order, with E before its consonant k. Unicode wants the sign after
    // it, so "Ek" must come out as U+0D15 U+0D47. In "FXd" two signs stand before the d, and the
    // result starts with the d, U+0D21.
    box->setText(u8("EkrLM FXd"));
    const QString target = dir_.filePath(QStringLiteral("export.rtf"));
    scripted.fileAnswers << target;
    frame.menuItem(QStringLiteral("exportuni"))->trigger();
    // The save dialog is the only one: with no unmapped codes there is nothing to report.
    QCOMPARE(scripted.shown.size(), 1);
    QCOMPARE(scripted.shown.at(0).kind, u8("save"));
    // The file is read back by the program's own RTF reader, so the check covers text and font
    // together.
    RichTextBox read;
    QVERIFY(read.LoadFile(target));
    QCOMPARE(read.Text(), u8("\u0D15\u0D47\u0D30\u0D33\u0D02 \u0D21\u0D4D\u0D30\u0D48"));
    const QTextFragment first = read.document()->begin().begin().fragment();
    QCOMPARE(first.charFormat().fontFamilies().toStringList().value(0), u8("Manjari"));
    // The window's document is still in the glyph font.
    QCOMPARE(box->Text(), u8("EkrLM FXd"));
}

void TestUnicodeCommands::exportAsTextReportsUnmappedCodes()
{
    installSampleMap();
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    // The second paragraph holds 0xE9 twice and 0xFF once. That makes 3 in the message, which
    // counts occurrences and not different codes.
    frame.activeDocument()->T1->setText(u8("mlyfLM.\nEk\u00E9!\u00E9 \u00FF"));
    // The upper-case extension must still choose plain text.
    const QString target = dir_.filePath(QStringLiteral("export.TXT"));
    scripted.fileAnswers << target;
    frame.menuItem(QStringLiteral("exportuni"))->trigger();
    // Codes without an entry stay in the output as the characters they were.
    QCOMPARE(QString::fromUtf8(readFileBytes(target)),
             u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02.\n\u0D15\u0D47\u00E9!\u00E9 \u00FF"));
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    // '.' and '!' mean themselves; each code without an entry is named.
    QVERIFY2(messages.at(0).text.startsWith(u8("3 glyph code(s) have no entry")), qPrintable(messages.at(0).text));
    // Paragraphs are counted from 1, so the one after the line break is 2.
    QVERIFY2(messages.at(0).text.contains(u8("glyph code 0xE9 (2 times, first in paragraph 2)")),
             qPrintable(messages.at(0).text));
    QVERIFY2(messages.at(0).text.contains(u8("glyph code 0xFF (1 time, first in paragraph 2)")),
             qPrintable(messages.at(0).text));
}

void TestUnicodeCommands::importOpensANewWindow()
{
    installSampleMap();
    const QString source = dir_.filePath(QStringLiteral("letter.txt"));
    // U+0D60 is the one character here that the sample map cannot express. It must survive the
    // import and be reported.
    writeFileBytes(source, u8("\u0D15\u0D47\u0D30\u0D33\u0D02 \u0D60\n\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02").toUtf8());
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    Form1 *first = frame.activeDocument();
    // Gives the first window a text of its own, to show later that the import left it alone.
    first->T1->setText(u8("k"));
    scripted.fileAnswers << source;
    frame.menuItem(QStringLiteral("importuni"))->trigger();
    QCOMPARE(frame.workspace()->subWindowList().size(), 2);
    Form1 *imported = frame.activeDocument();
    QVERIFY(imported != first);
    // The reverse of the export: U+0D47 follows its consonant in the file and goes before it as E.
    QCOMPARE(imported->T1->Text(), u8("EkrLM \u0D60\nmlyfLM"));
    QCOMPARE(first->T1->Text(), u8("k"));
    const QTextFragment glyphs = imported->T1->document()->begin().begin().fragment();
    // Imported text must carry the glyph font, or its codes would show as Latin letters.
    QCOMPARE(glyphs.charFormat().fontFamilies().toStringList().value(0), u8("Ombrita"));
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).text.startsWith(u8("1 Malayalam character(s)")), qPrintable(messages.at(0).text));
    QVERIFY2(messages.at(0).text.contains(u8("U+0D60 \u0D60 (1 time, first in paragraph 1)")),
             qPrintable(messages.at(0).text));
}

void TestUnicodeCommands::importReadsUtf8AndUtf16_data()
{
    // The text ends in U+0D28 U+0D4D U+200D, three characters that the sample map turns into the
    // single code 0xB5. Comma and digits mean themselves.
    const QString text = u8("\u0D15\u0D47\u0D30\u0D33\u0D02, 12\n\u0D28\u0D4D\u200D");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    // Writes each UTF-16 unit by hand in both byte orders: U+0D15 becomes 15 0D in le and 0D 15 in
    // be.
    for (const QChar c : text) {
        le += char(c.unicode() & 0xFF);
        le += char(c.unicode() >> 8);
        be += char(c.unicode() >> 8);
        be += char(c.unicode() & 0xFF);
    }
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-16LE with a byte-order mark") << le;
    QTest::newRow("UTF-16BE with a byte-order mark") << be;
}

void TestUnicodeCommands::importReadsUtf8AndUtf16()
{
    QFETCH(QByteArray, bytes);
    installSampleMap();
    const QString source = dir_.filePath(QStringLiteral("text.txt"));
    writeFileBytes(source, bytes);
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << source;
    frame.menuItem(QStringLiteral("importuni"))->trigger();
    QVERIFY(frame.activeDocument());
    // One expected text for all rows, so a byte-order mark must not end up in the document.
    QCOMPARE(frame.activeDocument()->T1->Text(), u8("EkrLM, 12\n\u00B5"));
    QVERIFY(scripted.messages().isEmpty());
}

void TestUnicodeCommands::installingAsksAndKeepsTheOldMap_data()
{
    QTest::addColumn<MsgAnswer>("answer");
    QTest::newRow("replace") << MsgAnswer::Yes;
    QTest::newRow("keep") << MsgAnswer::No;
}

void TestUnicodeCommands::installingAsksAndKeepsTheOldMap()
{
    QFETCH(MsgAnswer, answer);
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    // A map with a single entry, k as U+0D16. It differs from the sample in bytes and in size, so
    // the checks can tell which one is in force.
    const QByteArray old = "k=\xE0\xB4\x96\n";
    writeFileBytes(userMap(), old);
    // init() leaves the backup alone, so the one made by the "replace" row would otherwise fail
    // the "keep" row.
    QFile::remove(userMap() + QStringLiteral(".bak"));
    ActiveGlyphMap::instance().reload();
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << sampleMap();
    // The first answer is for the question. The OK is for the message after installing, which does
    // not come when the answer is No.
    scripted.messageAnswers << answer << MsgAnswer::OK;
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    const QList<ShownDialog> messages = scripted.messages();
    QVERIFY(!messages.isEmpty());
    QVERIFY2(messages.at(0).text.contains(u8("Replace it?")), qPrintable(messages.at(0).text));
    if (answer == MsgAnswer::Yes) {
        QCOMPARE(readFileBytes(userMap()), readFileBytes(sampleMap()));
        QCOMPARE(readFileBytes(userMap() + QStringLiteral(".bak")), old);
        QCOMPARE(ActiveGlyphMap::instance().map()->entries().size(), sampleMapEntries());
    } else {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(readFileBytes(userMap()), old);
        QVERIFY(!QFileInfo::exists(userMap() + QStringLiteral(".bak")));
        // The single entry of the old map is still the one in use.
        QCOMPARE(ActiveGlyphMap::instance().map()->entries().size(), 1);
    }
}

void TestUnicodeCommands::aMapWithOlderChilluIsSaidSo()
{
    const QString older = dir_.filePath(QStringLiteral("older.map"));
    // Maps n to U+0D28 and 0xB5 to U+0D28 U+0D4D, without the U+200D that would follow in the
    // joined spelling. The map is accepted, and the remark about the form comes in the same
    // message.
    writeFileBytes(older, "n=\xE0\xB4\xA8\n\xC2\xB5=\xE0\xB4\xA8\xE0\xB5\x8D\n");
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << older;
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    QCOMPARE(scripted.messages().size(), 1);
    const QString text = scripted.messages().at(0).text;
    QVERIFY2(text.contains(u8("used from now on")), qPrintable(text));
    QVERIFY2(text.contains(u8("(\u0D28\u0D4D)")) && text.contains(u8("export in that older form")), qPrintable(text));
}

void TestUnicodeCommands::aBrokenInstalledMapIsSaidAtStart()
{
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    writeFileBytes(userMap(), "k=\xE0\xB4\x95\nno equals\nK=x\n");
    ActiveGlyphMap::instance().reload();
    frmMain frame;
    ScriptedInteraction scripted;
    // The map is already loaded as broken at this point. Starting the window is what brings the
    // text into the status bar.
    QVERIFY(frame.loadAndShow());
    const QString said = frame.sbStatusBar->currentMessage();
    QVERIFY2(said.startsWith(u8("The glyph map cannot be used: ") + userMap() + u8(":2: ")), qPrintable(said));
    QVERIFY(scripted.messages().isEmpty()); // said in the status bar, not in a box
}

void TestUnicodeCommands::copyAsUnicode()
{
    installSampleMap();
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    RichTextBox *box = frame.activeDocument()->T1;
    box->setText(u8("xx EkrLM, FXd xx"));
    QTextCursor cursor(box->document());
    // Positions 3 to 13 cover "EkrLM, FXd" and leave out both "xx" and the spaces next to them.
    cursor.setPosition(3);
    cursor.setPosition(13, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QAction *item = frame.menuItem(QStringLiteral("copyuni"));
    QCOMPARE(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    item->trigger();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    const QString expected = u8("\u0D15\u0D47\u0D30\u0D33\u0D02, \u0D21\u0D4D\u0D30\u0D48");
    QCOMPARE(QString::fromUtf8(data->data(QStringLiteral("text/plain;charset=utf-8"))), expected);
    QVERIFY(data->hasHtml());
    QTextDocument html;
    // The HTML is parsed and not compared as a string, so its markup may vary as long as text and
    // font are right.
    html.setHtml(data->html());
    QCOMPARE(html.toPlainText(), expected);
    QCOMPARE(html.begin().begin().fragment().charFormat().fontFamilies().toStringList().value(0), u8("Manjari"));
    // Copy still puts the glyph codes there, and the window's text is as it was.
    frame.menuItem(QStringLiteral("copy"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text().contains(u8("EkrLM")), true);
    QCOMPARE(box->Text(), u8("xx EkrLM, FXd xx"));
    QVERIFY(scripted.messages().isEmpty());
}

// Export with a map for the made-up "Kalari" only: its runs converted, the
// glyph font's kept and named in the message.
void TestUnicodeCommands::exportOfTwoLegacyFonts()
{
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo/maps"));
    const QString kalari = data_.path() + QStringLiteral("/Tulivo/maps/Kalari.map");
    // QFile::copy() would fail on a file left by an earlier run of this test that stopped halfway.
    QFile::remove(kalari);
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/Kalari.map"), kalari));
    ActiveGlyphMap::instance().reload();
    // map() speaks for the glyph font alone, so it stays empty although Kalari has a map.
    QVERIFY(!ActiveGlyphMap::instance().map());
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    frame.activeDocument()->T1->setSelRTF(
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f2 Kalari;}}\\f0 ekf \\f2 bac}"));
    const QString target = dir_.filePath(QStringLiteral("two.txt"));
    scripted.fileAnswers << target;
    frame.menuItem(QStringLiteral("exportuni"))->trigger();
    // In "bac" the b before and the c after the consonant join into the one sign U+0D4A. "ekf"
    // would give the same in the glyph font, but without a map it stays as typed.
    QCOMPARE(QString::fromUtf8(readFileBytes(target)), u8("ekf \u0D15\u0D4A"));
    QCOMPARE(scripted.messages().size(), 1);
    QCOMPARE(scripted.messages().at(0).text,
             u8("There is no glyph map for the font \"Ombrita\": its text is kept as it is."));
    // init() does not clear the "maps" folder, so the file is taken away here for the tests that
    // follow.
    QFile::remove(kalari);
}

// Creates the application object that the windows and the clipboard need, then runs the slots.
QTEST_MAIN(TestUnicodeCommands)
#include "test_unicode_commands.moc"
