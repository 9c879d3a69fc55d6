// What a long, lazily laid out document shows on the screen after the
// moves a user makes is what a fresh drawing of the view shows: no line
// drawn twice, none torn, when estimated heights become exact while the
// view scrolls (a drag of the scroll bar, then the wheel) or while the
// user clicks and types. The screen's pixels are read back from the
// window's backing store (the offscreen platform keeps them), the fresh
// drawing comes from QWidget::grab.
#include "LazyDocumentLayout.h"
#include "RichTextBox.h"
#include "TestSupport.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

#include <cstring>

namespace {

QString words(int count, int seed)
{
    static const char *const vocabulary[] = {"lorem", "ipsum", "dolor", "sit", "amet", "elit", "sed", "do",
                                              "eiusmod", "tempor", "labore", "magna", "aliqua", "veniam"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QLatin1String(vocabulary[(i * 7 + seed * 3) % 14]);
    }
    return text;
}

// Paragraphs whose heights the estimates miss, filled under a null page as
// a load fills a document.
void fill(RichTextBox &box, int paragraphs)
{
    QTextDocument *document = box.document();
    const QSizeF page = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    QTextCursor cursor(document);
    for (int i = 0; i < paragraphs; ++i) {
        QTextCharFormat format;
        const bool large = (i / 7) % 3 == 0;
        format.setFontPointSize(large ? 22 : 8);
        cursor.insertText(words(large ? 4 + i % 5 : 30 + (i * 13) % 70, i), format);
        if (i + 1 < paragraphs)
            cursor.insertBlock();
    }
    document->setPageSize(page);
}

void settle(RichTextBox &box)
{
    for (int round = 0; round < 20; ++round) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
    (void)box;
}

// What the screen shows of the viewport against a fresh drawing of it.
bool screenMatchesFreshDrawing(RichTextBox &box, QString *why)
{
    QWidget *viewport = box.viewport();
    QWidget *window = box.window();
    const QPoint at = viewport->mapTo(window, QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), at.x(), at.y(), viewport->width(), viewport->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != fresh.size()) {
        *why = QStringLiteral("sizes differ");
        return false;
    }
    for (int y = 0; y < shown.height(); ++y) {
        if (std::memcmp(shown.constScanLine(y), fresh.constScanLine(y), size_t(shown.bytesPerLine())) != 0) {
            *why = QStringLiteral("row %1 of the viewport differs from a fresh drawing").arg(y);
            return false;
        }
    }
    return true;
}

} // namespace

class TestLazyRepaint : public QObject
{
    Q_OBJECT

private slots:
    void screenShowsTheLayout_data();
    void screenShowsTheLayout();
};

void TestLazyRepaint::screenShowsTheLayout_data()
{
    QTest::addColumn<QString>("moves");
    QTest::newRow("scroll bar dragged, then the wheel up") << QStringLiteral("drag wheel-up");
    QTest::newRow("scroll bar dragged, then the wheel down") << QStringLiteral("drag wheel-down");
    QTest::newRow("scroll bar dragged, a click, typing") << QStringLiteral("drag click type");
    QTest::newRow("a page down, a click, typing") << QStringLiteral("page click type");
}

void TestLazyRepaint::screenShowsTheLayout()
{
    QFETCH(QString, moves);
    QApplication::setCursorFlashTime(0); // a caret that blinks would differ between the two
    RichTextBox box;
    box.resize(520, 420);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fill(box, 6000);
    auto *layout = qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout());
    QVERIFY(layout);
    settle(box);
    QScrollBar *bar = box.verticalScrollBar();
    QWidget *viewport = box.viewport();
    for (const QString &move : moves.split(QLatin1Char(' '))) {
        if (move == QLatin1String("drag")) {
            // A drag: the slider moves by steps, each one a new place.
            bar->setSliderDown(true);
            for (int step = 1; step <= 4; ++step) {
                bar->setSliderPosition(bar->maximum() * (20 + step) / 50);
                settle(box);
            }
            bar->setSliderDown(false);
        } else if (move == QLatin1String("page")) {
            bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        } else if (move.startsWith(QLatin1String("wheel"))) {
            const int delta = move.endsWith(QLatin1String("up")) ? 120 : -120;
            for (int turn = 0; turn < 6; ++turn) {
                const QPointF centre = QPointF(viewport->rect().center());
                QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(viewport, &wheel);
                settle(box);
            }
        } else if (move == QLatin1String("click")) {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(60, viewport->height() / 3));
        } else if (move == QLatin1String("type")) {
            for (int i = 0; i < 40; ++i) {
                QTest::keyClicks(&box, QStringLiteral("typing "));
                if (i % 10 == 9)
                    QTest::keyClick(&box, Qt::Key_Return);
                settle(box);
            }
        }
        settle(box);
        QString why;
        QVERIFY2(screenMatchesFreshDrawing(box, &why), qPrintable(move + QStringLiteral(": ") + why));
    }
    QVERIFY2(!layout->isComplete(), "laid out to the end: the test shows nothing");
}

QTEST_MAIN(TestLazyRepaint)
#include "test_lazy_repaint.moc"
