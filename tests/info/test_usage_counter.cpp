// The usage counter: its step in the frame's load sequence, the numeric
// reading of its text, the milestone thank-yous and the count window.
#include "CounterLocation.h"
#include "Form2.h"
#include "HelpPage.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "Twips.h"
#include "UsageCounter.h"
#include "frmMain.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>
#include <memory>

#include <unistd.h>

namespace {

// How a row prepares the counter file before the frame loads. The value travels through the data
// table as an int and is cast back in countsEachStart.
enum class Setup { Bytes, Missing, Folder, ReadOnly, WriteBreaksOff };

// The text a counter file holds as the program reads it; a null string
// when the file cannot be loaded.
QString counterText(const QString &path)
{
    // Loads through the same kind of box the program uses, so RTF markup is gone from the result.
    // Callers can tell a failed load from an empty count by isNull().
    RichTextBox box;
    return box.LoadFile(path) ? box.Text() : QString();
}

QStringList titles(const QList<ShownDialog> &messages)
{
    QStringList result;
    for (const ShownDialog &m : messages)
        result << m.title;
    return result;
}

// A frame whose counter step counts on a file in a folder of its own.
struct CounterRun
{
    // Member order matters. path is built from dir, so it must follow it, and since members are
    // destroyed in reverse order, the frame goes first, while the recorder and the folder still
    // exist.
    ScriptedInteraction scripted;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("021rtlv.olx"));
    std::unique_ptr<frmMain> frame = std::make_unique<frmMain>();

    CounterRun()
    {
        // A local copy lets the step below capture the path by value and not depend on this
        // object.
        const QString file = path;
        // Must be set before load(), because the step runs as part of loadAndShow(). It counts in
        // the frame's own Times box and opens the help page on a first run.
        frame->setCounterStep([file](frmMain &f) { countStart(*f.Times, file, [] { return showHelpPage(); }); });
    }
    bool load() { return frame->loadAndShow(); }
};

// The counter file from the source tree. Rows and tests that use it expect a first run: a welcome,
// the help page, and a stored count of 1.
const QByteArray neverRunFile() { return readFileBytes(sourceDir() + "/resources/021rtlv.olx"); }

} // namespace

// Most tests use CounterRun or an explicit counter step, so they work on files in temporary
// folders. Only programCountsBesideItself switches on the program's own counting.
class UsageCounterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void countsEachStart_data();
    void countsEachStart();
    void welcomeMessage();
    void firstRunWhosePageFails_data();
    void firstRunWhosePageFails();
    void numericReading_data();
    void numericReading();
    void milestoneTable_data();
    void milestoneTable();
    void milestoneShownOnceAndTimerStops();
    void otherCountsNeverThank();
    void countWindow();
    void programCountsBesideItself();

private:
    QTemporaryDir cache_;
};

void UsageCounterTest::initTestCase()
{
    // The help page goes to the user's cache folder: here, a private one.
    qputenv("XDG_CACHE_HOME", cache_.path().toLocal8Bit());
    // If this fails, Qt Test skips the remaining tests, which would otherwise report a missing
    // resource as a counting error.
    QVERIFY(!neverRunFile().isEmpty());
}

