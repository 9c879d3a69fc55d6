// Open, Save and Print of a document, and the save prompt of a closing window.
#include "CommonDialog.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// A frame with one new document window holding `text`.
struct Workbench
{
    // Members are destroyed in reverse order: first the temporary directory with whatever was
    // saved into it, then the scripted answers, and the frame with its windows last.
    frmMain frame;
    ScriptedInteraction scripted;
    QTemporaryDir dir;
    // Not owned here. It dangles once the window has closed and been deleted, so a test that
    // closes the window needs its own QPointer.
    Form1 *doc = nullptr;

    explicit Workbench(const QString &text = QString())
    {
        // The window comes from the frame's own menu item, so it is a child of the workspace and
        // the active document when the next line asks for it.
        frame.menuItem(QStringLiteral("new"))->trigger();
        doc = frame.activeDocument();
        doc->T1->setText(text);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
};

// The "-" sends the text to standard output instead of a file. simplified() turns line breaks and
// page feeds into single blanks, so two printed lines "alpha beta" and "gamma delta" come back as
// "alpha beta gamma delta". If the program does not start, the result is empty.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Each test queues answers in ScriptedInteraction before it triggers a command, then checks what
// was recorded in shown, what lies in the temporary directory and what the document holds. Answers
// are used in the order they were queued, with separate queues for file dialogs, messages and
// print dialogs.
class DocumentFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void nothingWithoutDocument_data();
    void nothingWithoutDocument();
    void cancelledDialogsChangeNothing();
    void saveUsesTypedNameAndReplaces();
    void openReplacesContent();
    void failingOpenReportsAndKeepsDocument_data();
    void failingOpenReportsAndKeepsDocument();
    void failingSaveKeepsOldFile();
    void savePrompt_data();
    void savePrompt();
    void ctrlF4ClosesThroughPrompt();
    void printDialogSetUp();
    void printsSelectionOrWholeDocument();
    void formattingSurvivesSaveAndOpen();
};

// Each row names the route and the command, joined by a colon. Six commands, each without a child
// and with a foreign one, give 12 rows.
void DocumentFilesTest::nothingWithoutDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("otherChildActive");
    for (const char *how : {"menu:open", "menu:save", "menu:print", "tool:Open", "tool:Save", "tool:Print"}) {
        QTest::addRow("%s, no child", how) << how << false;
        QTest::addRow("%s, other child", how) << how << true;
    }
}

void DocumentFilesTest::nothingWithoutDocument()
{
    QFETCH(QString, how);
    QFETCH(bool, otherChildActive);
    frmMain frame;
    ScriptedInteraction scripted;
    if (otherChildActive) {
        // A child that is no document window (as the about box is).
        QMdiSubWindow *child = frame.workspace()->addSubWindow(new QWidget);
        child->show();
        frame.workspace()->setActiveSubWindow(child);
    }
    // Takes everything after the first colon: "menu:open" gives "open", "tool:Open" gives "Open".
    // The menu and the tool bar spell their names with different case, so the rows must keep it.
    const QString what = how.section(':', 1);
    if (how.startsWith("menu"))
        frame.menuItem(what)->trigger();
    else
        frame.tbToolBar_ButtonClick(what);
    // No answer was queued, so the command has to stop before it shows a dialog or a message.
    QCOMPARE(scripted.shown.size(), 0);
}

