// A large paste is built off the user-interface thread and swapped into the
// box: the document must be the very one the usual paste gives, stay one
// step of undo, and the box must take no input until the swap.
#include "Form1.h"
#include "LargePaste.h"
#include "OpenUndo.h"
#include "RecoveryCopies.h"
#include "RecoveryScheduler.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"
#include "rtf/Rtf.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Formatted RTF of more than the large-paste size, several fonts and sizes,
// paragraphs, and a marker at its end.
QString largeRtf()
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}{\\f1 Arial;}}\\f0 ";
    const QByteArray chunk = "{\\b\\fs30 bold} plain \\'e0\\'e1 {\\f1\\i text}\\par\n";
    // Whole chunks are added until the size is at least 1000 bytes over the limit, so the paste is
    // clearly on the large side of it.
    while (rtf.size() < LargePaste::kLargeRtf + 1000)
        rtf += chunk;
    // The marker follows the last chunk, so finding it in a copy shows that the end of the paste
    // is there too.
    return QString::fromLatin1(rtf + "{\\ul pastedmarker}}");
}

// The document a box starts with: formats, paragraphs and an own undo step.
void fill(RichTextBox &box)
{
    box.setText(QString());
    box.setSelRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 first {\\b line}\\par second\\par "
                                 "{\\fs40 third} line}"));
    // Position 6 is just after "first ", so the keys make the first paragraph "first typedline",
    // 15 characters with its paragraph end at position 15.
    box.setSelStart(6);
    QTest::keyClicks(&box, QStringLiteral("typed"));
}

