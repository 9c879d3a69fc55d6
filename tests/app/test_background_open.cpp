// A large file is opened on a worker thread: the program keeps answering,
// the status bar shows how far the read is, keys typed meanwhile are
// refused and said so, and Esc or closing the window cancels the open with
// the window left as it was. The reading thread is held at a gate the test
// opens, so nothing here hangs on the machine's speed.
#include "BackgroundOpen.h"
#include "Command.h"
#include "Form1.h"
#include "OpenUndo.h"
#include "ReadGate.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A glyph-font RTF document of about `bytes` bytes, ending in `marker`.
QByteArray largeDocument(qsizetype bytes, const QByteArray &marker)
{
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0\\fs32 ";
    const QByteArray paragraph = "\\'e0\\'e1 {\\b kaa} \\'f0 plain words of a line\\par\n";
    rtf.reserve(bytes + 100);
    while (rtf.size() < bytes)
        rtf += paragraph;
    return rtf + marker + "}";
}

QString statusText(frmMain &frame) { return frame.statusBar()->currentMessage(); }

QStringList captions(frmMain &frame)
{
    QStringList list;
    for (QMdiSubWindow *child : frame.workspace()->subWindowList(QMdiArea::CreationOrder))
        list.append(child->widget()->windowTitle());
    return list;
}

// What a window holds, to see that a cancelled or failed open left it so.
struct WindowState
{
    QString text;
    bool modified = false;
    bool undo = false;
    int caret = 0;
    QTextDocument *document = nullptr;

    static WindowState of(const Form1 &form)
    {
        return {form.T1->Text(), form.T1->document()->isModified(), form.T1->document()->isUndoAvailable(),
                form.T1->textCursor().position(), form.T1->document()};
    }
    bool operator==(const WindowState &other) const
    {
        return text == other.text && modified == other.modified && undo == other.undo && caret == other.caret
               && document == other.document;
    }
};

bool noOpenRunning(const QObject &frame) { return frame.findChildren<BackgroundOpen *>().isEmpty(); }

} // namespace

class BackgroundOpenTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void largeFileOpensWhileTheProgramAnswers();
    void cancelLeavesTheWindowAsItWas_data();
    void cancelLeavesTheWindowAsItWas();
    void failedReadStillReported_data();
    void failedReadStillReported();
    void newWindowsOpenInTurnAndEscDropsOne();
    void smallFileOpensAtOnce();
    void layoutMadeOnTheWorkerIsTheBoxsOwn_data();
    void layoutMadeOnTheWorkerIsTheBoxsOwn();
    void readFileStillCancelledWhileLaidOutAgain();

private:
    // A shown frame with one document window holding typed text.
    Form1 *documentWithTypedText();
    void openThroughDialog(const QString &path);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScriptedInteraction> script_;
    std::unique_ptr<frmMain> frame_;
    QString big_;
    const QByteArray marker_ = "endmarker";
};

void BackgroundOpenTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    script_ = std::make_unique<ScriptedInteraction>();
    big_ = dir_->filePath(QStringLiteral("big.TLO"));
    writeFileBytes(big_, largeDocument(BackgroundOpen::kLargeFile * 6, marker_));
    frame_ = std::make_unique<frmMain>();
    frame_->setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(frame_->loadAndShow());
}

void BackgroundOpenTest::cleanup()
{
    frame_.reset();
    script_.reset();
    dir_.reset();
}

Form1 *BackgroundOpenTest::documentWithTypedText()
{
    frame_->runCommand(Command::NewDocument);
    Form1 *form = frame_->activeDocument();
    QTest::keyClicks(form->T1, QStringLiteral("typed before"));
    return form;
}

void BackgroundOpenTest::openThroughDialog(const QString &path)
{
    script_->fileAnswers << path;
    frame_->runCommand(Command::OpenDocument);
}

