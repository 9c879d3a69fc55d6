// A large paste is built off the user-interface thread and swapped into the
// box: the document must be the very one the usual paste gives, stay one
// step of undo, and the box must take no input until the swap.
#include "Form1.h"
#include "LargePaste.h"
#include "LazyDocumentLayout.h"
#include "OpenUndo.h"
#include "RecoveryCopies.h"
#include "RecoveryScheduler.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "Rtf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <memory>

namespace {

const QByteArray kListTables = "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
                               "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}";

// What a document holds beyond formatted text: a table, a list, a footnote
// and a picture.
QByteArray richParts(const char *word)
{
    QByteArray picture = rtfWithPictureAndHiddenText();
    picture = picture.mid(picture.indexOf("{\\pict"));
    picture.chop(1); // the document's closing brace
    return QByteArray("\\pard\\trowd\\cellx1500\\cellx3000\\intbl ") + word + "\\cell B\\par C\\cell\\row"
           "\\pard\\ls1 item\\par item\\par\\pard noted{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} A "
           "{\\b bold} note.}\\par " + picture;
}

// Formatted RTF of more than the large-paste size, several fonts and sizes,
// paragraphs, the parts above, and a marker at its end.
QString largeRtf(qsizetype size = LargePaste::kLargeRtf + 1000, bool withParts = true)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}{\\f1 Arial;}}" + kListTables + "\\f0 ";
    if (withParts)
        rtf += richParts("pasted");
    const QByteArray chunk = "{\\b\\fs30 bold} plain \\'e0\\'e1 {\\f1\\i text}\\par\n";
    while (rtf.size() < size)
        rtf += chunk;
    return QString::fromLatin1(rtf + "{\\ul pastedmarker}}");
}

// The document a box starts with: formats, paragraphs, the parts above and
// steps of undo of its own, the last one typed.
void fill(RichTextBox &box)
{
    box.setText(QString());
    box.setSelRTF(QString::fromLatin1("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + kListTables
                                      + "\\f0 first {\\b line}\\par second\\par {\\fs40 third} line\\par "
                                      + richParts("own") + " end}"));
    box.setSelStart(6);
    QTest::keyClicks(&box, QStringLiteral("typed"));
}

void selectIn(RichTextBox &box, int anchor, int position)
{
    QTextCursor cursor(box.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

void paste(RichTextBox &box, const QString &rtf)
{
    QGuiApplication::clipboard()->setText(rtf);
    box.pasteFromClipboard();
}

void waitForPaste(LargePaste &large) { QTRY_VERIFY_WITH_TIMEOUT(!large.busy(), 60000); }

// Runs the event loop until the worker builds, the snapshot being read.
bool untilBuilding(LargePaste &large)
{
    while (large.busy() && !large.building())
        QCoreApplication::processEvents();
    return large.building();
}

QByteArray rtfOf(const RichTextBox &box) { return rtf::writeRtf(*box.document()); }
int caret(const RichTextBox &box) { return box.textCursor().position(); }
int anchor(const RichTextBox &box) { return box.textCursor().anchor(); }

void undo(RichTextBox &box) { QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier); }
void redo(RichTextBox &box) { QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }

// A box as a document window has it, and one that pastes the usual way.
struct Boxes
{
    RichTextBox large;
    RichTextBox usual;
    LargePaste *paster = nullptr;
    Boxes()
    {
        OpenUndo::attach(usual);
        paster = LargePaste::attach(large);
        for (RichTextBox *box : {&large, &usual}) {
            box->resize(400, 300);
            box->show();
            fill(*box);
        }
    }
    void select(int anchor, int position)
    {
        selectIn(large, anchor, position);
        selectIn(usual, anchor, position);
    }
    // Both boxes do the same; the large one's paste is waited for.
    void pasteBoth(const QString &rtf)
    {
        paste(usual, rtf);
        paste(large, rtf);
        QVERIFY(paster->busy()); // it went through the worker
        waitForPaste(*paster);
    }
    template<typename Step>
    void both(Step step)
    {
        step(large);
        step(usual);
    }
    // The same document; with `caretToo`, the same caret and selection.
    void verifySame(bool caretToo = true) const
    {
        QCOMPARE(rtfOf(large), rtfOf(usual));
        QCOMPARE(large.Text(), usual.Text());
        QCOMPARE(large.document()->isModified(), usual.document()->isModified());
        if (!caretToo)
            return;
        QCOMPARE(caret(large), caret(usual));
        QCOMPARE(::anchor(large), ::anchor(usual));
    }
};

} // namespace

