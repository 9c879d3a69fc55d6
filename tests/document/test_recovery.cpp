// Recovery copies: reading a document in slices while it is edited, the copy
// file, when copies are written and removed, and what the next start offers.
#include "BackgroundOpen.h"
#include "DocumentSnapshot.h"
#include "ReadGate.h"
#include "Form1.h"
#include "RecoveryCopies.h"
#include "RecoveryOffer.h"
#include "RecoveryScheduler.h"
#include "RecoveryStore.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "Rtf.h"

#include <QDir>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Edit = std::function<void(QTextDocument &)>;

// Three paragraphs: plain, a bold red run, then an empty centred one.
void fillFormatted(QTextDocument &document)
{
    // Lays out four blocks whose positions the edits in the tests count on: "first line" fills 0
    // to 9 with its break at 10, "plain bold red" 11 to 24 with its break at 25, the empty centred
    // block has only its break at 26, and the last one starts at 27. With the final separator at
    // 33, characterCount() is 34.
    document.clear();
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("first line"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(Qt::red);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("plain "));
    cursor.insertText(QStringLiteral("bold red"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // This block stays empty on purpose: it is one character long, its separator alone, so a
    // reader that goes by paragraph text could easily drop it together with its alignment.
    cursor.insertBlock(centred);
    // Without a format argument insertBlock() takes over the current block's format, so the last
    // paragraph is centred as well.
    cursor.insertBlock();
    // A letter outside ASCII makes the writer go through its escaping as well.
    cursor.insertText(QString(QChar(0xE9)) + QStringLiteral(" last"));
}

// Tests compare documents by the RTF written for them, so one comparison covers text, character
// formats and paragraph formats together.
QByteArray rtfOf(QTextDocument &document) { return rtf::writeRtf(document); }

// Goes the whole way a copy goes: the snapshot is built up into a new document, which is then
// written by the same writer as rtfOf(). Equal bytes mean that nothing the writer can express was
// lost in the snapshot.
QByteArray rebuiltRtf(const DocumentSnapshot &snapshot)
{
    QTextDocument rebuilt;
    rebuildDocument(snapshot, rebuilt);
    return rtf::writeRtf(rebuilt);
}

// Scripted answers, short timings and a private folder for every test.
struct RecoveryBench
{
    // Removed with its contents when the bench is destroyed. Declare the bench before any frame in
    // a test: locals are destroyed in reverse order, so the frame goes while its folder and the
    // settings are still there.
    QTemporaryDir dir;
    ScriptedInteraction scripted;
    RecoverySettings settings;

    // By default the pause brings the copy: 20 ms without a change passes long before the interval
    // of 60 seconds. Tests that are about the interval pass a day as the pause.
    explicit RecoveryBench(int intervalMs = 60000, int pauseMs = 20)
    {
        settings.folder = dir.filePath(QStringLiteral("recovery"));
        settings.intervalMs = intervalMs;
        settings.pauseMs = pauseMs;
        // The settings and the switch are global to the program, so both have to be set before a
        // frame is made, and the destructor has to put them back for the next test.
        setRecoverySettings(settings);
        setRecoveryCopiesEnabled(true);
    }
    ~RecoveryBench()
    {
        setRecoveryCopiesEnabled(false);
        // An empty optional takes the test's settings away again.
        setRecoverySettings(std::nullopt);
    }
    QString folder() const { return settings.folder; }
    // Names come back sorted, and an empty list stands for a folder that does not exist too. The
    // default pattern matches only names that end in ".recovery", so "x.recovery.damaged" or a
    // half-written "x.recovery.aB3dE9" has to be asked for by its own pattern.
    QStringList files(const QString &pattern = QStringLiteral("*.recovery")) const
    {
        return QDir(folder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    void writeFixture(const QString &name, const QByteArray &bytes) const
    {
        // Fixtures are laid down before a frame starts, when the recovery folder may not have been
        // made yet.
        QDir().mkpath(folder());
        writeFileBytes(QDir(folder()).filePath(name), bytes);
    }
};

// The scheduler is found as a child object of the frame. The result is null when copies were
// switched off as the frame was made, so a test that expects copies has to leave the bench's
// setting on.
RecoveryScheduler *schedulerOf(frmMain &frame) { return frame.findChild<RecoveryScheduler *>(); }

// The text goes in as key presses, so the document is changed just as by a user and the scheduler
// gets to know of it. With no text given the new document stays unchanged, which is how the tests
// get a window that has nothing to keep.
Form1 *newDocument(frmMain &frame, const QString &typed = QString())
{
    frame.runCommand(Command::NewDocument);
    Form1 *form = frame.activeDocument();
    if (!typed.isEmpty())
        QTest::keyClicks(form->T1, typed);
    return form;
}

// subWindowList() gives the windows in the order they were created unless told otherwise, and
// tests rely on that when they compare the restored documents by index.
QList<Form1 *> documents(frmMain &frame)
{
    QList<Form1 *> forms;
    for (QMdiSubWindow *child : frame.workspace()->subWindowList())
        if (auto *form = qobject_cast<Form1 *>(child->widget()))
            forms << form;
    return forms;
}

// Gives nullopt when the bytes are no whole copy, and empty data counts as such. Callers that
// dereference the result directly must have waited until the copy was written.
std::optional<RecoveryCopy> readCopy(const QString &file) { return decodeRecoveryCopy(readFileBytes(file)); }

// Loads the RTF into a fresh text box and reads it back with Text(), the same call the tests use
// on the live document. Both sides thus pass through the same conversion of paragraph breaks and
// can be compared as strings.
QString textOf(const RecoveryCopy &copy)
{
    RichTextBox box;
    QTextCursor cursor(box.document());
    rtf::insertRtf(cursor, copy.rtf, box.baseCharFormat());
    return box.Text();
}

// Gives a file a modification time `seconds` ago.
bool makeOlder(const QString &path, qint64 seconds)
{
    // ReadWrite does not truncate, so the contents survive; setFileTime() needs the file to be
    // open.
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime);
}

void closeDocument(Form1 *form)
{
    // The form is the widget inside an MDI child, and it is the child window that has to be
    // closed, as its own close button would do. The walk starts at the form itself and stops at
    // the first QMdiSubWindow above it.
    for (QWidget *w = form; w; w = w->parentWidget())
        if (auto *child = qobject_cast<QMdiSubWindow *>(w)) {
            child->close();
            return;
        }
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot of the same name, which then runs once for each row, so the two
// names must be changed together.
class RecoveryTest : public QObject
{
    Q_OBJECT
private slots:
    void snapshotFollowsEditsBetweenSlices_data();
    void snapshotFollowsEditsBetweenSlices();
    void snapshotKeepsPicturesAndHiddenText();
    void copyFileRoundTrip();
    void damagedCopyFiles_data();
    void damagedCopyFiles();
    void autosaveSecondsFromEnvironment_data();
    void autosaveSecondsFromEnvironment();
    void switchedOffWritesNothing();
    void typingWritesCopyOnceUntilTheNextChange();
    void writtenWithinAnIntervalWhenTheUserNeverPauses();
    void steadyEditsAtTheStartDoNotHoldTheCopyBack();
    void copyRemoved_data();
    void copyRemoved();
    void cancelledCloseKeepsCopy_data();
    void cancelledCloseKeepsCopy();
    void copyOfAFileOpenedAtStartKeepsItsPath_data();
    void copyOfAFileOpenedAtStartKeepsItsPath();
    void exitKeepsCopiesOfUnsavedWindowsOnly();
    void exitWithNothingUnsavedLeavesNothing();
    void messageTellsExitFromCrash_data();
    void messageTellsExitFromCrash();
    void lockGoesAtEveryNormalEnd_data();
    void lockGoesAtEveryNormalEnd();
    void nextStartRestoresOnYes();
    void largeCopyRestoredInTheBackground_data();
    void largeCopyRestoredInTheBackground();
    void nextStartDeletesOnNo();
    void damagedCopyIsKeptAndReported();
    void copiesOfARunningProgramAreNotOffered();
    void earlierRunWithThisProcessNumberIsOffered();
    void lockOfAnotherMachineIsNeverTakenOver_data();
    void lockOfAnotherMachineIsNeverTakenOver();
    void unreadableLockIsStaleAfterAWhile_data();
    void unreadableLockIsStaleAfterAWhile();
};

void RecoveryTest::snapshotFollowsEditsBetweenSlices_data()
{
    // Number of paragraphs read before the edit, as each step reads one. It decides on which side
    // of the reader's place the edit falls.
    QTest::addColumn<int>("stepsBefore");
    QTest::addColumn<Edit>("edit");
    // The lambda copies position and text, since the edit runs long after this function has
    // returned.
    const auto insertAt = [](int position, const QString &text) {
        return Edit([=](QTextDocument &d) { QTextCursor c(&d); c.setPosition(position); c.insertText(text); });
    };
    QTest::newRow("no edit") << 1 << Edit([](QTextDocument &) {});
    // Two paragraphs have been read, positions 0 to 25, and position 3 lies in the first of them:
    // the reader has to notice that what it holds is out of date.
    QTest::newRow("typing in a paragraph already read") << 2 << insertAt(3, QStringLiteral("XY"));
    // One paragraph has been read, positions 0 to 10, and 15 lies in "plain " of the second: the
    // text still to come has moved, but nothing already read is wrong.
    QTest::newRow("typing in a paragraph not yet read") << 1 << insertAt(15, QStringLiteral("XY"));
    // Nine is more than the four paragraphs there are, so the loop in the test stops at done and
    // the edit comes between the end of the reading and take().
    QTest::newRow("typing after everything was read") << 9 << insertAt(2, QStringLiteral("XY"));
    QTest::newRow("paragraph break in a read paragraph") << 2 << Edit([](QTextDocument &d) {
        QTextCursor c(&d);
        // Splits "first line" into "firs" and "t line", so every later paragraph gets a higher
        // number although its text is the same.
        c.setPosition(4);
        c.insertBlock();
    });
    QTest::newRow("two read paragraphs joined") << 2 << Edit([](QTextDocument &d) {
        QTextCursor c(&d);
        // A block's length counts its separator: "first line" has length 11, so position 10 is the
        // separator itself, and deleting it joins the first two paragraphs.
        c.setPosition(d.begin().length() - 1);
        c.deleteChar();
    });
    // The text keeps its length here, so a reader that watched only the number of characters added
    // and removed would miss this change.
    QTest::newRow("format of everything changed") << 2 << Edit([](QTextDocument &d) {
        QTextCursor c(&d);
        c.select(QTextCursor::Document);
        QTextCharFormat italic;
        italic.setFontItalic(true);
        c.mergeCharFormat(italic);
    });
    QTest::newRow("alignment of the first paragraph") << 3 << Edit([](QTextDocument &d) {
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        // A cursor made from a document stands at position 0, so this reaches the first paragraph
        // alone.
        QTextCursor(&d).setBlockFormat(right);
    });
    QTest::newRow("everything deleted") << 2 << Edit([](QTextDocument &d) {
        QTextCursor c(&d);
        c.select(QTextCursor::Document);
        // One empty paragraph remains, so characterCount() drops to 1 while the reader has already
        // gone through two paragraphs.
        c.removeSelectedText();
    });
    // Unlike the row above, the contents are thrown away through the document itself and not by a
    // cursor edit.
    QTest::newRow("document cleared") << 2 << Edit([](QTextDocument &d) { d.clear(); });
}

void RecoveryTest::snapshotFollowsEditsBetweenSlices()
{
    QFETCH(int, stepsBefore);
    QFETCH(Edit, edit);
    QTextDocument document;
    fillFormatted(document);
    SnapshotReader reader(&document);
    // The smallest budget reads one paragraph per step.
    bool done = false;
    // Stops early when the reader is done, so a row may ask for more steps than there are
    // paragraphs.
    for (int i = 0; i < stepsBefore && !done; ++i)
        done = reader.step(0);
    edit(document);
    // Steps on after the edit until the reader says it is done. In the row that edited after the
    // end, the first call here has to find out that the earlier "done" no longer holds.
    while (!reader.step(0)) {
    }
    const std::unique_ptr<DocumentSnapshot> snapshot = reader.take();
    // The copy must match the document as it is now, after the edit, and not as it was when
    // reading began.
    QCOMPARE(rebuiltRtf(*snapshot), rtfOf(document));
    // characterCount() includes the separator that ends the last paragraph, so the snapshot's text
    // has to hold one for each paragraph, the last included: 34 characters for the row with no
    // edit.
    QCOMPARE(snapshot->text.size(), document.characterCount());
}

// What a document holds beyond text and formats (a picture's data is a
// resource of its document; its page, headers and footers belong to the
// document too) must
// reach the copy too.
void RecoveryTest::snapshotKeepsPicturesAndHiddenText()
{
    QByteArray rtf = rtfWithPictureAndHiddenText();
    // Puts the page set-up and the header in front of the body text. RTF measures in twips, 1440
    // to the inch: a page of 8.5 by 11 inches with a left margin of 2 inches.
    rtf.insert(rtf.indexOf("\\f0 before"), "\\paperw12240\\paperh15840\\margl2880 "
                                             "{\\header \\pard The letter head\\par}");
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, rtf, QTextCharFormat());
    // The comparison is with what the writer makes of the loaded document, not with the RTF put
    // together above, because the writer has its own order and spelling.
    const QByteArray original = rtfOf(document);
    // These checks guard the last one: had the loading lost the picture or the hidden text
    // already, two equally poor documents would still compare equal.
    QVERIFY(original.contains("\\pngblip"));
    QVERIFY(original.contains("hidden words"));
    QVERIFY(original.contains("\\margl2880")); // and the page it prints on
    QVERIFY(original.contains("The letter head")); // with its header
    QCOMPARE(rebuiltRtf(*takeSnapshot(document)), original);
}

void RecoveryTest::copyFileRoundTrip()
{
    // The values hold what a file with a header in lines could trip over: a line break, a percent
    // sign and an accented letter in the caption, blanks in the path, and a line break within the
    // RTF.
    const RecoveryCopy copy{QStringLiteral("Tulivo Document 3\nsecond 100% \u00e9"),
                            QStringLiteral("/home/user/my files/letter.TLO"), QByteArrayLiteral("{\\rtf1 hello\n}")};
    const std::optional<RecoveryCopy> back = decodeRecoveryCopy(encodeRecoveryCopy(copy));
    QVERIFY(back);
    QCOMPARE(back->caption, copy.caption);
    QCOMPARE(back->path, copy.path);
    QCOMPARE(back->rtf, copy.rtf);
}

void RecoveryTest::damagedCopyFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    // The RTF here is 12 bytes long, from the opening to the closing brace, which is the number
    // the "bad length" row looks for.
    const QByteArray whole = encodeRecoveryCopy({QStringLiteral("c"), QString(), QByteArrayLiteral("{\\rtf1 text}")});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("other file") << QByteArrayLiteral("{\\rtf1 just rtf}");
    // Such a file is what a write that was broken off leaves: a proper start, but the last three
    // bytes are gone.
    QTest::newRow("cut short") << whole.chopped(3);
    // A copy must end where its stated length ends, so even a single byte more makes it damaged.
    QTest::newRow("bytes after the end") << whole + "x";
    // Cuts just before the line that gives the length of the RTF, so the caption and path are
    // there but no contents.
    QTest::newRow("header only") << whole.left(whole.indexOf("rtf "));
    // The frame of the copy is sound here; it is refused for contents that do not look like RTF.
    QTest::newRow("not rtf inside")
        << encodeRecoveryCopy({QStringLiteral("c"), QString(), QByteArrayLiteral("plain bytes")});
    // The replacement has to follow the length of the sample: with another text above, "rtf 12"
    // would not be found, the copy would stay whole and this row would fail.
    QTest::newRow("bad length") << QByteArray(whole).replace("rtf 12", "rtf -1");
}

void RecoveryTest::damagedCopyFiles()
{
    QFETCH(QByteArray, data);
    QVERIFY(!decodeRecoveryCopy(data));
}

void RecoveryTest::autosaveSecondsFromEnvironment_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("seconds");
    // A value that is not a whole number from 1 to 86400 gives the default of 60 seconds; it is
    // not clamped to the nearest limit, as the row with 86401 shows.
    QTest::newRow("unset") << QByteArray() << 60;
    QTest::newRow("five") << QByteArray("5") << 5;
    // Blanks around the number are ignored, so this counts as 30.
    QTest::newRow("blanks around") << QByteArray(" 30 ") << 30;
    QTest::newRow("zero") << QByteArray("0") << 60;
    QTest::newRow("negative") << QByteArray("-4") << 60;
    QTest::newRow("not a number") << QByteArray("soon") << 60;
    QTest::newRow("fraction") << QByteArray("1.5") << 60;
    // 24 * 3600 = 86400, the largest value still accepted.
    QTest::newRow("a day") << QByteArray("86400") << 86400;
    QTest::newRow("over a day") << QByteArray("86401") << 60;
}

void RecoveryTest::autosaveSecondsFromEnvironment()
{
    QFETCH(QByteArray, value);
    QFETCH(int, seconds);
    QCOMPARE(autosaveSeconds(value), seconds);
}

void RecoveryTest::switchedOffWritesNothing()
{
    RecoveryBench bench;
    // The bench has just switched copies on. This must come before the frame is made, because that
    // is when the scheduler is created or left out.
    setRecoveryCopiesEnabled(false);
    frmMain frame;
    QVERIFY(!schedulerOf(frame));
    newDocument(frame, QStringLiteral("abc"));
    // Five times the bench's pause of 20 ms, so a copy would have been due by now.
    QTest::qWait(100);
    // Not even the folder may be made when copies are off.
    QVERIFY(!QDir(bench.folder()).exists());
}

void RecoveryTest::typingWritesCopyOnceUntilTheNextChange()
{
    RecoveryBench bench;
    frmMain frame;
    RecoveryScheduler *scheduler = schedulerOf(frame);
    QVERIFY(scheduler);
    // The mask covers the read, write and execute bits of group and others; none may be set,
    // because copies hold the text of the user's documents. The folder is there as soon as the
    // frame is, before anything is typed.
    QCOMPARE(QFile::permissions(bench.folder()) & 0x0077, QFile::Permissions());
    Form1 *form = newDocument(frame, QStringLiteral("kaTal"));
    // The name of the copy file is fixed for a window before its first copy is written, and later
    // copies replace the same file.
    const QString file = scheduler->copyFileOf(form);
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 1, 20000);
    std::optional<RecoveryCopy> copy = readCopy(file);
    QVERIFY(copy);
    QCOMPARE(copy->caption, QStringLiteral("Tulivo Document 1"));
    // A document that was never saved has no path, and the copy says so with an empty one.
    QCOMPARE(copy->path, QString());
    QCOMPARE(textOf(*copy), form->T1->Text());

    // Unchanged: checks go on, nothing is written.
    const int checks = scheduler->checksDone();
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->checksDone() >= checks + 5, 20000);
    QCOMPARE(scheduler->writesDone(), 1);

    QTest::keyClicks(form->T1, QStringLiteral("m"));
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 2, 20000);
    // Read anew, because the second copy has replaced the first in the same file.
    copy = readCopy(file);
    QVERIFY(copy);
    QCOMPARE(textOf(*copy), form->T1->Text());
}