void UsageCounterTest::countsEachStart_data()
{
    QTest::addColumn<int>("setup");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("textAfter"); // null: not read afterwards
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("pages");

    const QStringList none;
    const QStringList welcome{"Welcome"};
    const QStringList error{"Error"};
    // The blank after \ansi ends the control word and is not text, so rtf("") has no text at all
    // and rtf("   ") has exactly three spaces.
    const auto rtf = [](const char *body) { return QByteArray("{\\rtf1\\ansi ") + body + "}"; };
    const int bytes = int(Setup::Bytes);

    QTest::newRow("the build's never-run file") << bytes << neverRunFile() << "1" << welcome << 1;
    QTest::newRow("empty") << bytes << rtf("") << "1" << welcome << 1;
    QTest::newRow("spaces only") << bytes << rtf("   ") << "1" << welcome << 1;
    QTest::newRow("1") << bytes << rtf("1") << "2" << none << 0;
    // The count reaches 25 here, a milestone, yet no message is expected: the thanks come from a
    // timer after loading, and this test looks as soon as loading is done.
    QTest::newRow("24") << bytes << rtf("24") << "25" << none << 0;
    QTest::newRow("24 and a line break") << bytes << rtf("24\\par ") << "25" << none << 0;
    QTest::newRow("spaces around") << bytes << rtf("  41  ") << "42" << none << 0;
    QTest::newRow("tab before") << bytes << QByteArray("{\\rtf1\\ansi\\tab 7}") << "8" << none << 0;
    QTest::newRow("99") << bytes << rtf("99") << "100" << none << 0;
    QTest::newRow("149") << bytes << rtf("149") << "150" << none << 0;
    QTest::newRow("199") << bytes << rtf("199") << "200" << none << 0;
    QTest::newRow("25") << bytes << rtf("25") << "26" << none << 0;
    QTest::newRow("200") << bytes << rtf("200") << "201" << none << 0;
    QTest::newRow("999999 stays in digits") << bytes << rtf("999999") << "1000000" << none << 0;
    // The text reads as 0, so the count becomes 1 as on a first run. The welcome depends on the
    // text being blank, not on the value, and so stays away.
    QTest::newRow("abc starts again without welcome") << bytes << rtf("abc") << "1" << none << 0;
    // A line break is text: such a file is no first run.
    QTest::newRow("a line break alone") << bytes << QByteArray("{\\rtf1\\ansi\\par\\par }") << "1" << none << 0;
    QTest::newRow("2.5 keeps its fraction") << bytes << rtf("2.5") << "3.5" << none << 0;
    QTest::newRow("not RTF: its plain text counts") << bytes << QByteArray("41\n") << "42" << none << 0;
    // 1e400 is larger than a double can hold. The start fails and the file must keep its old text.
    QTest::newRow("count beyond a number") << bytes << rtf("1e400") << "1e400" << error << 0;
    // A missing file is an error and not a first run; the test also checks that the failed start
    // has not created it.
    QTest::newRow("missing: never created") << int(Setup::Missing) << QByteArray() << QString() << error << 0;
    QTest::newRow("a folder in its place") << int(Setup::Folder) << QByteArray() << QString() << error << 0;
    QTest::newRow("read-only") << int(Setup::ReadOnly) << rtf("5") << "5" << error << 0;
    // What a broken-off save leaves of the file is the rich-text box's part.
    QTest::newRow("write breaks off") << int(Setup::WriteBreaksOff) << rtf("5") << QString() << error << 0;
}

