// File menu's recent files: the last four opened or saved, numbered, kept
// in the user's settings across starts; a file that is gone leaves the list.
#include "FileHistory.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The recent items as the File menu shows them: "&1 path", ... .
QStringList recentItems(frmMain &frame)
{
    QStringList shown;
    for (int n = 1; n <= 4; ++n) {
        // An item that is absent or hidden is skipped, so a frame with no recent files gives an
        // empty list.
        QAction *item = frame.menuItem(QStringLiteral("recent%1").arg(n));
        if (item && item->isVisible())
            shown << item->text();
    }
    return shown;
}

QString item(int number, const QString &path)
{
    // The path is filled in last, so a percent sign in it is never taken for a marker. Number 2
    // and /tmp/b.TLO give "&2 /tmp/b.TLO", where the ampersand makes 2 the item's access key.
    return QStringLiteral("&%1 %2").arg(number).arg(QDir::toNativeSeparators(path));
}

// The File menu's items in order, visible ones only, by name.
QStringList fileMenuNames(frmMain &frame)
{
    QStringList names;
    // Separators are actions too and are listed by object name, so one without a name would show
    // up as an empty string.
    for (QAction *a : frame.menuBar()->findChild<QMenu *>("file")->actions())
        if (a->isVisible())
            names << a->objectName();
    return names;
}

} // namespace

// Each test starts from an empty list, kept in a scratch settings folder that all the tests share.
class RecentFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listKeepsTheLastFourAndSurvivesARestart();
    void placeInTheFileMenu();
    void choosingOneOpensItInANewWindow();
    void missingFileSaysSoAndLeavesTheList();

private:
    QTemporaryDir settings_;
    QTemporaryDir files_;
    // Creates the file on the first call only, with its own name as its text, so a test can tell
    // from the text which file was opened. Calling it again for a deleted file would bring the
    // file back.
    QString file(const QString &name)
    {
        const QString path = files_.filePath(name);
        if (!QFile::exists(path))
            writeFileBytes(path, "{\\rtf1\\ansi " + name.toUtf8() + "\\par}");
        return path;
    }
};