void BackgroundOpenTest::largeFileOpensWhileTheProgramAnswers()
{
    ReadGate gate;
    Form1 *form = documentWithTypedText();
    const WindowState before = WindowState::of(*form);
    QPushButton *key = form->button(QStringLiteral("Command59"));
    QVERIFY(key && key->isEnabled());

    openThroughDialog(big_);
    QVERIFY(BackgroundOpen::of(*form)); // Open came back before the file was read

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(5);
    QTRY_VERIFY(gate.reached.load());
    QTRY_VERIFY(ticks >= 5); // the event loop runs while the reading thread is held
    QTRY_VERIFY2(statusText(*frame_).startsWith(QStringLiteral("Opening big.TLO: ")), qPrintable(statusText(*frame_)));
    QVERIFY(statusText(*frame_).contains(QStringLiteral("Esc cancels")));

    // Keys typed meanwhile are refused, and the status bar says so.
    QTest::keyClicks(form->T1, QStringLiteral("lost?"));
    QVERIFY(statusText(*frame_).contains(QStringLiteral("keys typed now are not taken")));
    QVERIFY(!key->isEnabled());
    QVERIFY(WindowState::of(*form) == before);

    gate.open = true;
    QTRY_VERIFY(noOpenRunning(*frame_));
    const QString text = form->T1->Text();
    QVERIFY(text.endsWith(QString::fromLatin1(marker_)));
    QVERIFY(!text.contains(QStringLiteral("lost?")));
    QVERIFY(!text.contains(QStringLiteral("typed before")));
    QVERIFY(!form->T1->document()->isModified());
    QVERIFY(!form->T1->isReadOnly());
    QVERIFY(key->isEnabled());
    QCOMPARE(form->filePath(), QFileInfo(big_).absoluteFilePath());
    QVERIFY(!statusText(*frame_).startsWith(QStringLiteral("Opening")));
    QCOMPARE(script_->shown.size(), 1); // the open dialog only: no message

    // The open is one step of undo.
    OpenUndo *undo = OpenUndo::of(*form->T1);
    QVERIFY(undo && undo->canUndoOpen());
    undo->undo();
    QCOMPARE(form->T1->Text(), before.text);
    undo->redo();
    QVERIFY(form->T1->Text().endsWith(QString::fromLatin1(marker_)));
}

void BackgroundOpenTest::cancelLeavesTheWindowAsItWas_data()
{
    QTest::addColumn<bool>("byClosing"); // else Esc in the box
    QTest::newRow("Esc") << false;
    QTest::newRow("closing the window, Cancel in its prompt") << true;
}

void BackgroundOpenTest::cancelLeavesTheWindowAsItWas()
{
    QFETCH(bool, byClosing);
    ReadGate gate;
    Form1 *form = documentWithTypedText();
    const WindowState before = WindowState::of(*form);
    openThroughDialog(big_);
    QTRY_VERIFY(gate.reached.load());
    QVERIFY(form->T1->isReadOnly());

    if (byClosing) {
        script_->messageAnswers << MsgAnswer::Cancel; // the save prompt: the window stays
        QVERIFY(!form->close());
        QCOMPARE(script_->shown.last().text, QStringLiteral("File is not saved. Do you want to save it now ?"));
    } else {
        QTest::keyClick(form->T1, Qt::Key_Escape);
    }
    QVERIFY(!BackgroundOpen::of(*form));
    QVERIFY(statusText(*frame_).contains(QStringLiteral("cancelled")));
    QVERIFY(!form->T1->isReadOnly());
    QVERIFY(form->button(QStringLiteral("Command59"))->isEnabled());
    QTRY_VERIFY(noOpenRunning(*frame_)); // the reading thread let go of its half-read document
    QCoreApplication::processEvents();
    QVERIFY(WindowState::of(*form) == before);
    QVERIFY(!OpenUndo::of(*form->T1)->canUndoOpen());
    QVERIFY(form->filePath().isEmpty());
    // Typing goes in again where it went before.
    QTest::keyClicks(form->T1, QStringLiteral("Z"));
    QVERIFY(form->T1->Text().contains(QStringLiteral("Z")));
}

