// Open replaces the window's content as one step of undo: Ctrl+Z right after
// it puts back what the window held, Ctrl+Shift+Z the opened file again.
#include "Form1.h"
#include "RecoveryCopies.h"
#include "RecoveryScheduler.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

struct Workbench
{
    frmMain frame;
    ScriptedInteraction scripted;
    QTemporaryDir dir;
    Form1 *doc = nullptr;

    Workbench()
    {
        frame.menuItem(QStringLiteral("new"))->trigger();
        doc = frame.activeDocument();
    }
    RichTextBox *box() const { return doc->T1; }
    void open(const QByteArray &rtf)
    {
        const QString path = dir.filePath(QStringLiteral("opened.TLO"));
        writeFileBytes(path, rtf);
        scripted.fileAnswers << path;
        frame.menuItem(QStringLiteral("open"))->trigger();
    }
    void undo() { QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier); }
    void redo() { QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }
};

bool boldAt(const RichTextBox *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position + 1); // the format of the character before the cursor
    return cursor.charFormat().fontWeight() >= QFont::Bold;
}

} // namespace

class OpenUndoTest : public QObject
{
    Q_OBJECT
private slots:
    void undoPutsBackWhatTheWindowHeld()
    {
        Workbench w;
        w.box()->setText(QStringLiteral("old words"));
        w.box()->setSelStart(4);
        QTextCursor cursor = w.box()->textCursor();
        cursor.setPosition(9, QTextCursor::KeepAnchor);
        w.box()->setTextCursor(cursor);
        w.box()->setSelBold(true);
        cursor.setPosition(6);
        cursor.setPosition(2, QTextCursor::KeepAnchor); // a selection made backwards
        w.box()->setTextCursor(cursor);

        w.open("{\\rtf1 opened}");
        QCOMPARE(w.box()->Text(), QString("opened"));
        QCOMPARE(w.scripted.unscripted, 0);

        for (int round = 0; round < 2; ++round) {
            w.undo();
            QCOMPARE(w.box()->Text(), QString("old words"));
            QVERIFY(!boldAt(w.box(), 2));
            QVERIFY(boldAt(w.box(), 4));
            QVERIFY(boldAt(w.box(), 8));
            QCOMPARE(w.box()->textCursor().anchor(), 6);
            QCOMPARE(w.box()->textCursor().position(), 2);
            w.redo();
            QCOMPARE(w.box()->Text(), QString("opened"));
        }
        // Typing goes on in the old text, over its selection.
        w.undo();
        QTest::keyClicks(w.box(), QStringLiteral("x"));
        QCOMPARE(w.box()->Text(), QString("olxrds"));
        QCOMPARE(w.scripted.messages().size(), 0);
    }

    // Back in the old document, its own steps come next, and Redo retraces
    // them before it opens the file again.
    void theOldDocumentKeepsItsOwnHistory()
    {
        Workbench w;
        QTest::keyClicks(w.box(), QStringLiteral("ab"));
        QTest::keyClick(w.box(), Qt::Key_Return);
        QTest::keyClicks(w.box(), QStringLiteral("cd"));
        const QString typed = w.box()->Text();
        w.undo(); // one of the user's steps undone before the open
        const QString beforeOpen = w.box()->Text();
        QVERIFY(beforeOpen != typed);

        w.open("{\\rtf1 opened}");
        w.undo();
        QCOMPARE(w.box()->Text(), beforeOpen);
        w.undo();
        QVERIFY(w.box()->Text() != beforeOpen);
        w.redo();
        QCOMPARE(w.box()->Text(), beforeOpen);
        w.redo();
        QCOMPARE(w.box()->Text(), QString("opened"));
        w.undo();
        QCOMPARE(w.box()->Text(), beforeOpen);
    }

    // An edit ends the step: the old document is let go, and Undo undoes
    // the edit only.
    void anEditLetsTheOldDocumentGo()
    {
        Workbench w;
        w.box()->setText(QStringLiteral("old"));
        QPointer<QTextDocument> old(w.box()->document());
        w.open("{\\rtf1 opened}");
        QVERIFY(old); // kept for the undo
        QTest::keyClick(w.box(), Qt::Key_End);
        QTest::keyClicks(w.box(), QStringLiteral("!"));
        QVERIFY(!old);
        w.undo();
        QCOMPARE(w.box()->Text(), QString("opened"));
        w.undo();
        QCOMPARE(w.box()->Text(), QString("opened"));

        // So does an edit after the undo: the opened file is gone.
        w.open("{\\rtf1 second}");
        w.undo();
        QCOMPARE(w.box()->Text(), QString("opened"));
        QTest::keyClicks(w.box(), QStringLiteral("?")); // at the caret it had, the end
        w.redo();
        QCOMPARE(w.box()->Text(), QString("opened?"));
    }

    // Back to what the window held is a change like any other: its recovery
    // copy, removed by the open, is written again.
    void recoveryCopyFollowsTheUndo()
    {
        QTemporaryDir folder;
        RecoverySettings settings;
        settings.folder = folder.filePath(QStringLiteral("recovery"));
        settings.intervalMs = 60000;
        settings.pauseMs = 20;
        setRecoverySettings(settings);
        setRecoveryCopiesEnabled(true);
        {
            Workbench w;
            RecoveryScheduler *scheduler = w.frame.findChild<RecoveryScheduler *>();
            QVERIFY(scheduler);
            QTest::keyClicks(w.box(), QStringLiteral("unsaved"));
            const QString file = scheduler->copyFileOf(w.doc);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
            w.open("{\\rtf1 opened}");
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), 20000);
            w.undo();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file), 20000);
            const std::optional<RecoveryCopy> copy = decodeRecoveryCopy(readFileBytes(file));
            QVERIFY(copy);
            QVERIFY2(copy->rtf.contains("unsaved"), copy->rtf.constData());
        }
        setRecoveryCopiesEnabled(false);
        setRecoverySettings(std::nullopt);
    }

    // The box's context menu offers the same step under Undo and Redo.
    void contextMenuTakesTheStepToo()
    {
        Workbench w;
        w.frame.show();
        w.box()->setText(QStringLiteral("old"));
        w.open("{\\rtf1 opened}");
        for (const char *name : {"edit-undo", "edit-redo"}) {
            const QPoint at(5, 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, w.box()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(w.box()->viewport(), &event);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *item = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->objectName() == QLatin1String(name))
                    item = action;
            }
            QVERIFY(item);
            QVERIFY(item->isEnabled());
            item->trigger();
            menu->close();
            QCOMPARE(w.box()->Text(), QString(name == QByteArray("edit-undo") ? "old" : "opened"));
        }
    }

    // A failed open is no step: Undo undoes the user's own last edit.
    void failedOpenIsNoStep()
    {
        Workbench w;
        QTest::keyClicks(w.box(), QStringLiteral("ab"));
        w.scripted.fileAnswers << w.dir.filePath(QStringLiteral("missing.TLO"));
        w.scripted.messageAnswers << MsgAnswer::OK;
        w.frame.menuItem(QStringLiteral("open"))->trigger();
        QCOMPARE(w.scripted.messages().size(), 1);
        w.undo();
        QCOMPARE(w.box()->Text(), QString());
    }
};

QTEST_MAIN(OpenUndoTest)
#include "test_open_undo.moc"