// The first setPosition moves both ends of the cursor and the second only the caret. A `position`
// below `anchor` thus gives a backward selection, and equal values a bare caret.
void selectIn(RichTextBox &box, int anchor, int position)
{
    QTextCursor cursor(box.document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// May return with a large paste still under way: call waitForPaste before comparing the result.
// The boxes share one clipboard, so the text is set anew for each paste.
void paste(RichTextBox &box, const QString &rtf)
{
    QGuiApplication::clipboard()->setText(rtf);
    box.pasteFromClipboard();
}

// Polls with the event loop running, so that work queued for this thread can go on meanwhile; a
// blocking wait would hold it up.
void waitForPaste(LargePaste &large) { QTRY_VERIFY_WITH_TIMEOUT(!large.busy(), 60000); }

// A box as a document window has it, and one that pastes the usual way.
struct Boxes
{
    RichTextBox large;
    RichTextBox usual;
    LargePaste *paster = nullptr;
    Boxes()
    {
        // This attachment is the one difference between the boxes: `usual` gets OpenUndo alone,
        // `large` gets LargePaste. Both are then filled by the same steps, so a later difference
        // in their documents comes from how the paste was done.
        OpenUndo::attach(usual);
        paster = LargePaste::attach(large);
        for (RichTextBox *box : {&large, &usual}) {
            box->resize(400, 300);
            box->show();
            fill(*box);
        }
    }
    // Both boxes need the same selection before a paste, or their results cannot be compared.
    void select(int anchor, int position)
    {
        selectIn(large, anchor, position);
        selectIn(usual, anchor, position);
    }
};

int caret(const RichTextBox &box) { return box.textCursor().position(); }
int anchor(const RichTextBox &box) { return box.textCursor().anchor(); }

} // namespace

// Where whole documents are compared after a paste, the expected RTF is not spelled out: it is
// what rtf::writeRtf gives for the `usual` box after the same paste at the same place.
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
        // -1 stands for the end of the text, whose length is known only once the box is filled.
        QTest::newRow("end") << -1 << -1;
        QTest::newRow("selection") << 3 << 9;
        // With "first typedline" ending at 15, position 20 lies inside "second" and 4 inside
        // "first", so the selection spans the first paragraph end.
        QTest::newRow("selection backwards, over a paragraph end") << 20 << 4;
    }
    void givesTheDocumentOfTheUsualPaste()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        Boxes boxes;
        const int end = boxes.large.TextLength();
        boxes.select(anchor < 0 ? end : anchor, position < 0 ? end : position);
        const QString rtf = largeRtf();
        paste(boxes.usual, rtf);
        paste(boxes.large, rtf);
        QVERIFY(boxes.paster->busy()); // it went through the worker
        waitForPaste(*boxes.paster);
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), rtf::writeRtf(*boxes.usual.document()));
        QCOMPARE(caret(boxes.large), caret(boxes.usual));
        // Together with the line above this shows that nothing is left selected. The `::` is
        // needed because the fetched `anchor` hides the function.
        QCOMPARE(::anchor(boxes.large), caret(boxes.usual));
        QVERIFY(!boxes.large.isReadOnly());
        // The paste put another document object into the box, so the modified mark has to be on
        // that one.
        QVERIFY(boxes.large.document()->isModified());
    }

    void smallPasteStaysTheUsualOne()
    {
        Boxes boxes;
        // The same object afterwards shows that the small paste edited the document in place and
        // swapped nothing.
        QPointer<QTextDocument> before = boxes.large.document();
        paste(boxes.large, QStringLiteral("{\\rtf1 {\\b small}}"));
        // No wait comes before this: a small paste is complete when the call returns.
        QVERIFY(!boxes.paster->busy());
        QCOMPARE(boxes.large.document(), before.data());
        QVERIFY(boxes.large.Text().contains(QStringLiteral("small")));
    }

    void oneUndoStepBothWays()
    {
        Boxes boxes;
        boxes.select(2, 5);
        const QByteArray old = rtf::writeRtf(*boxes.large.document());
        // Kept beside the RTF because undo must bring back this very object, not an equal copy.
        // The QPointer also shows later when the object is destroyed.
        QPointer<QTextDocument> oldDocument = boxes.large.document();
        paste(boxes.large, largeRtf());
        waitForPaste(*boxes.paster);
        paste(boxes.usual, largeRtf());
        const QByteArray pasted = rtf::writeRtf(*boxes.large.document());
        QCOMPARE(pasted, rtf::writeRtf(*boxes.usual.document()));

        // One undo takes back the whole paste, and the selection from 2 to 5 that it replaced is
        // there again.
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), old);
        QCOMPARE(boxes.large.document(), oldDocument.data());
        QCOMPARE(::anchor(boxes.large), 2);
        QCOMPARE(caret(boxes.large), 5);
        // The old document's own history comes back with it: the typing.
        qDebug() << "redo steps" << boxes.large.document()->availableRedoSteps() << boxes.large.document()->availableUndoSteps();
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
        qDebug() << "redo steps" << boxes.large.document()->availableRedoSteps() << boxes.large.document()->availableUndoSteps() << boxes.large.Text();
        QVERIFY(!boxes.large.Text().contains(QStringLiteral("typed")));
        // Redo goes the same way forward: the first brings back the typing in the old document,
        // the second the pasted document.
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), old);
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), pasted);
        QCOMPARE(caret(boxes.large), caret(boxes.usual));

        // Typing after the paste lets the old document go: undo stops at the paste.
        QTest::keyClicks(&boxes.large, QStringLiteral("q"));
        // Polled, so the old document may also be deleted a little later, from the event loop.
        QTRY_VERIFY(oldDocument.isNull());
        // The first undo takes back the "q"; the second must find nothing more to undo and leave
        // the paste standing.
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), pasted);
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
        QTest::keyClicks(&boxes.large, QStringLiteral("xyz"));
        QTest::keyClick(&boxes.large, Qt::Key_Delete);
        QTest::keyClick(&boxes.large, Qt::Key_Z, Qt::ControlModifier);
        // This also replaces the clipboard text, so the running paste must not depend on it any
        // more: the comparison at the end expects the first RTF alone.
        paste(boxes.large, QStringLiteral("{\\rtf1 second paste}"));
        // Must be checked before the wait, as the swap changes the text.
        QCOMPARE(boxes.large.Text(), before);
        waitForPaste(*boxes.paster);
        QVERIFY(!QGuiApplication::overrideCursor());
        paste(boxes.usual, largeRtf());
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), rtf::writeRtf(*boxes.usual.document()));
    }

    // A change the read-only box does not stop (a command working on the
    // document itself) drops the worker's result: the RTF goes in the usual
    // way into the document as it is then.
    void changeMeanwhilePastesTheUsualWay()
    {
        Boxes boxes;
        boxes.select(4, 4);
        paste(boxes.large, largeRtf());
        QVERIFY(boxes.paster->busy());
        // A new cursor stands at position 0, so "Z" goes in front of everything and the caret
        // moves from 4 to 5. The other box gets the same "Z" before its paste, so both paste at 5.
        QTextCursor(boxes.large.document()).insertText(QStringLiteral("Z"));
        QTextCursor(boxes.usual.document()).insertText(QStringLiteral("Z"));
        waitForPaste(*boxes.paster);
        paste(boxes.usual, largeRtf());
        QCOMPARE(rtf::writeRtf(*boxes.large.document()), rtf::writeRtf(*boxes.usual.document()));
        QCOMPARE(caret(boxes.large), caret(boxes.usual));
    }

    void recoveryCopyFollowsThePaste()
    {
        QTemporaryDir folder;
        RecoverySettings settings;
        settings.folder = folder.filePath(QStringLiteral("recovery"));
        // The interval is three times as long as the 20 s waits below, so the copies have to come
        // from the short pause.
        settings.intervalMs = 60000;
        settings.pauseMs = 20;
        setRecoverySettings(settings);
        setRecoveryCopiesEnabled(true);
        {
            // The inner scope destroys the window before the recovery settings are reset below.
            frmMain frame;
            ScriptedInteraction scripted;
            frame.menuItem(QStringLiteral("new"))->trigger();
            Form1 *doc = frame.activeDocument();
            RecoveryScheduler *scheduler = frame.findChild<RecoveryScheduler *>();
            QVERIFY(scheduler);
            LargePaste *large = LargePaste::of(*doc->T1);
            QVERIFY(large); // a document window's box has it
            // Typing gives the document something unsaved, so that a first copy is written before
            // the paste.
            QTest::keyClicks(doc->T1, QStringLiteral("unsaved"));
            const QString file = scheduler->copyFileOf(doc);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
            // Counted once the first copy exists, so that a higher count afterwards means a
            // further write.
            const int written = scheduler->writesDone();
            paste(*doc->T1, largeRtf());
            QVERIFY(large->busy());
            waitForPaste(*large);
            QTRY_VERIFY_WITH_TIMEOUT(scheduler->writesDone() > written, 20000);
            // A higher count alone does not tell what was written, so the file is read until it
            // holds the marker. The first half guards the dereference in the second while the file
            // does not decode.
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