void RecoveryTest::writtenWithinAnIntervalWhenTheUserNeverPauses()
{
    // A pause that never comes: the interval alone brings the copy.
    RecoveryBench bench(300, 24 * 3600 * 1000);
    frmMain frame;
    RecoveryScheduler *scheduler = schedulerOf(frame);
    Form1 *form = newDocument(frame, QStringLiteral("abc"));
    // The wait ends with the first write, and nothing is typed after "abc", so the copy and the
    // window must hold the same text.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 1, 20000);
    QCOMPARE(textOf(*readCopy(scheduler->copyFileOf(form))), form->T1->Text());
}

// Edits before the reader's place send it back; typing at the start of a
// large document must still not keep its copy from being written once the
// interval is over. The scheduler's clock is the test's, and an edit at the
// start comes between any two slices.
void RecoveryTest::steadyEditsAtTheStartDoNotHoldTheCopyBack()
{
    // The interval of 1000 ms is measured on the clock set below, so it passes when the test says
    // so and not while a slow machine is still filling the document.
    RecoveryBench bench(1000, 24 * 3600 * 1000);
    frmMain frame;
    RecoveryScheduler *scheduler = schedulerOf(frame);
    qint64 now = 0;
    // The lambda holds a reference, so assigning to now later moves the scheduler's time.
    scheduler->setClock([&now] { return now; });
    Form1 *form = newDocument(frame);
    QString text;
    // About 2.2 million characters in 30,000 paragraphs, so that many slices are needed and the
    // typing below surely falls between them.
    for (int i = 0; i < 30000; ++i)
        text += QStringLiteral("paragraph %1 of a long letter, long enough to take many slices to read\n").arg(i);
    form->T1->setText(text); // changed at 0
    // Real time passes here but the scheduler's clock stays at 0, so no copy may come however long
    // this takes.
    QTest::qWait(50);
    QCOMPARE(scheduler->writesDone(), 0); // neither a pause nor the interval yet

    now = 1000; // the interval is over
    QTimer typist;
    // A timer with interval 0 fires each time the event loop comes round, which puts an edit
    // between slices that are driven by the same loop.
    typist.setInterval(0);
    connect(&typist, &QTimer::timeout, form, [form] {
        // A new cursor stands at position 0, so each "x" lands before everything the reader has
        // already read.
        QTextCursor cursor(form->T1->document());
        cursor.insertText(QStringLiteral("x"));
    });
    typist.start();
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 1, 20000);
    typist.stop();
    // Waits for the store to finish writing, so that the file read next is complete.
    scheduler->store().waitForWrites();
    // The whole document as it was at some moment of the typing.
    const QRegularExpression typed(QStringLiteral("^x+"));
    const QString copied = textOf(*readCopy(scheduler->copyFileOf(form)));
    // Shows that the copy was read while the typing went on; one taken before the first edit would
    // begin with "paragraph".
    QVERIFY(copied.startsWith(QStringLiteral("x")));
    // remove() changes the string it is called on, hence the temporary made from copied, which is
    // const.
    QCOMPARE(QString(copied).remove(typed), form->T1->Text().remove(typed));
}

