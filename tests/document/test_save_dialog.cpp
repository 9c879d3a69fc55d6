// Where the open and save dialogs start, the name the save dialog offers,
// and the question before a save replaces a file that is not the window's own.
#include "CommonDialog.h"
#include "FileHistory.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QMdiArea>
#include <QSettings>
#include <QTemporaryDir>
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
        doc->T1->setText(QStringLiteral("window text"));
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    ShownDialog lastOf(const QString &kind) const
    {
        for (auto it = scripted.shown.crbegin(); it != scripted.shown.crend(); ++it)
            if (it->kind == kind)
                return *it;
        return {};
    }
    int count(const QString &kind) const
    {
        return int(std::count_if(scripted.shown.begin(), scripted.shown.end(),
                                 [&](const ShownDialog &d) { return d.kind == kind; }));
    }
};

const QByteArray kOther = "{\\rtf1\\ansi other file\\par}";

} // namespace

class SaveDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void dialogsStartInTheFolderLastUsed();
    void saveOffersTheWindowsOwnFile();
    void replaceQuestion_data();
    void replaceQuestion();
    void savePromptAsksToo();

private:
    QTemporaryDir settings_;
};

void SaveDialogTest::initTestCase()
{
    QVERIFY(settings_.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
}

void SaveDialogTest::init()
{
    QSettings(QStringLiteral("Tulivo"), QStringLiteral("Tulivo")).clear();
}

void SaveDialogTest::dialogsStartInTheFolderLastUsed()
{
    Workbench w;
    // Nothing used yet: the dialogs start where the system puts them.
    w.frame.menuItem("open")->trigger();
    QCOMPARE(w.lastOf("open").startAt, QString());

    // A folder chosen in the save dialog is where the open dialog starts
    // next, in this run and the next one (the settings keep it).
    QVERIFY(QDir(w.dir.path()).mkdir("letters"));
    const QString saved = w.path("letters/one.TLO");
    w.scripted.fileAnswers << saved;
    w.frame.menuItem("save")->trigger();
    QVERIFY(QFile::exists(saved));
    w.frame.menuItem("open")->trigger();
    QCOMPARE(w.lastOf("open").startAt, w.path("letters"));

    // And one opened from: the save dialog of a new window starts there.
    QVERIFY(QDir(w.dir.path()).mkdir("other"));
    const QString opened = w.path("other/two.TLO");
    writeFileBytes(opened, kOther);
    w.frame.menuItem("new")->trigger();
    w.scripted.fileAnswers << opened;
    w.frame.menuItem("open")->trigger();
    QCOMPARE(w.frame.activeDocument()->T1->Text().trimmed(), QString("other file"));
    w.frame.menuItem("new")->trigger();
    w.frame.menuItem("save")->trigger(); // cancelled
    QCOMPARE(w.lastOf("save").startAt, w.path("other"));
    QCOMPARE(fileHistory::lastFolder(), w.path("other"));
}

void SaveDialogTest::saveOffersTheWindowsOwnFile()
{
    Workbench w;
    const QString opened = w.path("opened.TLO");
    writeFileBytes(opened, kOther);
    w.scripted.fileAnswers << opened;
    w.frame.menuItem("open")->trigger();
    QCOMPARE(w.doc->filePath(), opened);

    // The save dialog offers the file the window was opened from; taking it
    // (Enter) saves over it without a question.
    w.doc->T1->setText(QStringLiteral("changed text"));
    w.scripted.fileAnswers << opened;
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.lastOf("save").startAt, opened);
    QCOMPARE(w.scripted.messages().size(), 0);
    QVERIFY(readFileBytes(opened).contains("changed text"));

    // Saved under another name, the window's file is that one from now on.
    const QString renamed = w.path("renamed.TLO");
    w.scripted.fileAnswers << renamed << QString();
    w.frame.menuItem("save")->trigger();
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.lastOf("save").startAt, renamed);
    QCOMPARE(w.doc->filePath(), renamed);

    // A cancelled dialog still hands back no name, not the offered one.
    QCOMPARE(w.doc->cd1->FileName, QString());
}