void UsageCounterTest::countsEachStart()
{
    QFETCH(int, setup);
    QFETCH(QByteArray, file);
    QFETCH(QString, textAfter);
    QFETCH(QStringList, messages);
    QFETCH(int, pages);

    CounterRun run;
    switch (Setup(setup)) {
    case Setup::Missing: break;
    case Setup::Folder: QVERIFY(QDir().mkdir(run.path)); break;
    case Setup::ReadOnly:
        // Root may write to the file whatever its permission bits say, so the expected error would
        // not come.
        if (geteuid() == 0)
            QSKIP("permission bits do not stop the root user; the next row covers a failing write");
        // A read-only file needs its content first; the write permission is taken away after the
        // switch.
        Q_FALLTHROUGH();
    default:
        writeFileBytes(run.path, file);
        break;
    }
    if (Setup(setup) == Setup::ReadOnly)
        QVERIFY(QFile::setPermissions(run.path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    bool loaded = false;
    if (Setup(setup) == Setup::WriteBreaksOff) {
        // The limit object lives for this block only. The counter file was written before it, so
        // the limit meets the program's save and not the test's own preparation.
        FileSizeLimit limit(16);
        loaded = run.load();
    } else {
        loaded = run.load();
    }

    // The expected messages decide the rest: a row with "Error" must not load or show the frame
    // and must end the program once, with 1; any other row must load, show it, and not end the
    // program.
    const bool failed = messages == QStringList{"Error"};
    QCOMPARE(loaded, !failed);
    QCOMPARE(run.frame->isVisible(), !failed);
    QCOMPARE(run.scripted.endedWith, failed ? QList<int>{1} : QList<int>{});
    QCOMPARE(titles(run.scripted.messages()), messages);
    QCOMPARE(run.scripted.openedUrls.size(), pages);
    if (Setup(setup) == Setup::Missing)
        QVERIFY(!QFileInfo::exists(run.path));
    else if (Setup(setup) == Setup::Folder)
        QVERIFY(QFileInfo(run.path).isDir());
    else if (!textAfter.isNull())
        QCOMPARE(counterText(run.path), textAfter);
    if (!failed) {
        // The count is held for the run, and stored as RTF.
        QCOMPARE(run.frame->Times->Text(), textAfter);
        // Holds for the row that began as plain text too: "41\n" goes in, and RTF with the text 42
        // comes out.
        QVERIFY(readFileBytes(run.path).startsWith("{\\rtf"));
    }
}

void UsageCounterTest::welcomeMessage()
{
    CounterRun run;
    writeFileBytes(run.path, neverRunFile());
    QVERIFY(run.load());
    const QList<ShownDialog> messages = run.scripted.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).text, QString("You are using this program for first time. So please read the "
                                          "help file for better performance"));
    QCOMPARE(messages.at(0).title, QString("Welcome"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Information);
    QCOMPARE(messages.at(0).buttons, MsgButtons::OK);
}

void UsageCounterTest::firstRunWhosePageFails_data()
{
    QTest::addColumn<bool>("browserRefuses");
    QTest::newRow("the browser refuses the page") << true;
    QTest::newRow("the page cannot be written") << false;
}

void UsageCounterTest::firstRunWhosePageFails()
{
    QFETCH(bool, browserRefuses);
    QTemporaryDir blocked;
    const QString blocker = blocked.filePath("a-file");
    writeFileBytes(blocker, "not a folder");
    // The cache folder is set once for all tests in this class, so a row that changes it must put
    // the old value back. The guard below does so even when a check fails and returns early.
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    if (!browserRefuses) // the cache folder would have to be made inside a file
        qputenv("XDG_CACHE_HOME", blocker.toLocal8Bit());
    const auto restore = qScopeGuard([&] { qputenv("XDG_CACHE_HOME", cacheHome); });

    // Declared outside the block because the second start, after the first frame is gone, counts
    // on the same file.
    QString path;
    {
        CounterRun run;
        path = run.path;
        // Without this, the folder would vanish with run at the end of the block and the next
        // start would find no counter file.
        run.dir.setAutoRemove(false);
        run.scripted.openUrlResult = !browserRefuses;
        writeFileBytes(run.path, neverRunFile());
        QVERIFY(!run.load());
        // The order shows that the welcome comes first and the error follows when the page fails.
        QCOMPARE(titles(run.scripted.messages()), QStringList({"Welcome", "Error"}));
        QCOMPARE(run.scripted.endedWith, QList<int>({1}));
        // Storing before opening is what makes the next start ordinary: the file holds 1, so the
        // user is not welcomed again.
        QVERIFY(!run.frame->isVisible());
        // The count was stored before the page was asked for.
        QCOMPARE(counterText(path), QString("1"));
    }
    const auto cleanUp = qScopeGuard([&] { QDir(QFileInfo(path).path()).removeRecursively(); });

    // The next start is an ordinary one.
    ScriptedInteraction scripted;
    // In the second row the cache folder is still blocked at this point. The start succeeds all
    // the same, because a count of 1 is no first run and the page is not asked for.
    frmMain frame;
    frame.setCounterStep([path](frmMain &f) { countStart(*f.Times, path, [] { return showHelpPage(); }); });
    QVERIFY(frame.loadAndShow());
    QCOMPARE(scripted.shown.size(), 0);
    QCOMPARE(scripted.openedUrls.size(), 0);
    QCOMPARE(counterText(path), QString("2"));
}

// The rows fix the reading rules: blanks, tabs and line feeds are dropped, then the longest
// leading number counts, and text without one is 0. So " 1 2\t3\n" gives 123, while "12ab3" stops
// at the letter and gives 12.
void UsageCounterTest::numericReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("next"); // the text of value + 1

    QTest::newRow("empty") << "" << 0.0 << "1";
    QTest::newRow("digits") << "24" << 24.0 << "25";
    QTest::newRow("blanks inside are ignored") << " 1 2\t3\n" << 123.0 << "124";
    // A carriage return is not among the ignored blanks: it ends the number, so the 7 on the next
    // line is lost and the result is 24, not 247.
    QTest::newRow("stops at a carriage return") << "24\r\n7" << 24.0 << "25";
    QTest::newRow("stops at a letter") << "12ab3" << 12.0 << "13";
    QTest::newRow("not a number") << "abc" << 0.0 << "1";
    QTest::newRow("fraction") << "2.5" << 2.5 << "3.5";
    QTest::newRow("fraction without digits before") << ".5" << 0.5 << "1.5";
    QTest::newRow("point alone") << "." << 0.0 << "1";
    QTest::newRow("sign") << "-3" << -3.0 << "-2";
    QTest::newRow("plus") << "+3" << 3.0 << "4";
    QTest::newRow("sign alone") << "-" << 0.0 << "1";
    QTest::newRow("exponent") << "1e3" << 1000.0 << "1001";
    QTest::newRow("signed exponent") << "25E-1" << 2.5 << "3.5";
    // An "e" with no digits after it is not part of the number, so the 7 before it still counts.
    QTest::newRow("exponent without digits") << "7e" << 7.0 << "8";
    QTest::newRow("leading zeros") << "007" << 7.0 << "8";
    QTest::newRow("no grouping") << "1,000" << 1.0 << "2";
    QTest::newRow("Arabic-Indic digits are letters") << QString::fromUtf8("\u0661\u0662") << 0.0 << "1";
    // The next count is written with all sixteen digits and not in exponent form.
    QTest::newRow("large count") << "1e15" << 1e15 << "1000000000000001";
    QTest::newRow("shortest fraction") << "0.1" << 0.1 << "1.1";
}