void RecoveryTest::copyRemoved_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << "save";
    QTest::newRow("another file opened") << "open";
    QTest::newRow("closed, not saved") << "close No";
    QTest::newRow("closed, saved") << "close Yes";
    QTest::newRow("frame closed") << "frame close";
}

void RecoveryTest::copyRemoved()
{
    QFETCH(QString, how);
    RecoveryBench bench;
    // On the heap, because in the "frame close" row the frame deletes itself.
    auto *frame = new frmMain;
    RecoveryScheduler *scheduler = schedulerOf(*frame);
    Form1 *form = newDocument(*frame, QStringLiteral("abc"));
    // Asked for now, because in some rows the form or the scheduler is gone by the time the file
    // is checked.
    const QString file = scheduler->copyFileOf(form);
    // There has to be a copy first, or its absence at the end would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);

    const QString saved = bench.dir.filePath(QStringLiteral("saved.TLO"));
    if (how == "save") {
        bench.scripted.fileAnswers << saved;
        frame->runCommand(Command::SaveDocument);
    } else if (how == "open") {
        writeFileBytes(saved, "{\\rtf1 other}");
        // The file opens in the same window, in place of "abc", so the window's copy has nothing
        // left to protect.
        bench.scripted.fileAnswers << saved;
        frame->runCommand(Command::OpenDocument);
    } else if (how.startsWith("close")) {
        bench.scripted.messageAnswers << (how == "close No" ? MsgAnswer::No : MsgAnswer::Yes);
        // The document has no path yet, so after Yes to the save prompt the file dialog comes up
        // as well and needs its own answer.
        if (how == "close Yes")
            bench.scripted.fileAnswers << saved;
        closeDocument(form);
        QVERIFY(documents(*frame).isEmpty());
    } else {
        bench.scripted.messageAnswers << MsgAnswer::No;
        frame->close(); // deletes itself
        // Keeps the delete at the end from freeing the frame a second time; deleting a null
        // pointer does nothing.
        frame = nullptr;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), 20000);
    // Each prompt must have had an answer waiting; one that came unexpected would be counted here.
    QCOMPARE(bench.scripted.unscripted, 0);
    if (how == "save" || how == "open") {
        // Unchanged since: nothing comes back; a change writes anew.
        QTest::keyClicks(form->T1, QStringLiteral("x"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
        // The new copy carries the path of the file just saved or opened, where the first copy of
        // "abc" had none.
        QCOMPARE(readCopy(file)->path, saved);
    }
    delete frame;
}

void RecoveryTest::copyOfAFileOpenedAtStartKeepsItsPath_data()
{
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("command line") << false;
    QTest::newRow("handed over by a later start") << true;
}

void RecoveryTest::copyOfAFileOpenedAtStartKeepsItsPath()
{
    // Such a file is read before its window is in the workspace.
    QFETCH(bool, handedOver);
    RecoveryBench bench;
    const QString path = bench.dir.filePath(QStringLiteral("letter.TLO"));
    writeFileBytes(path, "{\\rtf1 letter}");
    frmMain frame;
    // Files from the command line have to be set before loadAndShow(), which opens them;
    // handed-over files come to a frame that is already running.
    if (!handedOver)
        frame.setStartupFiles({path});
    QVERIFY(frame.loadAndShow());
    if (handedOver)
        frame.openHandedOverFiles({path});
    QCOMPARE(documents(frame).size(), 1);
    Form1 *form = documents(frame).first();
    // An opened file counts as unchanged and gets no copy, so a key press is needed to bring one.
    QTest::keyClicks(form->T1, QStringLiteral("x"));
    RecoveryScheduler *scheduler = schedulerOf(frame);
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 1, 20000);
    const std::optional<RecoveryCopy> copy = readCopy(scheduler->copyFileOf(form));
    QVERIFY(copy);
    // The path must have reached the scheduler although it was set before the form had a window in
    // the workspace.
    QCOMPARE(copy->path, path);
    QCOMPARE(bench.scripted.unscripted, 0);
}