void SaveDialogTest::replaceQuestion_data()
{
    QTest::addColumn<QString>("target"); // "own", "other" (exists), "new"
    QTest::addColumn<MsgAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");
    QTest::newRow("own file, Yes") << "own" << MsgAnswer::Yes << false << true;
    QTest::newRow("own file, No") << "own" << MsgAnswer::No << false << true;
    QTest::newRow("other existing file, Yes") << "other" << MsgAnswer::Yes << true << true;
    QTest::newRow("other existing file, No") << "other" << MsgAnswer::No << true << false;
    QTest::newRow("new file, Yes") << "new" << MsgAnswer::Yes << false << true;
    QTest::newRow("new file, No") << "new" << MsgAnswer::No << false << true;
}

void SaveDialogTest::replaceQuestion()
{
    QFETCH(QString, target);
    QFETCH(MsgAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    Workbench w;
    const QString own = w.path("own.TLO");
    w.scripted.fileAnswers << own;
    w.frame.menuItem("save")->trigger();
    QCOMPARE(w.doc->filePath(), own);
    w.scripted.shown.clear();

    const QString other = w.path("other.TLO");
    writeFileBytes(other, kOther);
    const QString path = target == "own" ? own : target == "other" ? other : w.path("new.TLO");
    // The own file named another way is still the own file.
    const QString chosen = target == "own" ? w.path("./sub/../own.TLO") : path;
    QVERIFY(QDir(w.dir.path()).mkpath("sub"));
    w.doc->T1->setText(QStringLiteral("second version"));
    w.scripted.messageAnswers << answer;
    // After a No the save dialog comes again; this time it is cancelled.
    w.scripted.fileAnswers << chosen << QString();
    w.frame.menuItem("save")->trigger();

    QCOMPARE(w.scripted.messages().size(), asked ? 1 : 0);
    if (asked) {
        const ShownDialog question = w.scripted.messages().first();
        QCOMPARE(question.text, QDir::toNativeSeparators(path) + " already exists. Do you want to replace it?");
        QCOMPARE(question.buttons, MsgButtons::YesNo);
        QCOMPARE(question.parent, w.doc);
    } else {
        w.scripted.messageAnswers.clear();
    }
    QCOMPARE(readFileBytes(path).contains("second version"), written);
    if (!written)
        QCOMPARE(readFileBytes(path), kOther);
    QCOMPARE(w.count("save"), written ? 1 : 2);
    QCOMPARE(w.doc->filePath(), written ? path : own);
}

void SaveDialogTest::savePromptAsksToo()
{
    // Closing the window, Yes to saving, onto another file: the same question;
    // No to it and a cancelled dialog keep the window open.
    Workbench w;
    const QString other = w.path("other.TLO");
    writeFileBytes(other, kOther);
    w.scripted.messageAnswers << MsgAnswer::Yes << MsgAnswer::No;
    w.scripted.fileAnswers << other << QString();
    w.frame.workspace()->closeActiveSubWindow();
    QCOMPARE(w.scripted.messages().size(), 2);
    QCOMPARE(readFileBytes(other), kOther);
    QCOMPARE(w.frame.workspace()->subWindowList().size(), 1);
    QVERIFY(w.frame.activeDocument());

    w.scripted.messageAnswers << MsgAnswer::Yes << MsgAnswer::Yes;
    w.scripted.fileAnswers << other;
    w.frame.workspace()->closeActiveSubWindow();
    QVERIFY(readFileBytes(other).contains("window text"));
    QTRY_COMPARE(w.frame.workspace()->subWindowList().size(), 0);
}

QTEST_MAIN(SaveDialogTest)
#include "test_save_dialog.moc"
