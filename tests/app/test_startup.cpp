// Start-up: the splash window, then the main frame.
#include "ScriptedInteraction.h"
#include "Twips.h"
#include "MainFrameOpener.h"
#include "frmMain.h"

#include <QLabel>
#include <QMdiArea>
#include <QtTest>

// Drives the splash form through its timer and checks what becomes of the main frame. One test
// lets the event loop fire the timer; two call Timer1_Timer directly and fetch the frame with
// mainFrameOf. A callback given to mainFrameOpener receives the frame, so a test can count loads
// or make one fail, while ScriptedInteraction records messages and the exit code. Tests that
// obtain a frame delete it themselves.
class StartUpTest : public QObject
{
    Q_OBJECT
private slots:
    void splashWindowLooks();
    void splashOpensFrameAfterTwoSeconds();
    void timerActsOnce();
    void failedLoadNeverShowsFrame();
};

void StartUpTest::splashWindowLooks()
{
    auto *splash = new frmSplash(mainFrameOpener());
    QCOMPARE(splash->size(), twipsSize(7380, 4245));
    QVERIFY(splash->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(splash->palette().color(QPalette::Window), QColor(Qt::black));
    QCOMPARE(splash->Label2->text(), QString("3.0"));
    QCOMPARE(splash->Label1->text(), QString("Windows 98,XP"));
    QCOMPARE(splash->Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0x80, 0x00));
    QCOMPARE(splash->Timer1->interval(), 2000);
    QVERIFY(splash->Timer1->isActive());
    delete splash;
}

void StartUpTest::splashOpensFrameAfterTwoSeconds()
{
    ScriptedInteraction scripted;
    // QPointer turns null when the splash is destroyed. Nothing in this test deletes it, so the
    // wait below ends only once the splash has gone by itself.
    QPointer<frmSplash> splash = new frmSplash(mainFrameOpener());
    splash->show();
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 10000);
    // Qt's default coarse timers may fire up to 5% early, so 2000 ms can shrink to 1900.
    QVERIFY(clock.elapsed() >= 1900);
    frmMain *frame = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if ((frame = qobject_cast<frmMain *>(w)))
            break;
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    QVERIFY(frame->isMaximized());
    QCOMPARE(frame->windowTitle(), QString("Moravel : Tulivo"));
    QCOMPARE(frame->workspace()->subWindowList().size(), 0);
    QCOMPARE(scripted.shown.size(), 0);
    delete frame;
}

void StartUpTest::timerActsOnce()
{
    ScriptedInteraction scripted;
    int loads = 0;
    auto *splash = new frmSplash(mainFrameOpener([&](frmMain &) { ++loads; }));
    splash->Timer1_Timer();
    QPointer<frmMain> frame = mainFrameOf(*splash);
    QVERIFY(frame);
    // A second tick on the same splash must not load again: the count stays 1.
    splash->Timer1_Timer();
    QCOMPARE(loads, 1);
    QVERIFY(!splash->Timer1->isActive());
    QTRY_VERIFY(!splash->isVisible());
    delete frame;
}

void StartUpTest::failedLoadNeverShowsFrame()
{
    ScriptedInteraction scripted;
    auto *splash = new frmSplash(mainFrameOpener([](frmMain &frame) {
        // The throw comes during loading, when the frame already exists, so it must stay hidden
        // and the program end with code 1.
        frame.setCounterStep([](frmMain &) { throw LoadError("no usage counter file"); });
    }));
    splash->show();
    splash->Timer1_Timer();
    QPointer<frmMain> frame = mainFrameOf(*splash);
    QVERIFY(frame);
    QVERIFY(!frame->isVisible());
    QCOMPARE(scripted.endedWith, QList<int>({1}));
    QCOMPARE(scripted.messages().size(), 1);
    QCOMPARE(scripted.messages().at(0).title, QString("Error"));
    delete frame;
}

QTEST_MAIN(StartUpTest)
#include "test_startup.moc"