void RecoveryTest::cancelledCloseKeepsCopy_data()
{
    QTest::addColumn<bool>("yesThenDialogCancelled");
    QTest::newRow("Cancel") << false;
    QTest::newRow("Yes, then the save dialog cancelled") << true;
}

void RecoveryTest::cancelledCloseKeepsCopy()
{
    QFETCH(bool, yesThenDialogCancelled);
    RecoveryBench bench;
    frmMain frame;
    RecoveryScheduler *scheduler = schedulerOf(frame);
    Form1 *form = newDocument(frame, QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() == 1, 20000);
    bench.scripted.messageAnswers << (yesThenDialogCancelled ? MsgAnswer::Yes : MsgAnswer::Cancel);
    // An empty file name is the answer of a file dialog that was cancelled.
    if (yesThenDialogCancelled)
        bench.scripted.fileAnswers << QString();
    closeDocument(form);
    // The window must still be there: a cancelled save cancels the close too.
    QCOMPARE(documents(frame).size(), 1);
    // A removal that was wrongly asked for would still be waiting in the store; letting it finish
    // first makes the next check mean something.
    scheduler->store().waitForWrites();
    QVERIFY(QFile::exists(scheduler->copyFileOf(form)));
}

void RecoveryTest::exitKeepsCopiesOfUnsavedWindowsOnly()
{
    RecoveryBench bench;
    auto *frame = new frmMain;
    QVERIFY(frame->loadAndShow());
    RecoveryScheduler *scheduler = schedulerOf(*frame);
    const QString opened = bench.dir.filePath(QStringLiteral("opened.TLO"));
    writeFileBytes(opened, "{\\rtf1 as opened}");

    Form1 *copied = newDocument(*frame, QStringLiteral("one"));
    Form1 *saved = newDocument(*frame, QStringLiteral("saved text"));
    // Has a copy at first, but the file opened next takes over this window, so it ends with
    // nothing unsaved and its copy must go.
    Form1 *untouched = newDocument(*frame, QStringLiteral("x"));
    bench.scripted.fileAnswers << opened;
    frame->runCommand(Command::OpenDocument);
    // Makes sure that some copies are on disk before the exit, so that it has both old copies to
    // bring up to date and copies to remove.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() >= 2, 20000);
    // Index 1 is the second window created, the one with "saved text"; the save command acts on
    // the active window.
    frame->workspace()->setActiveSubWindow(frame->workspace()->subWindowList().at(1));
    bench.scripted.fileAnswers << bench.dir.filePath(QStringLiteral("saved.TLO"));
    frame->runCommand(Command::SaveDocument);
    newDocument(*frame); // new and empty: nothing to keep
    // Typed after its copy was written, and a window with no copy yet.
    QTest::keyClicks(copied->T1, QStringLiteral(" more"));
    Form1 *fresh = newDocument(*frame, QStringLiteral("just typed"));

    // Answers the question whether to exit. No answer is set for a save prompt, because the exit
    // keeps copies in place of asking.
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    frame->runCommand(Command::ExitProgram);
    QCOMPARE(bench.scripted.endedWith, QList<int>({0}));
    QCOMPARE(bench.scripted.messages().size(), 1); // no save prompt

    QStringList texts;
    for (const QString &name : bench.files())
        texts << textOf(*readCopy(QDir(bench.folder()).filePath(name)));
    // The files come sorted by file name, which says nothing of their contents, so the texts are
    // sorted for a fixed order.
    texts.sort();
    QCOMPARE(texts, QStringList({QStringLiteral("just typed"), QStringLiteral("one more")}));
    QCOMPARE(readCopy(scheduler->copyFileOf(fresh)), std::nullopt); // forgotten by now
    // The lock must go, or the next start would take this run for one still going.
    QVERIFY(bench.files(QStringLiteral("*.lock")).isEmpty());
    Q_UNUSED(saved);
    Q_UNUSED(untouched);
    // Copying has stopped.
    QTest::keyClicks(copied->T1, QStringLiteral("later"));
    // Taken after the key press: 200 ms is ten times the pause, so a scheduler still at work would
    // have checked again by then.
    const int checks = scheduler->checksDone();
    QTest::qWait(200);
    QCOMPARE(scheduler->checksDone(), checks);
    delete frame;

    // The next start offers them as unsaved at the end, not as a crash.
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    frmMain next;
    QVERIFY(next.loadAndShow());
    // The exit question was the first message, the offer is the second.
    QCOMPARE(bench.scripted.messages().size(), 2);
    const QString text = bench.scripted.messages().last().text;
    QVERIFY2(text.contains(QStringLiteral("2 documents were not saved when Tulivo was ended")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("normally")) && !text.contains(QStringLiteral("crash")), qPrintable(text));
    QStringList restored;
    for (Form1 *form : documents(next))
        restored << form->T1->Text();
    // Restored in the order in which their windows were created, unlike the sorted list above.
    QCOMPARE(restored, QStringList({QStringLiteral("one more"), QStringLiteral("just typed")}));
    // Once the offer has been answered, nothing that tells of the earlier exit may stay, or a
    // later crash would be reported as an ordinary end.
    QVERIFY(bench.files(QStringLiteral("*.ended")).isEmpty());
    QCOMPARE(bench.scripted.unscripted, 0);
}

