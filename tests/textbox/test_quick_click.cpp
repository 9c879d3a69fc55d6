// A click, a drag and the clicks Qt keeps place the caret and the selection
// the same in a long document (where the box places a plain click itself)
// as in a short one (where Qt's text control does it).
#include "QuickClick.h"
#include "RichTextBox.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QtTest>

namespace {

// Joining with newlines gives one text block per line and no empty one at the end, so `paragraphs`
// is also the block count that is set against kQuickClickBlocks.
void fill(RichTextBox &box, int paragraphs)
{
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines << QStringLiteral("line %1 with some words in it").arg(i);
    box.setPlainText(lines.join(QLatin1Char('\n')));
}

// A move changes no button, hence NoButton for the event's own; the ones held down go in
// `buttons`, and they make the move part of a drag.
void move(QWidget *viewport, QPoint to, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(to), viewport->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &event);
}

} // namespace

// Each row builds a fresh box, asks it which text positions lie under two fixed points, plays one
// gesture there and compares the cursor with those positions. Nothing depends on font metrics
// written into the test.
class TestQuickClick : public QObject
{
    Q_OBJECT

private slots:
    void clicksPlaceTheCaret_data();
    void clicksPlaceTheCaret();
};

void TestQuickClick::clicksPlaceTheCaret_data()
{
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QString>("gesture");
    // One size is small and one lies past kQuickClickBlocks; with five gestures each, that makes
    // ten rows.
    for (const int paragraphs : {200, kQuickClickBlocks + 5000}) {
        const QByteArray size = paragraphs < kQuickClickBlocks ? "short: " : "long: ";
        for (const char *gesture : {"click", "drag", "shift-click", "double-click", "click in selection"})
            QTest::newRow(size + gesture) << paragraphs << QString::fromLatin1(gesture);
    }
}

void TestQuickClick::clicksPlaceTheCaret()
{
    QFETCH(int, paragraphs);
    QFETCH(QString, gesture);
    RichTextBox box;
    box.resize(500, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fill(box, paragraphs);
    // The scroll has to come before the positions are measured: the same viewport point names
    // other text afterwards.
    box.verticalScrollBar()->setValue(box.verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    QWidget *viewport = box.viewport();
    const QPoint first(60, 50), second(140, 170);
    const int firstAt = box.cursorForPosition(first).position();
    const int secondAt = box.cursorForPosition(second).position();
    // Guards the cases below: were both points to fall on nearly the same text, a drag that
    // selected next to nothing could pass.
    QVERIFY(secondAt > firstAt + 20);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // no click before counts with these

    if (gesture == QLatin1String("click")) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
        QCOMPARE(box.textCursor().position(), secondAt);
        QVERIFY(!box.textCursor().hasSelection());
    } else if (gesture == QLatin1String("drag")) {
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, first);
        // The drag goes by way of the midpoint, (100, 110), so the selection must follow more than
        // one move.
        move(viewport, (first + second) / 2, Qt::LeftButton);
        move(viewport, second, Qt::LeftButton);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, second);
        QCOMPARE(box.textCursor().anchor(), firstAt);
        QCOMPARE(box.textCursor().position(), secondAt);
    } else if (gesture == QLatin1String("shift-click")) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, first);
        // Lets the first click's double-click time run out, so that the second counts as a click
        // of its own.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, second);
        QCOMPARE(box.textCursor().anchor(), firstAt);
        QCOMPARE(box.textCursor().position(), secondAt);
    } else if (gesture == QLatin1String("double-click")) {
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, second);
        QVERIFY(box.textCursor().hasSelection());
        QVERIFY(box.textCursor().selectedText().size() < 12); // a word
    } else {
        // A press in the selection may start a drag: it keeps the selection.
        QTextCursor selection(box.document());
        selection.setPosition(firstAt);
        selection.setPosition(secondAt, QTextCursor::KeepAnchor);
        box.setTextCursor(selection);
        // The midpoint lies on a line between the two ends, inside the selection. The check comes
        // before the release, while the button is still down.
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, (first + second) / 2);
        QVERIFY(box.textCursor().hasSelection());
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, (first + second) / 2);
    }
}

QTEST_MAIN(TestQuickClick)
#include "test_quick_click.moc"