void DocumentFilesTest::cancelledDialogsChangeNothing()
{
    Workbench w("abc");
    // An empty file name stands for a cancelled dialog. The first answer goes to Open, the second
    // to Save.
    w.scripted.fileAnswers << "" << "";
    w.frame.menuItem("open")->trigger();
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.scripted.shown.size(), 2);
    const ShownDialog open = w.scripted.shown.at(0);
    QCOMPARE(open.kind, QString("open"));
    QCOMPARE(open.title, QString("Tulivo Open"));
    QCOMPARE(open.filter, QString("Tulivo Files (*.TLO)"));
    QCOMPARE(open.parent, w.doc);
    const ShownDialog save = w.scripted.shown.at(1);
    QCOMPARE(save.kind, QString("save"));
    QCOMPARE(save.title, QString("Tulivo: Save Document "));
    QCOMPARE(save.filter, QString("Tulivo Files (*.TLO)"));
    QCOMPARE(w.doc->T1->Text(), QString("abc"));
    // The dialog object must come out of both cancels as it went in, with no name left over and no
    // change to CancelError.
    QCOMPARE(w.doc->cd1->FileName, QString());
    QCOMPARE(w.doc->cd1->CancelError, false);
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), QStringList());
}

void DocumentFilesTest::saveUsesTypedNameAndReplaces()
{
    Workbench w("first");
    const QString plain = w.path("letter"); // typed without an extension
    writeFileBytes(plain, "old content");
    w.scripted.fileAnswers << plain;
    // Another file is replaced once the user says so (see test_save_dialog).
    w.scripted.messageAnswers << MsgAnswer::Yes;
    w.frame.tbToolBar_ButtonClick("Save");
    // The listing must hold exactly this one name: no extension was appended, and no helper file
    // was left beside it.
    QCOMPARE(QDir(w.dir.path()).entryList(QDir::Files), QStringList({"letter"}));
    QVERIFY(readFileBytes(plain).startsWith("{\\rtf1"));
    QVERIFY(readFileBytes(plain).contains("first"));
    // The one message is the question about replacing the file; a successful save reports nothing.
    QCOMPARE(w.scripted.messages().size(), 1);
    QCOMPARE(w.doc->windowTitle(), QString("Tulivo Document 1"));

    // The next save asks for a name again.
    w.scripted.fileAnswers << w.path("second.TLO");
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.scripted.shown.size(), 3); // save dialog, question, save dialog
    QCOMPARE(w.scripted.shown.last().kind, QString("save"));
    QVERIFY(QFile::exists(w.path("second.TLO")));
}

void DocumentFilesTest::openReplacesContent()
{
    Workbench w("text that is replaced");
    const QString file = w.path("in.TLO");
    // Font size in RTF counts half points, so \fs40 is 20 pt. The control words must not turn up
    // as text, and trimmed() below drops the line end that \par may leave.
    writeFileBytes(file, "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0\\fs40 new \\b text\\b0\\par}");
    w.scripted.fileAnswers << file;
    w.frame.tbToolBar_ButtonClick("Open");
    QCOMPARE(w.doc->T1->Text().trimmed(), QString("new text"));
    QCOMPARE(w.scripted.messages().size(), 0);
    // The file is loaded into the window that was active; no second window is opened for it.
    QCOMPARE(w.frame.workspace()->subWindowList().size(), 1);
    QCOMPARE(w.doc->windowTitle(), QString("Tulivo Document 1"));
}

// The rows fail at different stages: there is no file, the name belongs to a directory, or the
// file opens but cannot be read. The document must survive all of them.
void DocumentFilesTest::failingOpenReportsAndKeepsDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << "missing.TLO";
    QTest::newRow("directory") << "folder.TLO";
#ifdef Q_OS_LINUX
    // Opens, then fails on the first read.
    QTest::newRow("read error") << "/proc/self/mem";
#endif
}