void RecoveryTest::exitWithNothingUnsavedLeavesNothing()
{
    RecoveryBench bench;
    {
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        newDocument(frame);
        bench.scripted.messageAnswers << MsgAnswer::Yes;
        frame.runCommand(Command::ExitProgram);
        QCOMPARE(bench.scripted.endedWith, QList<int>({0}));
        // Lists hidden files as well, which files() leaves out: the lock must be gone and no stray
        // file may remain.
        QVERIFY(QDir(bench.folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    frmMain next;
    QVERIFY(next.loadAndShow());
    QCOMPARE(bench.scripted.messages().size(), 1); // the exit question only
}

void RecoveryTest::messageTellsExitFromCrash_data()
{
    // The message counts two kinds of leftover apart: copies of a run that was cut off, and copies
    // kept by an ordinary exit.
    QTest::addColumn<int>("cutOff");
    QTest::addColumn<int>("atExit");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<QStringList>("neverSays");
    const QStringList crash{QStringLiteral("did not end normally")};
    QTest::newRow("one at exit") << 0 << 1
        << QStringList{QStringLiteral("1 document was not saved when Tulivo was ended"), QStringLiteral("restore it?")}
        << crash;
    QTest::newRow("three at exit") << 0 << 3
        << QStringList{QStringLiteral("3 documents were not saved"), QStringLiteral("restore them?")} << crash;
    QTest::newRow("one cut off") << 1 << 0
        << QStringList{QStringLiteral("did not end normally"), QStringLiteral("1 document can be restored"),
                       QStringLiteral("restore it?")}
        << QStringList{QStringLiteral("not saved")};
    // With one of each kind every count is worded in the singular, but the question covers 1 + 1 =
    // 2 documents and so ends with "them".
    QTest::newRow("both") << 1 << 1
        << QStringList{QStringLiteral("1 document can be restored"), QStringLiteral("1 document was not saved"),
                       QStringLiteral("restore them?")}
        << QStringList{};
}

void RecoveryTest::messageTellsExitFromCrash()
{
    QFETCH(int, cutOff);
    QFETCH(int, atExit);
    QFETCH(QStringList, says);
    QFETCH(QStringList, neverSays);
    // The last argument is left empty, so the text depends on the two counts alone.
    const QString text = recoveryMessage(cutOff, atExit, {});
    for (const QString &part : says)
        QVERIFY2(text.contains(part), qPrintable(text));
    for (const QString &part : neverSays)
        QVERIFY2(!text.contains(part), qPrintable(text));
}

void RecoveryTest::lockGoesAtEveryNormalEnd_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Exit Program") << "exit";
    QTest::newRow("frame closed, program quits") << "close";
}

void RecoveryTest::lockGoesAtEveryNormalEnd()
{
    QFETCH(QString, how);
    RecoveryBench bench;
    auto *frame = new frmMain;
    // The lock is taken as soon as the frame is made, before it is loaded or shown.
    QCOMPARE(bench.files(QStringLiteral("*.lock")).size(), 1);
    if (how == "exit") {
        bench.scripted.messageAnswers << MsgAnswer::Yes;
        frame->runCommand(Command::ExitProgram);
        QCOMPARE(bench.scripted.endedWith, QList<int>({0}));
    } else {
        // Otherwise close() would delete the frame, and the test could not tell a lock removed at
        // the end of the program from one removed by the frame's destructor.
        frame->setAttribute(Qt::WA_DeleteOnClose, false); // the program may end with it still there
        QVERIFY(frame->close());
        // The event loop ends as the program's does, telling aboutToQuit.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // quit() has no effect before the loop runs, so it is put in the queue and takes effect
        // inside exec(), which sends aboutToQuit on its way out.
        qApp->exec();
    }
    // Before the frame is deleted: a program that ends does not get there.
    QVERIFY(bench.files(QStringLiteral("*.lock")).isEmpty());
    delete frame;
}

namespace {
// A run that ends without closing anything: two documents, one with a bold
// word, whose copies are on disk when the frame goes away.
void crashedRun()
{
    // Deleted by hand at the end, since the frame must go away without being closed: closing would
    // ask about the documents and remove their copies.
    auto *frame = new frmMain;
    QVERIFY(frame->loadAndShow());
    RecoveryScheduler *scheduler = schedulerOf(*frame);
    Form1 *first = newDocument(*frame, QStringLiteral("first text"));
    Form1 *second = newDocument(*frame, QStringLiteral("plain "));
    // With nothing selected this sets the format for what is typed next, so only "bold" becomes
    // bold.
    second->T1->setSelBold(true);
    QTest::keyClicks(second->T1, QStringLiteral("bold"));
    // The window title is what a copy keeps as its caption. The "!" typed next changes the
    // document, so that a new copy is written with this title.
    first->setWindowTitle(QStringLiteral("Letter to Anu"));
    QTest::keyClicks(first->T1, QStringLiteral("!"));
    // The count is checked first, so the copies are read only after two writes. Comparing the
    // texts then makes sure that the last key presses have reached the files as well.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() >= 2 && !readCopy(scheduler->copyFileOf(first))->rtf.isEmpty()
                                 && textOf(*readCopy(scheduler->copyFileOf(first))) == first->T1->Text()
                                 && textOf(*readCopy(scheduler->copyFileOf(second))) == second->T1->Text(),
                             20000);
    delete frame; // no window closes, no copy is removed
}
} // namespace

void RecoveryTest::nextStartRestoresOnYes()
{
    RecoveryBench bench;
    crashedRun();
    QCOMPARE(bench.files().size(), 2);

    bench.scripted.messageAnswers << MsgAnswer::Yes;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    // Both documents are offered in a single question.
    QCOMPARE(bench.scripted.messages().size(), 1);
    const ShownDialog asked = bench.scripted.messages().first();
    QVERIFY2(asked.text.contains(QStringLiteral("2 documents can be restored")), qPrintable(asked.text));
    QCOMPARE(asked.buttons, MsgButtons::YesNo);

    const QList<Form1 *> restored = documents(frame);
    QCOMPARE(restored.size(), 2);
    QCOMPARE(restored[0]->windowTitle(), QStringLiteral("Letter to Anu"));
    QCOMPARE(restored[0]->T1->Text(), QStringLiteral("first text!"));
    // The second window kept the title it was given in the earlier run.
    QCOMPARE(restored[1]->windowTitle(), QStringLiteral("Tulivo Document 2"));
    QCOMPARE(restored[1]->T1->Text(), QStringLiteral("plain bold"));
    QTextCursor cursor(restored[1]->T1->document());
    // A cursor reports the format of the character before it. In "plain bold" the bold word takes
    // 6 to 9, so position 8 looks at the "o", and position 3 below at the "a" of "plain".
    cursor.setPosition(8);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
    cursor.setPosition(3);
    QVERIFY(cursor.charFormat().fontWeight() < QFont::Bold);

    // The copies stay, now the new run's, until the windows are saved or closed.
    RecoveryScheduler *scheduler = schedulerOf(frame);
    // Still two and not four: the earlier run's files must not stay beside the new ones.
    QCOMPARE(bench.files().size(), 2);
    QCOMPARE(bench.files(QStringLiteral("*.lock")).size(), 1); // only this run's
    for (Form1 *form : restored)
        QVERIFY(QFile::exists(scheduler->copyFileOf(form)));
    bench.scripted.fileAnswers << bench.dir.filePath(QStringLiteral("a.TLO"));
    // Activates the first restored window, so the save falls on "Letter to Anu" and the other
    // window's copy has to stay.
    frame.workspace()->setActiveSubWindow(frame.workspace()->subWindowList().first());
    frame.runCommand(Command::SaveDocument);
    QTRY_COMPARE_WITH_TIMEOUT(bench.files().size(), 1, 20000);
    QVERIFY(QFile::exists(scheduler->copyFileOf(restored[1])));
}

namespace {
// A run that crashed with one large document, ending in `marker`.
void crashedRunWithLargeDocument(const QByteArray &marker)
{
    auto *frame = new frmMain;
    QVERIFY(frame->loadAndShow());
    RecoveryScheduler *scheduler = schedulerOf(*frame);
    Form1 *form = newDocument(*frame);
    // The text is in a symbol font and given as hex escapes, with a bold word on each line, so
    // that reading it back takes real work.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0 ";
    // Three times the limit leaves no doubt that the copy counts as large, even if it is written
    // more tightly than this RTF.
    while (rtf.size() < BackgroundOpen::kLargeFile * 3)
        rtf += "\\'e0\\'e1 {\\b kaa} words of a line\\par\n";
    // fromLatin1() turns each byte into one character, so the bytes of the RTF reach the box
    // unchanged.
    form->T1->setSelRTF(QString::fromLatin1(rtf + marker + "}"));
    form->setWindowTitle(QStringLiteral("Long letter"));
    // Comparing the whole text makes sure that the marker at the very end is in the copy.
    QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() >= 1
                                 && textOf(*readCopy(scheduler->copyFileOf(form))) == form->T1->Text(),
                             20000);
    delete frame;
}
} // namespace

