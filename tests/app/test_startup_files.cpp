// Files named at start-up or handed over by a later start: each good one in
// a window of its own, each unreadable one a message and no window.
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "ActiveGlyphMap.h"
#include "StartUp.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Checks how file names travel from the command line, or from a later start, into document
// windows. The option parsers startupFilePaths and startupGlyphMap are tested on plain string
// lists; the window tests write small RTF files to a temporary folder, give their paths to a
// frmMain and read back what opened through openedWindows. Paths and requests given before
// loadAndShow wait for it, while those given afterwards act at once. ScriptedInteraction stands in
// for the user, so the messages about unreadable files can be counted.
struct OpenedWindow
{
    QString caption;
    QString text;
};

// Lists windows in creation order, so index i can be compared with the i-th file that opened. Each
// subwindow must hold a Form1, because the cast result is used directly.
QList<OpenedWindow> openedWindows(frmMain &frame)
{
    QList<OpenedWindow> windows;
    for (QMdiSubWindow *child : frame.workspace()->subWindowList(QMdiArea::CreationOrder)) {
        auto *form = qobject_cast<Form1 *>(child->widget());
        windows.append({form->windowTitle(), form->T1->Text()});
    }
    return windows;
}
} // namespace

class StartupFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void openedOncePerFile_data();
    void openedOncePerFile();
    void handedOverBeforeAndAfterShowing();
    void newDocumentWindowRequested_data();
    void newDocumentWindowRequested();
    void openedWindowShowsItsDocument_data();
    void openedWindowShowsItsDocument();
    void commandLineFiles_data();
    void commandLineFiles();
    void glyphMapFromCommandLine();
};

void StartupFilesTest::openedOncePerFile_data()
{
    QTest::addColumn<QStringList>("names"); // "-" prefix: the file is missing
    QTest::addColumn<QStringList>("expectedTexts");
    QTest::addColumn<int>("expectedMessages"); // one per missing file, naming it

    QTest::newRow("two good files and a missing one")
        << QStringList{"first.TLO", "-missing.TLO", "second.tlo"} << QStringList{"first", "second"} << 1;
    QTest::newRow("none given") << QStringList{} << QStringList{} << 0;
    QTest::newRow("only missing ones") << QStringList{"-a.TLO", "-b.TLO"} << QStringList{} << 2;
    // Duplicates are not merged: naming one file twice gives two windows with the same text,
    // numbered 1 and 2.
    QTest::newRow("the same file twice") << QStringList{"first.TLO", "first.TLO"}
                                         << QStringList{"first", "first"} << 0;
}

void StartupFilesTest::openedOncePerFile()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, expectedTexts);
    QFETCH(int, expectedMessages);

    QTemporaryDir dir;
    QStringList paths, missing;
    for (const QString &name : names) {
        if (name.startsWith('-')) {
            paths << dir.filePath(name.mid(1));
            // Kept in the order given, so that message i can be matched with missing name i.
            missing << name.mid(1);
        } else {
            paths << dir.filePath(name);
            // The file's own base name becomes its text, so "second.tlo" must open showing
            // "second". This ties each window to its file without a separate table of contents.
            writeFileBytes(paths.last(), "{\\rtf1\\ansi " + QFileInfo(name).baseName().toLatin1() + "}");
        }
    }

    ScriptedInteraction scripted;
    frmMain frame;
    frame.setStartupFiles(paths);
    // A missing file must not fail the start: loadAndShow returns true even in the row where no
    // named file exists.
    QVERIFY(frame.loadAndShow());

    const QList<OpenedWindow> windows = openedWindows(frame);
    QCOMPARE(windows.size(), expectedTexts.size());
    for (int i = 0; i < windows.size(); ++i) {
        QCOMPARE(windows[i].text, expectedTexts[i]);
        // Numbered as new documents are, with no number lost to a failed file.
        QCOMPARE(windows[i].caption, QString("Tulivo Document %1").arg(i + 1));
    }
    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), expectedMessages);
    for (int i = 0; i < messages.size(); ++i) {
        QVERIFY2(messages[i].text.contains(missing[i]), qPrintable(messages[i].text));
        QCOMPARE(messages[i].icon, MsgIcon::Critical);
    }
    QCOMPARE(scripted.unscripted, expectedMessages); // answered OK, no other question
    // The next new document carries on the numbering.
    frame.menuItem("new")->trigger();
    // With two files opened the new one is number 3; where only missing files were named it is
    // number 1, since failures use up no number.
    QCOMPARE(frame.activeDocument()->windowTitle(), QString("Tulivo Document %1").arg(windows.size() + 1));
}