void BackgroundOpenTest::failedReadStillReported_data()
{
    QTest::addColumn<bool>("newWindow"); // from the command line, else File > Open
    QTest::newRow("File > Open") << false;
    QTest::newRow("a new window") << true;
}

void BackgroundOpenTest::failedReadStillReported()
{
    QFETCH(bool, newWindow);
    ReadGate gate;
    gate.runOutOfMemory = true;
    gate.open = true;
    Form1 *form = documentWithTypedText();
    const WindowState before = WindowState::of(*form);
    if (newWindow)
        frame_->openHandedOverFiles({big_});
    else
        openThroughDialog(big_);
    QTRY_VERIFY(noOpenRunning(*frame_));
    QCoreApplication::processEvents();
    const QString expected = QStringLiteral("Cannot read \"%1\": there is not enough memory to open it")
                                 .arg(QDir::toNativeSeparators(big_));
    QCOMPARE(script_->shown.last().kind, QStringLiteral("message"));
    QCOMPARE(script_->shown.last().text, expected);
    QVERIFY(WindowState::of(*form) == before);
    QCOMPARE(captions(*frame_), QStringList{QStringLiteral("Tulivo Document 1")});
    QVERIFY(!form->T1->isReadOnly());
}

void BackgroundOpenTest::newWindowsOpenInTurnAndEscDropsOne()
{
    ReadGate gate;
    const QString small = dir_->filePath(QStringLiteral("small.TLO"));
    writeFileBytes(small, "{\\rtf1 small}");
    const QString second = dir_->filePath(QStringLiteral("second.TLO"));
    writeFileBytes(second, largeDocument(BackgroundOpen::kLargeFile * 2, "secondmarker"));

    frame_->openHandedOverFiles({big_, small, second});
    QTRY_VERIFY(gate.reached.load());
    QVERIFY(captions(*frame_).isEmpty()); // a window comes once its file is read
    QTRY_VERIFY(statusText(*frame_).startsWith(QStringLiteral("Opening big.TLO: ")));
    QTest::keyClicks(frame_->workspace(), QStringLiteral("q")); // no window to take it: said so
    QVERIFY(statusText(*frame_).contains(QStringLiteral("keys typed now are not taken")));
    QTest::keyClick(frame_->workspace(), Qt::Key_Escape); // no document window: Esc in the frame
    gate.open = true;
    QTRY_COMPARE(captions(*frame_).size(), 2);
    QTRY_VERIFY(noOpenRunning(*frame_));
    // The cancelled file used no window number; the others keep their order.
    QCOMPARE(captions(*frame_), (QStringList{QStringLiteral("Tulivo Document 1"), QStringLiteral("Tulivo Document 2")}));
    const QList<QMdiSubWindow *> children = frame_->workspace()->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(qobject_cast<Form1 *>(children.at(0)->widget())->T1->Text(), QStringLiteral("small"));
    RichTextBox *box = qobject_cast<Form1 *>(children.at(1)->widget())->T1;
    QVERIFY(box->Text().endsWith(QStringLiteral("secondmarker")));
    QVERIFY(!OpenUndo::of(*box)->canUndoOpen()); // a new window's file is no step of undo
    QCOMPARE(frame_->findChildren<Form1 *>().size(), 2); // the cancelled one's window is gone
    QVERIFY(script_->shown.isEmpty());
}

void BackgroundOpenTest::smallFileOpensAtOnce()
{
    const QString small = dir_->filePath(QStringLiteral("small.TLO"));
    writeFileBytes(small, "{\\rtf1 small}");
    Form1 *form = documentWithTypedText();
    openThroughDialog(small);
    QVERIFY(!BackgroundOpen::of(*form));
    QCOMPARE(form->T1->Text(), QStringLiteral("small"));
}