void RecoveryTest::largeCopyRestoredInTheBackground_data()
{
    QTest::addColumn<bool>("cancel"); // Esc while the copy is read
    QTest::newRow("read") << false;
    QTest::newRow("Esc") << true;
}

// A large copy is read as a large file is opened: the window comes once it
// is read; a cancelled one leaves no window and its copy for the next start.
void RecoveryTest::largeCopyRestoredInTheBackground()
{
    QFETCH(bool, cancel);
    RecoveryBench bench;
    crashedRunWithLargeDocument("copymarker");
    QCOMPARE(bench.files().size(), 1);
    // Remembered now, because in the row without Esc the restored window gets a copy file of its
    // own and this one has to disappear.
    const QString leftover = QDir(bench.folder()).filePath(bench.files().first());

    // Holds the reading until open is set, so the test can look at the program while the copy is
    // still being read. It is made before the frame, so it is in place when the reading starts.
    ReadGate gate;
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    {
        frmMain frame;
        // Returns although the copy is not read yet; the question has been answered by then.
        QVERIFY(frame.loadAndShow());
        QTRY_VERIFY(gate.reached.load());
        QVERIFY(documents(frame).isEmpty()); // still being read, the program answering
        QTRY_VERIFY(frame.statusBar()->currentMessage().startsWith(QStringLiteral("Opening Long letter: ")));
        if (cancel)
            QTest::keyClick(frame.workspace(), Qt::Key_Escape);
        // Needed after Esc too: the reading waits at the gate and has to be let go before it can
        // come to its end.
        gate.open = true;
        QTRY_VERIFY(frame.findChildren<BackgroundOpen *>().isEmpty());
        // Lets events still in the queue run, so that the window has arrived, or would have
        // arrived wrongly after Esc.
        QCoreApplication::processEvents();
        const QList<Form1 *> restored = documents(frame);
        if (cancel) {
            QVERIFY(restored.isEmpty());
            QVERIFY(QFile::exists(leftover)); // kept, not this run's
        } else {
            QCOMPARE(restored.size(), 1);
            QCOMPARE(restored[0]->windowTitle(), QStringLiteral("Long letter"));
            QVERIFY(restored[0]->T1->Text().endsWith(QStringLiteral("copymarker")));
            // The document must be open to editing once it has been read in full.
            QVERIFY(!restored[0]->T1->isReadOnly());
            QVERIFY(QFile::exists(schedulerOf(frame)->copyFileOf(restored[0])));
            QVERIFY(!QFile::exists(leftover)); // now this run's copy
        }
        // One file in both cases: the earlier run's after Esc, or the one that took its place.
        QCOMPARE(bench.files().size(), 1);
        QCOMPARE(bench.scripted.messages().size(), 1); // the question only
    }
    if (!cancel)
        return;
    // The next start offers the cancelled copy again.
    gate.open = true;
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    frmMain again;
    QVERIFY(again.loadAndShow());
    // The first frame's question and this one.
    QCOMPARE(bench.scripted.messages().size(), 2);
    QVERIFY(bench.scripted.messages().last().text.contains(QStringLiteral("1 document can be restored")));
    QTRY_VERIFY(again.findChildren<BackgroundOpen *>().isEmpty());
    QCOMPARE(documents(again).size(), 1);
    QVERIFY(documents(again).first()->T1->Text().endsWith(QStringLiteral("copymarker")));
}