void DocumentFilesTest::failingOpenReportsAndKeepsDocument()
{
    QFETCH(QString, name);
    Workbench w("keep me");
    // Made for every row, though only the "directory" row opens it.
    QDir(w.dir.path()).mkdir("folder.TLO");
    w.doc->T1->selectAll();
    // Bold is set so that the last check can tell an untouched document from one that was emptied
    // and refilled with the same plain text.
    w.doc->T1->setSelBold(true);
    w.scripted.fileAnswers << (QDir::isAbsolutePath(name) ? name : w.path(name));
    w.frame.menuItem("open")->trigger();
    const QList<ShownDialog> messages = w.scripted.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, QString("Tulivo"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Critical);
    QCOMPARE(messages.at(0).buttons, MsgButtons::OK);
    QVERIFY2(messages.at(0).text.contains(name), qPrintable(messages.at(0).text));
    // The message gives the name once and stays on one line, so a system error text that repeats
    // the path or adds a line break would fail here.
    QCOMPARE(messages.at(0).text.count(name), 1);
    QVERIFY(!messages.at(0).text.contains('\n'));
    QCOMPARE(w.doc->T1->Text(), QString("keep me"));
    QVERIFY(w.doc->T1->SelBold());
}

void DocumentFilesTest::failingSaveKeepsOldFile()
{
    // 20000 characters are far more than the limit of 4096 set below, so the save breaks off after
    // it has begun.
    Workbench w(QString(20000, 'x'));
    const QString target = w.path("kept.TLO");
    writeFileBytes(target, "old content");
    {
        // The inner block ends the limit before the file is read back and before the second save,
        // which has to fail for a reason of its own.
        FileSizeLimit limit(4096);
        w.scripted.fileAnswers << target;
        w.scripted.messageAnswers << MsgAnswer::Yes; // replace the other file
        w.frame.menuItem("save")->trigger();
    }
    QCOMPARE(readFileBytes(target), QByteArray("old content"));
    // The first message is the question about replacing, the second the report of the failure.
    QCOMPARE(w.scripted.messages().size(), 2);
    QCOMPARE(w.scripted.messages().at(1).icon, MsgIcon::Critical);
    QVERIFY(w.scripted.messages().at(1).text.contains("kept.TLO"));

    // A path that cannot be written at all: its folder is a file.
    w.scripted.fileAnswers << w.path("kept.TLO/inside.TLO");
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.scripted.messages().size(), 3);
    QCOMPARE(readFileBytes(target), QByteArray("old content"));
}

// The window may close only after a finished save or a "no". Whatever stops the save, be it a
// cancel or an error, keeps the window and its text.
void DocumentFilesTest::savePrompt_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveTo"); // "" cancels the dialog; "-" shows none
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<int>("errorMessages");
    QTest::newRow("yes, saved") << int(MsgAnswer::Yes) << "out.TLO" << true << true << 0;
    // Asked to save and then cancelled, the dialog's cancel is the prompt's.
    QTest::newRow("yes, dialog cancelled") << int(MsgAnswer::Yes) << "" << false << false << 0;
    // The folder is never created, so the write fails after the dialog was answered; one error
    // message follows the prompt.
    QTest::newRow("yes, save fails") << int(MsgAnswer::Yes) << "nofolder/out.TLO" << false << false << 1;
    QTest::newRow("no") << int(MsgAnswer::No) << "-" << true << false << 0;
    QTest::newRow("cancel") << int(MsgAnswer::Cancel) << "-" << false << false << 0;
}