class LargePasteTest : public QObject
{
    Q_OBJECT
private slots:
    void givesTheDocumentOfTheUsualPaste_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0 << 0;
        QTest::newRow("middle") << 8 << 8;
        QTest::newRow("end") << -1 << -1;
        QTest::newRow("selection") << 3 << 9;
        QTest::newRow("selection backwards, over a paragraph end") << 20 << 4;
    }
    void givesTheDocumentOfTheUsualPaste()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        Boxes boxes;
        const int end = boxes.large.TextLength();
        boxes.select(anchor < 0 ? end : anchor, position < 0 ? end : position);
        boxes.pasteBoth(largeRtf());
        QVERIFY(boxes.large.Text().contains(QStringLiteral("pastedmarker")));
        boxes.verifySame();
        QVERIFY(!boxes.large.isReadOnly());
        QVERIFY(boxes.large.document()->isModified());
    }

    void intoAnEmptyBox()
    {
        Boxes boxes;
        boxes.both([](RichTextBox &box) { box.setText(QString()); });
        boxes.pasteBoth(largeRtf());
        boxes.verifySame();
    }

    // Formatted text alone: the swapped-in document is laid out lazily, as a
    // loaded one is.
    void textAloneKeepsTheLazyLayout()
    {
        Boxes boxes;
        boxes.both([](RichTextBox &box) { box.setText(QStringLiteral("plain before after")); });
        boxes.select(7, 7);
        boxes.pasteBoth(largeRtf(LargePaste::kLargeRtf + 1000, false));
        boxes.verifySame();
        QVERIFY(qobject_cast<LazyDocumentLayout *>(boxes.large.document()->documentLayout()));
    }

    void smallPasteStaysTheUsualOne()
    {
        Boxes boxes;
        QPointer<QTextDocument> before = boxes.large.document();
        paste(boxes.large, QStringLiteral("{\\rtf1 {\\b small}}"));
        QVERIFY(!boxes.paster->busy());
        QCOMPARE(boxes.large.document(), before.data());
        QVERIFY(boxes.large.Text().contains(QStringLiteral("small")));
    }

    // Undo and redo go as after the usual paste, through the old document's
    // own steps and the edits after the paste.
    void undoAndRedoAsTheUsualPaste()
    {
        Boxes boxes;
        boxes.select(2, 5);
        boxes.both([](RichTextBox &box) { box.document()->setModified(false); });
        const QByteArray old = rtfOf(boxes.large);
        QPointer<QTextDocument> oldDocument = boxes.large.document();
        boxes.pasteBoth(largeRtf());
        const QByteArray pasted = rtfOf(boxes.large);
        const int pastedCaret = caret(boxes.large);

        boxes.both(undo);
        QCOMPARE(rtfOf(boxes.large), old);
        QCOMPARE(boxes.large.document(), oldDocument.data());
        QCOMPARE(::anchor(boxes.large), 2);
        QCOMPARE(caret(boxes.large), 5);
        QVERIFY(!boxes.large.document()->isModified());
        boxes.both(undo); // the typing before the paste
        QVERIFY(!boxes.large.Text().contains(QStringLiteral("typed")));
        QCOMPARE(boxes.large.Text(), boxes.usual.Text());
        boxes.both(redo);
        QCOMPARE(rtfOf(boxes.large), old);
        boxes.both(redo);
        QCOMPARE(rtfOf(boxes.large), pasted);
        // The caret comes back after the pasted text (Qt's redo leaves it
        // where its last command of the paste ended).
        QCOMPARE(caret(boxes.large), pastedCaret);
        QCOMPARE(::anchor(boxes.large), pastedCaret);
        boxes.verifySame(false);

        // Edits after the paste are undone first, then the paste.
        boxes.select(pastedCaret, pastedCaret);
        boxes.both([](RichTextBox &box) { QTest::keyClicks(&box, QStringLiteral("after")); });
        boxes.both([](RichTextBox &box) { QTest::keyClick(&box, Qt::Key_Return); });
        const QByteArray edited = rtfOf(boxes.large);
        QCOMPARE(edited, rtfOf(boxes.usual));
        boxes.both(undo);
        boxes.both(undo);
        QCOMPARE(rtfOf(boxes.large), pasted);
        boxes.both(undo);
        QCOMPARE(rtfOf(boxes.large), old);
        QCOMPARE(boxes.large.document(), oldDocument.data());
        boxes.both(redo);
        boxes.both(redo);
        boxes.both(redo);
        QCOMPARE(rtfOf(boxes.large), edited);
        boxes.verifySame(false);

        // An edit in the old document ends the paste's redo, as it does Qt's.
        boxes.both(undo);
        boxes.both(undo);
        boxes.both(undo);
        QCOMPARE(rtfOf(boxes.large), old);
        boxes.select(1, 1);
        boxes.both([](RichTextBox &box) { QTest::keyClicks(&box, QStringLiteral("new")); });
        boxes.both(redo);
        boxes.verifySame(false);
        QVERIFY(!boxes.large.Text().contains(QStringLiteral("pastedmarker")));
    }

    void boxTakesNoInputMeanwhile()
    {
        Boxes boxes;
        boxes.select(4, 4);
        const QString before = boxes.large.Text();
        paste(boxes.large, largeRtf());
        QVERIFY(boxes.paster->busy());
        QVERIFY(boxes.large.isReadOnly());
        QVERIFY(QGuiApplication::overrideCursor());
        for (int turn = 0; turn < 2; ++turn) { // while the snapshot is read, and while the worker builds
            QTest::keyClicks(&boxes.large, QStringLiteral("xyz"));
            QTest::keyClick(&boxes.large, Qt::Key_Delete);
            QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
            paste(boxes.large, QStringLiteral("{\\rtf1 second paste}"));
            QCOMPARE(boxes.large.Text(), before);
            selectIn(boxes.large, 1, 2); // a click moves the caret even so
            if (turn == 0)
                QVERIFY(untilBuilding(*boxes.paster));
        }
        waitForPaste(*boxes.paster);
        QVERIFY(!QGuiApplication::overrideCursor());
        paste(boxes.usual, largeRtf());
        boxes.verifySame();
        undo(boxes.large);
        QCOMPARE(boxes.large.Text(), before);
        QCOMPARE(caret(boxes.large), 4); // where the paste was made
        QCOMPARE(::anchor(boxes.large), 4);
    }

    // A change the read-only box does not stop (a command working on the
    // document itself) drops the worker's result: the RTF goes in the usual
    // way into the document as it is then.
    void changeMeanwhilePastesTheUsualWay_data()
    {
        QTest::addColumn<bool>("whileBuilding");
        QTest::newRow("while the snapshot is read") << false;
        QTest::newRow("while the worker builds") << true;
    }
    void changeMeanwhilePastesTheUsualWay()
    {
        QFETCH(bool, whileBuilding);
        Boxes boxes;
        boxes.select(4, 4);
        paste(boxes.large, largeRtf());
        QVERIFY(boxes.paster->busy());
        if (whileBuilding)
            QVERIFY(untilBuilding(*boxes.paster));
        boxes.both([](RichTextBox &box) { QTextCursor(box.document()).insertText(QStringLiteral("Z")); });
        waitForPaste(*boxes.paster);
        paste(boxes.usual, largeRtf());
        boxes.verifySame();
        QVERIFY(boxes.large.Text().startsWith(QLatin1Char('Z')));
    }

    // A file opened into the box meanwhile replaces what the paste went into.
    void openMeanwhileDropsThePaste()
    {
        Boxes boxes;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("opened.TLO"));
        writeFileBytes(path, "{\\rtf1 opened}");
        paste(boxes.large, largeRtf());
        QVERIFY(untilBuilding(*boxes.paster));
        QVERIFY(boxes.large.LoadFile(path));
        waitForPaste(*boxes.paster);
        QCOMPARE(boxes.large.Text(), QStringLiteral("opened"));
        QVERIFY(!boxes.large.isReadOnly());
    }

    // The box goes while the snapshot is read or the worker builds: no crash,
    // no hang (the worker stops within a chunk of its reading).
    void boxClosedMeanwhile_data()
    {
        QTest::addColumn<bool>("whileBuilding");
        QTest::newRow("while the snapshot is read") << false;
        QTest::newRow("while the worker builds") << true;
    }
    void boxClosedMeanwhile()
    {
        QFETCH(bool, whileBuilding);
        auto box = std::make_unique<RichTextBox>();
        LargePaste *large = LargePaste::attach(*box);
        box->show();
        fill(*box);
        paste(*box, largeRtf(8 * 1024 * 1024));
        QVERIFY(large->busy());
        if (whileBuilding)
            QVERIFY(untilBuilding(*large));
        box.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
        QCoreApplication::processEvents(); // the worker's end, queued for the box, finds nobody
    }

    void windowAndProgramClosedMeanwhile()
    {
        auto frame = std::make_unique<frmMain>();
        ScriptedInteraction scripted;
        frame->menuItem(QStringLiteral("new"))->trigger();
        frame->menuItem(QStringLiteral("new"))->trigger();
        const QList<QMdiSubWindow *> windows = frame->workspace()->subWindowList();
        QCOMPARE(windows.size(), 2);
        QList<LargePaste *> pasters;
        for (QMdiSubWindow *window : windows) {
            RichTextBox *box = qobject_cast<Form1 *>(window->widget())->T1;
            LargePaste *large = LargePaste::of(*box);
            QVERIFY(large); // a document window's box has it
            paste(*box, largeRtf(8 * 1024 * 1024));
            QVERIFY(untilBuilding(*large));
            pasters << large;
        }
        QPointer<LargePaste> first = pasters.at(0);
        scripted.messageAnswers << MsgAnswer::No; // should it ask to save
        QVERIFY(windows.at(0)->close());
        QTRY_VERIFY(first.isNull());
        frame.reset(); // the program ends while the second one's worker may still build
    }

    void recoveryCopyFollowsThePaste()
    {
        QTemporaryDir folder;
        RecoverySettings settings;
        settings.folder = folder.filePath(QStringLiteral("recovery"));
        settings.intervalMs = 60000;
        settings.pauseMs = 20;
        setRecoverySettings(settings);
        setRecoveryCopiesEnabled(true);
        {
            frmMain frame;
            ScriptedInteraction scripted;
            frame.menuItem(QStringLiteral("new"))->trigger();
            Form1 *doc = frame.activeDocument();
            RecoveryScheduler *scheduler = frame.findChild<RecoveryScheduler *>();
            QVERIFY(scheduler);
            LargePaste *large = LargePaste::of(*doc->T1);
            QVERIFY(large);
            QTest::keyClicks(doc->T1, QStringLiteral("unsaved"));
            const QString file = scheduler->copyFileOf(doc);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
            const int written = scheduler->writesDone();
            paste(*doc->T1, largeRtf());
            QVERIFY(large->busy());
            waitForPaste(*large);
            QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() > written, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(decodeRecoveryCopy(readFileBytes(file))
                                         && decodeRecoveryCopy(readFileBytes(file))->rtf.contains("pastedmarker"),
                                     20000);
        }
        setRecoveryCopiesEnabled(false);
        setRecoverySettings(std::nullopt);
    }
};

QTEST_MAIN(LargePasteTest)
#include "test_large_paste.moc"