void RecoveryTest::nextStartDeletesOnNo()
{
    RecoveryBench bench;
    crashedRun();
    bench.scripted.messageAnswers << MsgAnswer::No;
    {
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        QCOMPARE(bench.scripted.messages().size(), 1);
        QVERIFY(documents(frame).isEmpty());
        // No means delete: the files are gone while the frame is still running, not only at its
        // end.
        QVERIFY(bench.files().isEmpty());
    }
    // Asked once only: the next start finds nothing.
    frmMain again;
    QVERIFY(again.loadAndShow());
    QCOMPARE(bench.scripted.messages().size(), 1);
}

void RecoveryTest::damagedCopyIsKeptAndReported()
{
    RecoveryBench bench;
    // No lock is written for p1t1, so its run counts as ended. This copy breaks off within the
    // header and cannot be decoded.
    bench.writeFixture(QStringLiteral("p1t1-1.recovery"), "Tulivo recovery copy 1\ncaption x\n");
    bench.writeFixture(QStringLiteral("p1t1-2.recovery"),
                       encodeRecoveryCopy({QStringLiteral("Kept"), QString(), "{\\rtf1 good}"}));
    bench.writeFixture(QStringLiteral("p1t1-3.recovery.aB3dE9"), "half a copy"); // its write was cut off
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    {
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        QCOMPARE(bench.scripted.messages().size(), 1);
        const QString text = bench.scripted.messages().first().text;
        // The damaged copy is left out of the count: of the two complete file names only "Kept"
        // can be restored.
        QVERIFY2(text.contains(QStringLiteral("1 document can be restored")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("p1t1-1.recovery.damaged")), qPrintable(text));
        QCOMPARE(documents(frame).size(), 1);
        QCOMPARE(documents(frame).first()->T1->Text(), QStringLiteral("good"));
        // A restored document counts as not saved, so closing it asks first; No also removes its
        // copy.
        bench.scripted.messageAnswers << MsgAnswer::No;
        closeDocument(documents(frame).first());
    }
    // The damaged file is renamed and not deleted, and under its new name it no longer matches
    // "*.recovery", so the next start does not report it again.
    QCOMPARE(bench.files(QStringLiteral("*.damaged")), QStringList{QStringLiteral("p1t1-1.recovery.damaged")});
    // The rest of a write that was cut off is cleared away without a word.
    QVERIFY(bench.files(QStringLiteral("*.aB3dE9")).isEmpty());

    // Nothing left to restore: the damaged copy alone is reported, with OK.
    bench.writeFixture(QStringLiteral("p2t2-1.recovery"), "garbage");
    bench.scripted.messageAnswers << MsgAnswer::OK;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    // The offer, the save prompt for "Kept", and now the report.
    QCOMPARE(bench.scripted.messages().size(), 3); // the save prompt came between
    QCOMPARE(bench.scripted.messages().last().buttons, MsgButtons::OK);
    QVERIFY(bench.scripted.messages().last().text.contains(QStringLiteral("p2t2-1.recovery.damaged")));
    QCOMPARE(bench.files(QStringLiteral("*.damaged")).size(), 2);
    QCOMPARE(bench.scripted.unscripted, 0);
}