void UsageCounterTest::numericReading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, next);
    // QCOMPARE accepts doubles that differ by a tiny relative amount; the text comparison below is
    // the exact one.
    QCOMPARE(countValue(text), value);
    QCOMPARE(countText(countValue(text) + 1), next);
}

// Milestones are matched as text after trimming spaces, not as numbers: "025" and "25\n" both read
// as 25 in countValue(), yet neither is a milestone.
void UsageCounterTest::milestoneTable_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("title"); // empty: no milestone

    QTest::newRow("25") << "25" << "Going On...";
    QTest::newRow("50") << "50" << "Going On...";
    QTest::newRow("100") << "100" << "Wow Century...";
    QTest::newRow("150") << "150" << "Going On...";
    QTest::newRow("200") << "200" << "Double Century !...";
    QTest::newRow("spaces trimmed") << " 25  " << "Going On...";
    QTest::newRow("line break not trimmed") << "25\n" << "";
    QTest::newRow("leading zero") << "025" << "";
    QTest::newRow("26") << "26" << "";
    QTest::newRow("2.5") << "2.5" << "";
    QTest::newRow("201") << "201" << "";
    QTest::newRow("empty") << "" << "";
}

void UsageCounterTest::milestoneTable()
{
    QFETCH(QString, count);
    QFETCH(QString, title);
    const Milestone *milestone = milestoneFor(count);
    if (title.isEmpty()) {
        // A count without a milestone gives a null pointer, so callers must test the result before
        // using it.
        QVERIFY(!milestone);
        return;
    }
    QVERIFY(milestone);
    QCOMPARE(QString(milestone->title), title);
    QCOMPARE(QString(milestone->message),
             QString("You have used this program for %1 times. Thanks for your cooperation. Please mail to "
                     "us for future free updates.")
                 .arg(count.trimmed()));
}

void UsageCounterTest::milestoneShownOnceAndTimerStops()
{
    CounterRun run;
    // The start raises this to 25, the first milestone in the table.
    writeFileBytes(run.path, "{\\rtf1\\ansi 24}");
    QVERIFY(run.load());
    QCOMPARE(run.scripted.shown.size(), 0); // not before the first tick
    // Waits with the event loop running, so that Timer3 can tick, and goes on as soon as the
    // message is there; the long limit matters only on failure.
    QTRY_COMPARE_WITH_TIMEOUT(run.scripted.messages().size(), 1, 30000);
    const ShownDialog thanks = run.scripted.messages().at(0);
    QCOMPARE(thanks.title, QString("Going On..."));
    QVERIFY(thanks.text.startsWith("You have used this program for 25 times."));
    QCOMPARE(thanks.icon, MsgIcon::Information);
    QCOMPARE(thanks.buttons, MsgButtons::OK);
    // With the timer stopped, the thanks cannot appear a second time in this run.
    QVERIFY(!run.frame->Timer3->isActive());
    QCOMPARE(run.scripted.messages().size(), 1);
}

void UsageCounterTest::otherCountsNeverThank()
{
    CounterRun run;
    // The start raises this to 26, one past a milestone. The number held in the frame decides, not
    // the one the file had before.
    writeFileBytes(run.path, "{\\rtf1\\ansi 25}");
    int ticks = 0;
    // Connected before loading so that the first tick is counted as well.
    connect(run.frame->Timer3, &QTimer::timeout, this, [&] { ++ticks; });
    QVERIFY(run.load());
    // One tick could pass before anything is shown; after the second, the frame has had a full
    // interval to react.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 2, 30000);
    QCOMPARE(run.scripted.shown.size(), 0);
    QVERIFY(run.frame->Timer3->isActive());
}

