// File > "Export as Unicode...", "Import Unicode..." and "Glyph Map...",
// through the scripted interaction.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "ActiveGlyphMap.h"

#include <QMdiArea>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using unicode::ActiveGlyphMap;

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }
QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }

} // namespace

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

private:
    void installSampleMap();
    QString userMap() const { return data_.path() + QStringLiteral("/Tulivo/glyphs.map"); }
    QTemporaryDir data_;
    QTemporaryDir dir_;
};

void TestUnicodeCommands::init()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    QFile::remove(userMap());
    ActiveGlyphMap::instance().reload();
}

void TestUnicodeCommands::installSampleMap()
{
    QDir().mkpath(data_.path() + QStringLiteral("/Tulivo"));
    QVERIFY(QFile::copy(sampleMap(), userMap()));
    ActiveGlyphMap::instance().reload();
}

void TestUnicodeCommands::withoutAMapEachCommandSaysHowToGetOne()
{
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    frame.activeDocument()->T1->setText(u8("EkrLM"));
    for (const char *item : {"exportuni", "importuni"}) {
        scripted.shown.clear();
        frame.menuItem(QLatin1String(item))->trigger();
        QCOMPARE(scripted.shown.size(), 1); // no file dialog
        QCOMPARE(scripted.shown.at(0).kind, u8("message"));
        QVERIFY2(scripted.shown.at(0).text.contains(u8("Glyph Map...")), qPrintable(scripted.shown.at(0).text));
    }
    QCOMPARE(frame.workspace()->subWindowList().size(), 1);
    // A cancelled choice changes nothing.
    scripted.shown.clear();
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
    QVERIFY(!QFileInfo::exists(userMap()));
    QVERIFY(!ActiveGlyphMap::instance().map());
}

void TestUnicodeCommands::aMapIsInstalledAndUsed()
{
    frmMain frame;
    ScriptedInteraction scripted;
    scripted.fileAnswers << sampleMap();
    frame.menuItem(QStringLiteral("glyphmap"))->trigger();
    QCOMPARE(readFileBytes(userMap()), readFileBytes(sampleMap()));
    QVERIFY(ActiveGlyphMap::instance().map());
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
    box->setText(u8("EkrLM FXd"));
    const QString target = dir_.filePath(QStringLiteral("export.rtf"));
    scripted.fileAnswers << target;
    frame.menuItem(QStringLiteral("exportuni"))->trigger();
    QCOMPARE(scripted.shown.size(), 1);
    QCOMPARE(scripted.shown.at(0).kind, u8("save"));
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
    frame.activeDocument()->T1->setText(u8("mlyfLM.\nEk\u00E9!\u00E9 \u00FF"));
    const QString target = dir_.filePath(QStringLiteral("export.TXT"));
    scripted.fileAnswers << target;
    frame.menuItem(QStringLiteral("exportuni"))->trigger();
    QCOMPARE(QString::fromUtf8(readFileBytes(target)),
             u8("\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02.\n\u0D15\u0D47\u00E9!\u00E9 \u00FF"));
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    // '.' and '!' mean themselves; each code without an entry is named.
    QVERIFY2(messages.at(0).text.startsWith(u8("3 glyph code(s) have no entry")), qPrintable(messages.at(0).text));
    QVERIFY2(messages.at(0).text.contains(u8("glyph code 0xE9 (2 times, first in paragraph 2)")),
             qPrintable(messages.at(0).text));
    QVERIFY2(messages.at(0).text.contains(u8("glyph code 0xFF (1 time, first in paragraph 2)")),
             qPrintable(messages.at(0).text));
}

void TestUnicodeCommands::importOpensANewWindow()
{
    installSampleMap();
    const QString source = dir_.filePath(QStringLiteral("letter.txt"));
    writeFileBytes(source, u8("\u0D15\u0D47\u0D30\u0D33\u0D02 \u0D60\n\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02").toUtf8());
    frmMain frame;
    ScriptedInteraction scripted;
    frame.menuItem(QStringLiteral("new"))->trigger();
    Form1 *first = frame.activeDocument();
    first->T1->setText(u8("k"));
    scripted.fileAnswers << source;
    frame.menuItem(QStringLiteral("importuni"))->trigger();
    QCOMPARE(frame.workspace()->subWindowList().size(), 2);
    Form1 *imported = frame.activeDocument();
    QVERIFY(imported != first);
    QCOMPARE(imported->T1->Text(), u8("EkrLM \u0D60\nmlyfLM"));
    QCOMPARE(first->T1->Text(), u8("k"));
    const QTextFragment glyphs = imported->T1->document()->begin().begin().fragment();
    QCOMPARE(glyphs.charFormat().fontFamilies().toStringList().value(0), u8("Ombrita"));
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.at(0).text.startsWith(u8("1 Malayalam character(s)")), qPrintable(messages.at(0).text));
}

QTEST_MAIN(TestUnicodeCommands)
#include "test_unicode_commands.moc"