void DocumentFilesTest::savePrompt()
{
    QFETCH(int, answer);
    QFETCH(QString, saveTo);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    QFETCH(int, errorMessages);
    Workbench w("unsaved words");
    // Turns null when the window is deleted, so the test can ask whether it is gone without
    // touching a dangling pointer.
    QPointer<Form1> doc(w.doc);
    w.scripted.messageAnswers << MsgAnswer(answer);
    // The order matters: the prompt takes the first answer, and each expected error message takes
    // one OK after it.
    for (int i = 0; i < errorMessages; ++i)
        w.scripted.messageAnswers << MsgAnswer::OK;
    if (saveTo != "-")
        w.scripted.fileAnswers << (saveTo.isEmpty() ? QString() : w.path(saveTo));
    w.frame.workspace()->currentSubWindow()->close();
    // A deferred delete waits for an event loop, and none runs here. Sending it by hand makes doc
    // null before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const ShownDialog prompt = w.scripted.shown.at(0);
    QCOMPARE(prompt.text, QString("File is not saved. Do you want to save it now ?"));
    QCOMPARE(prompt.title, QString("Save program"));
    QCOMPARE(prompt.icon, MsgIcon::Information);
    QCOMPARE(prompt.buttons, MsgButtons::YesNoCancel);
    if (saveTo != "-") {
        QCOMPARE(w.scripted.shown.at(1).kind, QString("save"));
        QCOMPARE(w.scripted.shown.at(1).title, QString("Tulivo: Save Document "));
        QCOMPARE(w.scripted.shown.at(1).parent, w.doc); // the closing window's own dialog
    }
    // Save dialogs are not counted among the messages, so only the prompt and the errors add up:
    // "yes, save fails" gives 1 + 1 = 2.
    QCOMPARE(w.scripted.messages().size(), 1 + errorMessages);
    QCOMPARE(doc.isNull(), closes);
    QCOMPARE(w.frame.workspace()->subWindowList().size(), closes ? 0 : 1);
    if (!closes)
        QCOMPARE(doc->T1->Text(), QString("unsaved words"));
    QCOMPARE(QFile::exists(w.path("out.TLO")), saved);
    QCOMPARE(w.scripted.unscripted, 0);
}

void DocumentFilesTest::ctrlF4ClosesThroughPrompt()
{
    // The document is empty and nothing is typed into it, yet closing it still has to ask.
    Workbench w;
    w.frame.show();
    // Qt matches shortcuts against the active window, so the key press has to wait until the frame
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(&w.frame));
    w.scripted.messageAnswers << MsgAnswer::No;
    QTest::keyClick(w.doc->T1, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w.scripted.messages().size(), 1);
    QCOMPARE(w.frame.workspace()->subWindowList().size(), 0);
}

void DocumentFilesTest::printDialogSetUp()
{
    Workbench w("abc");
    // Both print dialogs are cancelled, so this test only sees how they were set up.
    w.scripted.printAnswers << false << false;
    w.frame.menuItem("print")->trigger();       // the document's own dialog
    // Select only now: the first dialog must come up without a preselected selection, the second
    // with one.
    w.doc->T1->selectAll();
    w.frame.tbToolBar_ButtonClick("Print");     // the frame's dialog
    QCOMPARE(w.scripted.shown.size(), 2);
    QCOMPARE(w.scripted.shown.at(0).title, QString("Print"));
    QCOMPARE(w.scripted.shown.at(0).parent, w.doc);
    QVERIFY(!w.scripted.shown.at(0).selectionPreselected);
    QCOMPARE(w.doc->cd1->Flags, 264);
    QCOMPARE(w.scripted.shown.at(1).parent, &w.frame);
    QVERIFY(w.scripted.shown.at(1).selectionPreselected);
    QCOMPARE(w.frame.cd1->Flags, 265);
    // Unlike the document's own dialog object, the frame's has CancelError set, and still the
    // cancel must not reach the user as a message.
    QVERIFY(w.frame.cd1->CancelError);
    QCOMPARE(w.scripted.messages().size(), 0); // a cancel is silent
}