// A later start may hand files over while the first one is still starting:
// they wait for the frame and come after the command line's own.
void StartupFilesTest::handedOverBeforeAndAfterShowing()
{
    QTemporaryDir dir;
    for (const char *name : {"a", "b", "c"})
        writeFileBytes(dir.filePath(name), QByteArray("{\\rtf1 ") + name + "}");

    ScriptedInteraction scripted;
    frmMain frame;
    frame.setStartupFiles({dir.filePath("a")});
    frame.openHandedOverFiles({dir.filePath("b")});
    // Nothing may open before the frame is loaded: "a" and "b" are both still waiting here.
    QCOMPARE(frame.workspace()->subWindowList().size(), 0);
    QVERIFY(frame.loadAndShow());
    // "gone" was never written, so it accounts for the single message expected below.
    frame.openHandedOverFiles({dir.filePath("c"), dir.filePath("gone")});

    QStringList texts;
    for (const OpenedWindow &window : openedWindows(frame))
        texts << window.text;
    QCOMPARE(texts, QStringList({"a", "b", "c"}));
    // The last file that opened is the active one; the failure of "gone" after it must not change
    // that.
    QCOMPARE(frame.activeDocument()->T1->Text(), QString("c"));
    QCOMPARE(scripted.messages().size(), 1);
}

void StartupFilesTest::newDocumentWindowRequested_data()
{
    QTest::addColumn<bool>("beforeShowing");
    QTest::newRow("asked while starting") << true;
    QTest::newRow("asked of the running frame") << false;
}

// The desktop's "New Document": one new, empty window, after the files
// that came with it, numbered as File > New numbers.
void StartupFilesTest::newDocumentWindowRequested()
{
    QFETCH(bool, beforeShowing);
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("a"), "{\\rtf1 a}");
    ScriptedInteraction scripted;
    frmMain frame;
    frame.setStartupFiles({dir.filePath("a")});
    if (beforeShowing) {
        frame.requestNewDocumentWindow();
        // The request is only remembered at this point. Opening it now would put the empty window
        // ahead of "a" and break the order checked below.
        QCOMPARE(frame.workspace()->subWindowList().size(), 0);
    }
    QVERIFY(frame.loadAndShow());
    if (!beforeShowing)
        frame.requestNewDocumentWindow();

    const QList<OpenedWindow> windows = openedWindows(frame);
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.at(0).text, QString("a"));
    QCOMPARE(windows.at(1).text, QString());
    QCOMPARE(frame.activeDocument()->windowTitle(), windows.at(1).caption);
    QVERIFY2(windows.at(1).caption.startsWith("Tulivo Document"), qPrintable(windows.at(1).caption));
    QCOMPARE(scripted.messages().size(), 0);
    // Asked once, it opens once.
    frame.requestNewDocumentWindow();
    // Two windows plus this request make 3. If the request made while starting were still
    // remembered, one more would appear.
    QCOMPARE(openedWindows(frame).size(), 3);
}

void StartupFilesTest::openedWindowShowsItsDocument_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("command line") << false;
    QTest::newRow("handed over by a later start") << true;
}