void UsageCounterTest::countWindow()
{
    CounterRun run;
    writeFileBytes(run.path, "{\\rtf1\\ansi 24}");
    QVERIFY(run.load());
    frmMain &frame = *run.frame;
    QCOMPARE(frame.menuItem("Mala")->shortcut(), QKeySequence(Qt::Key_F4));
    frame.menuItem("Mala")->trigger();
    // A QPointer becomes null when its object is deleted, which is how the test later sees that
    // closing really unloads the window. The form is found as a child of the frame.
    QPointer<Form2> form = frame.findChild<Form2 *>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString("You Have Used This Program 25 Times"));
    QVERIFY(form->isVisible());
    QVERIFY(form->isWindow());
    // The form is a window of its own and takes no place among the frame's document windows.
    QCOMPARE(frame.workspace()->subWindowList().size(), 0);
    // Modal: the whole program waits for it.
    QCOMPARE(form->windowModality(), Qt::ApplicationModal);
    QCOMPARE(QApplication::activeModalWidget(), form.data());

    // Its look.
    QCOMPARE(form->size(), twipsSize(5550, 2550));
    // Equal minimum and maximum sizes mean the user cannot resize it.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::black));
    QPlainTextEdit *text = form->Text1;
    QCOMPARE(text->geometry(), twipsRect(120, 120, 5175, 2535));
    QVERIFY(!text->isEnabled());
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->frameShape(), QFrame::NoFrame);
    QCOMPARE(text->font().family(), QString("Ombrita"));
    QCOMPARE(text->font().pointSizeF(), 15.75);
    QVERIFY(text->font().bold());
    // The box is disabled, so Qt paints it with the Disabled colours; setting just the active ones
    // would not show.
    QCOMPARE(text->palette().color(QPalette::Disabled, QPalette::Text), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(text->palette().color(QPalette::Disabled, QPalette::Base), QColor(Qt::black));
    QCOMPARE(text->document()->blockCount(), 2);
    for (QChar c : text->toPlainText())
        QVERIFY2(c.unicode() < 256, "a glyph code is one byte");

    // Closing unloads it; the next opening builds its caption afresh, untrimmed.
    form->close();
    // Deletion may wait for the event loop, so the test lets events run until the pointer is null.
    QTRY_VERIFY(!form);
    QVERIFY(!QApplication::activeModalWidget());
    // Spaces around the count are kept in the caption. With one space already on each side, the
    // expected title has two before and two after 25.
    frame.Times->setText(" 25 ");
    frame.menuItem("Mala")->trigger();
    form = frame.findChild<Form2 *>();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QString("You Have Used This Program  25  Times"));
    form->close();
    QTRY_VERIFY(!form);
}

void UsageCounterTest::programCountsBesideItself()
{
    // What the program's start-up turns on: frames count on the file beside
    // the executable. Only this test uses that file; the others never turn
    // the counter on.
    const QString path = usageCounterFilePath();
    QCOMPARE(QFileInfo(path).dir(), QDir(QCoreApplication::applicationDirPath()));
    // A leftover file would let the first start below succeed, although it has to fail for want of
    // one.
    QFile::remove(path); // left by an earlier run that was killed
    setUsageCounterEnabled(true);
    // The switch outlasts this test, so the guard turns it off and removes the file even when a
    // check fails and returns early.
    const auto cleanUp = qScopeGuard([&] {
        setUsageCounterEnabled(false);
        QFile::remove(path);
    });

    {
        ScriptedInteraction scripted;
        // No counter step is set here: with counting switched on, the frame uses its own, on the
        // file beside the executable.
        frmMain frame;
        QVERIFY(!frame.loadAndShow()); // no file beside the program
        QCOMPARE(titles(scripted.messages()), QStringList{"Error"});
        QVERIFY(!QFileInfo::exists(path));
    }
    // With a file in place the same start succeeds, and 41 becomes 42 without any message.
    writeFileBytes(path, "{\\rtf1\\ansi 41}");
    {
        ScriptedInteraction scripted;
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        QCOMPARE(scripted.shown.size(), 0);
        QCOMPARE(counterText(path), QString("42"));
    }
}

QTEST_MAIN(UsageCounterTest)
#include "test_usage_counter.moc"