void RecentFilesTest::initTestCase()
{
    QVERIFY(settings_.isValid() && files_.isValid());
    // The path holds only for QSettings objects made later, so it is set before any test builds a
    // frame; otherwise the tests would clear and rewrite the user's own settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void RecentFilesTest::init()
{
    // The temporary is destroyed at the end of the statement, which writes the cleared settings
    // out before the test builds its frame.
    QSettings(QStringLiteral("Tulivo"), QStringLiteral("Tulivo")).clear();
}

void RecentFilesTest::listKeepsTheLastFourAndSurvivesARestart()
{
    QStringList expected;
    {
        auto frame = std::make_unique<frmMain>();
        ScriptedInteraction scripted;
        QCOMPARE(recentItems(*frame), QStringList());
        frame->menuItem("new")->trigger();
        // Five opened, one of them twice, and one saved: the last four, newest first.
        for (const char *name : {"a.TLO", "b.TLO", "c.TLO", "a.TLO", "d.TLO"}) {
            // The answer is queued before the trigger, because the open command asks for its file
            // while it runs.
            scripted.fileAnswers << file(name);
            frame->menuItem("open")->trigger();
        }
        scripted.fileAnswers << files_.filePath("saved.TLO");
        frame->menuItem("save")->trigger();
        // Newest first, the list grows to a, then b a, then c b a; opening a again moves it up to
        // a c b, d gives d a c b, and the save pushes b off the end.
        expected = {item(1, files_.filePath("saved.TLO")), item(2, file("d.TLO")), item(3, file("a.TLO")),
                    item(4, file("c.TLO"))};
        QCOMPARE(recentItems(*frame), expected);
    }
    // The next start shows the same list.
    frmMain restarted;
    // No aboutToShow here: a new frame must show the stored list as soon as it is built.
    QCOMPARE(recentItems(restarted), expected);
    QCOMPARE(fileHistory::recentFiles().size(), 4);
}

void RecentFilesTest::placeInTheFileMenu()
{
    frmMain frame;
    // With no recent files, the menu is as it was, with the new commands.
    QCOMPARE(fileMenuNames(frame), QStringList({"new", "open", "save", "exportuni", "importuni", "glyphmap", "sdfs",
                                                "pagesetup", "preview", "print", "sdf", "exit"}));
    // These calls go past the frame, so its menu learns of them only through the aboutToShow
    // emitted by hand below.
    fileHistory::noteRecentFile(file("one.TLO"));
    fileHistory::noteRecentFile(file("two.TLO"));
    // Opening the menu reads the settings again (another program may have written them).
    QMenu *menu = frame.menuBar()->findChild<QMenu *>("file");
    emit menu->aboutToShow();
    QCOMPARE(fileMenuNames(frame), QStringList({"new", "open", "save", "exportuni", "importuni", "glyphmap", "sdfs",
                                                "pagesetup", "preview", "print", "sdf", "recent1", "recent2",
                                                "recentsep", "exit"}));
    QCOMPARE(recentItems(frame), QStringList({item(1, file("two.TLO")), item(2, file("one.TLO"))}));
    QCOMPARE(frame.menuItem("exit")->text(), QString("&Exit Program"));
}

void RecentFilesTest::choosingOneOpensItInANewWindow()
{
    frmMain frame;
    ScriptedInteraction scripted;
    QVERIFY(frame.loadAndShow());
    fileHistory::noteRecentFile(file("first.TLO"));
    fileHistory::noteRecentFile(file("second.TLO"));
    emit frame.menuBar()->findChild<QMenu *>("file")->aboutToShow();
    frame.menuItem("new")->trigger();
    Form1 *typed = frame.activeDocument();
    typed->T1->setText("kept");

    // The second file was noted last and is recent1, so recent2 is first.TLO.
    frame.menuItem("recent2")->trigger();
    QCOMPARE(frame.workspace()->subWindowList().size(), 2);
    Form1 *opened = frame.activeDocument();
    QVERIFY(opened != typed);
    QCOMPARE(opened->T1->Text().trimmed(), QString("first.TLO"));
    QCOMPARE(opened->filePath(), file("first.TLO"));
    QCOMPARE(typed->T1->Text(), QString("kept"));
    QCOMPARE(scripted.shown.size(), 0);
    // Opened again, it is the newest.
    QCOMPARE(recentItems(frame).first(), item(1, file("first.TLO")));
}

void RecentFilesTest::missingFileSaysSoAndLeavesTheList()
{
    frmMain frame;
    ScriptedInteraction scripted;
    QVERIFY(frame.loadAndShow());
    // The path is kept because asking file() for it after the removal would create the file again.
    const QString gone = file("gone.TLO");
    fileHistory::noteRecentFile(file("stays.TLO"));
    fileHistory::noteRecentFile(gone);
    emit frame.menuBar()->findChild<QMenu *>("file")->aboutToShow();
    // Removed only after the menu was filled, so the item is still there to be chosen.
    QVERIFY(QFile::remove(gone));

    frame.menuItem("recent1")->trigger();
    QCOMPARE(scripted.messages().size(), 1);
    QCOMPARE(scripted.messages().first().text,
             QDir::toNativeSeparators(gone) + " no longer exists. It is taken off the list of recent files.");
    QCOMPARE(frame.workspace()->subWindowList().size(), 0);
    QCOMPARE(recentItems(frame), QStringList({item(1, file("stays.TLO"))}));
    // The stored list must lose the entry as well as the menu, or it would be back at the next
    // start.
    QCOMPARE(fileHistory::recentFiles(), QStringList({file("stays.TLO")}));
}

QTEST_MAIN(RecentFilesTest)
#include "test_recent_files.moc"