void DocumentFilesTest::printsSelectionOrWholeDocument()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    Workbench w;
    w.doc->T1->setFontName("Liberation Serif"); // a face with Latin letters to read back
    w.doc->T1->setText("alpha beta\ngamma delta");
    QString pdf;
    // Numbers the output: out1.pdf, then out2.pdf. The second check can therefore not read the
    // first print by mistake.
    int n = 0;
    // Sends the print into a PDF file whose text can be read back. The lambda holds pdf and n by
    // reference, so after each print pdf names the newest file.
    w.scripted.onPrint = [&](QPrinter &printer) {
        pdf = w.path(QStringLiteral("out%1.pdf").arg(++n));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The user picks "all pages": the selection is printed all the same.
        printer.setPrintRange(QPrinter::AllPages);
    };

    w.scripted.printAnswers << true;
    w.frame.menuItem("print")->trigger();
    QCOMPARE(pdfText(pdf), QString("alpha beta gamma delta"));

    QTextCursor c = w.doc->T1->textCursor();
    // In "alpha beta\ngamma delta" the b of "beta" is at 6, the line break at 10 and the blank
    // after "gamma" at 16, so 6 to 16 takes ten characters across two paragraphs.
    c.setPosition(6);
    c.setPosition(16, QTextCursor::KeepAnchor); // "beta\ngamma"
    w.doc->T1->setTextCursor(c);
    w.scripted.printAnswers << true;
    w.frame.tbToolBar_ButtonClick("Print");
    QCOMPARE(pdfText(pdf), QString("beta gamma"));
}

void DocumentFilesTest::formattingSurvivesSaveAndOpen()
{
    Workbench w;
    w.frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.frame));
    RichTextBox *t1 = w.doc->T1;
    t1->setFocus();
    QTest::keyClicks(t1, "kaTal");
    t1->selectAll();
    t1->setSelFontSize(20);
    QTextCursor c = t1->textCursor();
    c.setPosition(1);
    // Positions lie between characters: 1 to 3 in "kaTal" is "aT", and 4 to 5 below is "l". The
    // "k" and the second "a" keep only the size, so the file has to switch formats on and off
    // within one word.
    c.setPosition(3, QTextCursor::KeepAnchor);
    t1->setTextCursor(c);
    t1->setSelBold(true);
    t1->setSelItalic(true);
    t1->setSelColor(QColor(200, 0, 40));
    c.setPosition(4);
    c.setPosition(5, QTextCursor::KeepAnchor);
    t1->setTextCursor(c);
    t1->setSelUnderline(true);
    t1->setSelAlignment(2);

    const QString file = w.path("round.TLO");
    // The same path is queued twice, first for the save and then for the open.
    w.scripted.fileAnswers << file << file;
    w.frame.menuItem("save")->trigger();
    // The new window becomes the active one, so the open below fills it and leaves the original
    // for comparison.
    w.frame.menuItem("new")->trigger();
    Form1 *other = w.frame.activeDocument();
    QVERIFY(other != w.doc);
    w.frame.menuItem("open")->trigger();
    RichTextBox *back = other->T1;
    QCOMPARE(back->Text(), t1->Text());
    for (int pos = 0; pos < t1->TextLength(); ++pos) {
        QTextCursor a(t1->document()), b(back->document());
        // A cursor's charFormat() describes the character before it, so pos + 1 reads the
        // character at index pos: position 1 gives the "k".
        a.setPosition(pos + 1);
        b.setPosition(pos + 1);
        // resolve() fills in what the character format leaves unset from the document's default
        // font. The comparison is about the font in effect, not about which properties were
        // written out.
        const QFont fa = a.charFormat().font().resolve(t1->document()->defaultFont());
        const QFont fb = b.charFormat().font().resolve(back->document()->defaultFont());
        QCOMPARE(fb.family(), fa.family());
        QCOMPARE(fb.pointSizeF(), fa.pointSizeF());
        QCOMPARE(fb.bold(), fa.bold());
        QCOMPARE(fb.italic(), fa.italic());
        QCOMPARE(fb.underline(), fa.underline());
        QCOMPARE(b.charFormat().foreground().color(), a.charFormat().foreground().color());
        // The mask drops the vertical flags, leaving only the horizontal alignment that
        // setSelAlignment is there to change.
        QCOMPARE(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 a.blockFormat().alignment() & Qt::AlignHorizontal_Mask);
    }
    QCOMPARE(w.scripted.messages().size(), 0);
}

QTEST_MAIN(DocumentFilesTest)
#include "test_document_files.moc"