namespace {
// Where the box has its first paragraphs, its last and the document's size,
// and what a few points hit.
QList<QVariant> layoutOf(RichTextBox &box)
{
    QTextDocument *document = box.document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    QList<QVariant> seen{layout->documentSize()};
    QTextBlock block = document->begin();
    for (int i = 0; i < 30 && block.isValid(); ++i, block = block.next())
        seen << layout->blockBoundingRect(block);
    seen << layout->blockBoundingRect(document->lastBlock());
    for (int y = 5; y < 400; y += 37)
        seen << layout->hitTest(QPointF(40, y), Qt::FuzzyHit);
    return seen;
}
} // namespace

// The layout is made on the reading thread for the box's width; the box
// then shows, measures and hits the document as one loaded here would.
void BackgroundOpenTest::layoutMadeOnTheWorkerIsTheBoxsOwn_data()
{
    QTest::addColumn<int>("sliceMs"); // laying it out again on this thread, in turns of
    QTest::newRow("the program's slices") << -1;
    QTest::newRow("a paragraph a turn") << 0;
}

void BackgroundOpenTest::layoutMadeOnTheWorkerIsTheBoxsOwn()
{
    QFETCH(int, sliceMs);
    BackgroundOpen::setLayoutSliceMs(sliceMs);
    const auto restore = qScopeGuard([] { BackgroundOpen::setLayoutSliceMs(-1); });
    Form1 *form = documentWithTypedText();
    openThroughDialog(big_);
    QTRY_VERIFY(noOpenRunning(*frame_));
    RichTextBox &box = *form->T1;
    QVERIFY(box.Text().endsWith(QString::fromLatin1(marker_)));
    box.viewport()->repaint(); // draws with the fonts of this thread
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClicks(&box, QStringLiteral("x"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    box.moveCursor(QTextCursor::Start);
    const QList<QVariant> prepared = layoutOf(box);

    QVERIFY(box.LoadFile(big_)); // read and laid out on this thread, at the same width
    box.viewport()->repaint();
    QCOMPARE(layoutOf(box), prepared);
}

// Once the file is read, its first screen is laid out again here in turns
// of the event loop: meanwhile keys are still refused, and Esc still
// cancels, leaving the window as it was.
void BackgroundOpenTest::readFileStillCancelledWhileLaidOutAgain()
{
    BackgroundOpen::setLayoutSliceMs(0);
    const auto restore = qScopeGuard([] { BackgroundOpen::setLayoutSliceMs(-1); });
    Form1 *form = documentWithTypedText();
    const WindowState before = WindowState::of(*form);
    openThroughDialog(big_);
    BackgroundOpen *open = BackgroundOpen::of(*form);
    QVERIFY(open);
    while (!open->isRead())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCOMPARE(BackgroundOpen::of(*form), open); // still laying out, a paragraph a turn
    QCoreApplication::processEvents(); // one more turn: it goes on
    QCOMPARE(BackgroundOpen::of(*form), open);
    QVERIFY(form->T1->isReadOnly());
    QTest::keyClicks(form->T1, QStringLiteral("lost?"));
    QVERIFY(statusText(*frame_).contains(QStringLiteral("keys typed now are not taken")));
    QVERIFY(WindowState::of(*form) == before);

    QTest::keyClick(form->T1, Qt::Key_Escape);
    QVERIFY(!BackgroundOpen::of(*form));
    QTRY_VERIFY(noOpenRunning(*frame_));
    QCoreApplication::processEvents();
    QVERIFY(WindowState::of(*form) == before);
    QVERIFY(!form->T1->isReadOnly());
    QVERIFY(!OpenUndo::of(*form->T1)->canUndoOpen());
    QVERIFY(form->filePath().isEmpty());
}

QTEST_MAIN(BackgroundOpenTest)
#include "test_background_open.moc"