void RecoveryTest::copiesOfARunningProgramAreNotOffered()
{
    RecoveryBench bench;
    bench.writeFixture(QStringLiteral("p7t7-1.recovery"),
                       encodeRecoveryCopy({QStringLiteral("Theirs"), QString(), "{\\rtf1 busy}"}));
    // The lock that belongs to a copy has the same name up to the dash: p7t7-1.recovery goes with
    // p7t7.lock. Held by this object, it stands for another program that is running.
    QLockFile running(QDir(bench.folder()).filePath(QStringLiteral("p7t7.lock")));
    // Zero means that the lock never goes stale by age alone, however long its holder runs.
    running.setStaleLockTime(0);
    QVERIFY(running.tryLock(0));
    bench.writeFixture(QStringLiteral("p7t7-2.recovery.aB3dE9"), "being written");
    {
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        QVERIFY(bench.scripted.messages().isEmpty());
        QVERIFY(documents(frame).isEmpty());
    }
    QCOMPARE(bench.files(), QStringList{QStringLiteral("p7t7-1.recovery")});
    // The half-written file stays too: the running program may be about to finish it.
    QCOMPARE(bench.files(QStringLiteral("*.aB3dE9")).size(), 1);

    // Once that program is gone, its copy is offered.
    running.unlock();
    bench.scripted.messageAnswers << MsgAnswer::No;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    QCOMPARE(bench.scripted.messages().size(), 1);
}

void RecoveryTest::earlierRunWithThisProcessNumberIsOffered()
{
    // Its lock names this very process, as after the number came round again.
    RecoveryBench bench;
    // Carries the test's own process number, so a check that only asked whether such a process
    // exists would answer yes and hide the copy for good.
    const QString run = QStringLiteral("p%1t1").arg(QCoreApplication::applicationPid());
    bench.writeFixture(run + QStringLiteral("-1.recovery"),
                       encodeRecoveryCopy({QStringLiteral("Old"), QString(), "{\\rtf1 old}"}));
    const QString lockPath = QDir(bench.folder()).filePath(run + QStringLiteral(".lock"));
    QByteArray lockBytes;
    {
        // A lock file as a run left it behind: held by no one any more.
        QLockFile earlier(lockPath);
        QVERIFY(earlier.tryLock(0));
        // Read while the lock is held, because QLockFile removes its file when it is destroyed;
        // the bytes are written back below to leave a lock that nobody holds.
        lockBytes = readFileBytes(lockPath);
    }
    writeFileBytes(lockPath, lockBytes);
    bench.scripted.messageAnswers << MsgAnswer::No;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    QCOMPARE(bench.scripted.messages().size(), 1);
    // After No the copy is deleted, which shows that it was taken for a leftover of an ended run.
    QVERIFY(bench.files().isEmpty());
}

void RecoveryTest::lockOfAnotherMachineIsNeverTakenOver_data()
{
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<bool>("withHostId");
    const qint64 self = QCoreApplication::applicationPid();
    // A home folder shared by two machines: the number may be one that this
    // machine uses too, even this very process's.
    QTest::newRow("this process's number, named by host id") << self << true;
    QTest::newRow("this process's number, named by host name only") << self << false;
    QTest::newRow("a number no one runs here") << qint64(0x3ffffff0) << true;
}

void RecoveryTest::lockOfAnotherMachineIsNeverTakenOver()
{
    QFETCH(qint64, pid);
    QFETCH(bool, withHostId);
    RecoveryBench bench;
    const QString run = QStringLiteral("p%1t1").arg(pid);
    bench.writeFixture(run + QStringLiteral("-1.recovery"),
                       encodeRecoveryCopy({QStringLiteral("Elsewhere"), QString(), "{\\rtf1 theirs}"}));
    // Laid out in the lines that QLockFile writes: process number, program name, host name, host
    // id, and a last one left empty. Without a host id only the host name tells that the lock is
    // from elsewhere.
    const QByteArray lock = QByteArray::number(pid) + "\ntulivo\nanother-machine.example\n"
                            + (withHostId ? QByteArray("0123456789abcdef0123456789abcdef") : QByteArray()) + "\n\n";
    bench.writeFixture(run + QStringLiteral(".lock"), lock);
    // 3 * 24 * 3600 = 259,200 seconds, three days. Great age must not free this lock, since from
    // here no one can tell whether its program still runs.
    QVERIFY(makeOlder(QDir(bench.folder()).filePath(run + QStringLiteral(".lock")), 3 * 24 * 3600));
    {
        frmMain frame;
        QVERIFY(frame.loadAndShow());
        QVERIFY(bench.scripted.messages().isEmpty());
        QVERIFY(documents(frame).isEmpty());
    }
    // Neither offered nor cleaned away: the other machine's program owns them.
    QCOMPARE(bench.files(), QStringList{run + QStringLiteral("-1.recovery")});
    // Compared byte for byte, so that a lock taken over and written anew would be noticed.
    QCOMPARE(readFileBytes(QDir(bench.folder()).filePath(run + QStringLiteral(".lock"))), lock);
}

void RecoveryTest::unreadableLockIsStaleAfterAWhile_data()
{
    // Contents from which no owner can be read, so only the age of the file is left to go by.
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("offered");
    // A program writes its lock file just after making it: a young one that
    // cannot be read yet may belong to a program starting now.
    QTest::newRow("empty, just made") << QByteArray() << 0 << false;
    QTest::newRow("empty, old") << QByteArray() << 120 << true;
    QTest::newRow("garbage, old") << QByteArray("not a lock\n") << 120 << true;
}

void RecoveryTest::unreadableLockIsStaleAfterAWhile()
{
    QFETCH(QByteArray, lock);
    QFETCH(int, ageSeconds);
    QFETCH(bool, offered);
    RecoveryBench bench;
    bench.writeFixture(QStringLiteral("p7t7-1.recovery"),
                       encodeRecoveryCopy({QStringLiteral("Left"), QString(), "{\\rtf1 left}"}));
    bench.writeFixture(QStringLiteral("p7t7.lock"), lock);
    // An age of 0 sets the time to now, so the row for a young lock does not depend on how long
    // the set-up took.
    QVERIFY(makeOlder(QDir(bench.folder()).filePath(QStringLiteral("p7t7.lock")), ageSeconds));
    // Used only in the rows with an offer; in the other no message may come up at all.
    bench.scripted.messageAnswers << MsgAnswer::Yes;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    QCOMPARE(bench.scripted.messages().size(), offered ? 1 : 0);
    QCOMPARE(documents(frame).size(), offered ? 1 : 0);
    if (offered) {
        QCOMPARE(documents(frame).first()->T1->Text(), QStringLiteral("left"));
        // The stale lock is removed along with the leftovers it stood for.
        QVERIFY(!QFile::exists(QDir(bench.folder()).filePath(QStringLiteral("p7t7.lock"))));
    } else {
        // The copy stays where it is, to be offered by a later start if its program turns out to
        // be gone.
        QCOMPARE(bench.files(), QStringList{QStringLiteral("p7t7-1.recovery")});
    }
}

// Supplies main() with the application object that the widgets need. The class is declared in a
// .cpp file, so its moc output has to be included at the end, after the declaration.
QTEST_MAIN(RecoveryTest)
#include "test_recovery.moc"