// The window is read while still hidden, outside the workspace; once in,
// its keys and text show and take the typing, as a new document's do.
void StartupFilesTest::openedWindowShowsItsDocument()
{
    QFETCH(bool, handedOver);
    QTemporaryDir dir;
    const QString path = dir.filePath("letter.TLO");
    writeFileBytes(path, "{\\rtf1 letter}");
    ScriptedInteraction scripted;
    frmMain frame;
    if (!handedOver)
        frame.setStartupFiles({path});
    QVERIFY(frame.loadAndShow());
    if (handedOver)
        frame.openHandedOverFiles({path});
    // Keyboard focus goes only to an active window, so the frame must be exposed and active before
    // the focus check and the typing mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    Form1 *form = frame.activeDocument();
    QVERIFY(form);
    QVERIFY(form->isVisible());
    QVERIFY(form->T1->isVisible());
    QVERIFY(form->button("Command9")->isVisible());
    // Focus may arrive through later events, hence the retry. It must be in the text box itself,
    // because the keys below go to whichever widget has the focus.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->T1));
    QTest::keyClicks(QApplication::focusWidget(), "new ");
    // The typed text lands in front, which shows that the caret starts at the beginning of a
    // loaded document.
    QCOMPARE(form->T1->Text(), QString("new letter"));
    QCOMPARE(scripted.shown.size(), 0);
}

void StartupFilesTest::commandLineFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files"); // relative ones against the current folder

    QTest::newRow("none") << QStringList{} << QStringList{};
    // Paths are cleaned as well as made absolute: "sub/../c.tlo" becomes "c.tlo" in the current
    // folder, though no folder "sub" need exist.
    QTest::newRow("relative and absolute") << QStringList{"a.TLO", "/d/b.TLO", "sub/../c.tlo"}
                                           << QStringList{"a.TLO", "/d/b.TLO", "c.tlo"};
    // The empty argument is dropped too; it would otherwise resolve to the current folder.
    QTest::newRow("options are no files") << QStringList{"-x", "--geometry", "a.TLO", ""}
                                          << QStringList{"a.TLO"};
    // Only the first "--" ends the options. The second comes after it and so counts as a file of
    // that name.
    QTest::newRow("after -- everything is a file") << QStringList{"-x", "--", "-y.TLO", "--"}
                                                   << QStringList{"-y.TLO", "--"};
    // Written as two arguments, the option also takes up the next one, so "my.map" must not be
    // opened as a document; with "=" the value is in the same argument.
    QTest::newRow("the glyph map is no file") << QStringList{"--glyph-map", "my.map", "a.TLO", "--glyph-map=b.map"}
                                              << QStringList{"a.TLO"};
    QTest::newRow("spaces and Malayalam") << QStringList{QString::fromUtf8("my \u0d15.TLO")}
                                          << QStringList{QString::fromUtf8("my \u0d15.TLO")};
}

void StartupFilesTest::commandLineFiles()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QStringList expected;
    for (const QString &file : files)
        expected << (file.startsWith('/') ? file : QDir::current().absoluteFilePath(file));
    QCOMPARE(startupFilePaths(arguments), expected);
}

void StartupFilesTest::glyphMapFromCommandLine()
{
    QCOMPARE(startupGlyphMap({"a.TLO"}), QString());
    QCOMPARE(startupGlyphMap({"--glyph-map", "my.map", "a.TLO"}), QDir::current().absoluteFilePath("my.map"));
    QCOMPARE(startupGlyphMap({"--glyph-map=/m/b.map"}), QString("/m/b.map"));
    QCOMPARE(startupGlyphMap({"--", "--glyph-map", "my.map"}), QString()); // after "--" they are files

    // The program then uses that map, before any of the user's.
    auto &active = unicode::ActiveGlyphMap::instance();
    active.setGivenMap(QStringLiteral(TULIVO_SOURCE_DIR "/tests/data/unicode/sample-glyphs.map"));
    QVERIFY(active.map());
    // A map that cannot be loaded replaces the good one set before it: map() becomes null and
    // problem() says why, rather than the earlier map staying in use.
    active.setGivenMap(QStringLiteral("/no/such/glyphs.map"));
    QVERIFY(!active.map());
    QVERIFY(!active.problem().isEmpty());
    // The instance is shared by the whole process, so the bad path is taken out again before the
    // test ends.
    active.setGivenMap(QString());
}

QTEST_MAIN(StartupFilesTest)
#include "test_startup_files.moc"
