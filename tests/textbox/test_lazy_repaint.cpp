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
#include <QClipboard>
#include <QMimeData>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

#include <cstring>

namespace {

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
        // Italic runs, whose letters reach past the lines they are set on.
        QTextCharFormat italic;
        italic.setFontPointSize(16);
        italic.setFontItalic(true);
        cursor.insertText(QLatin1Char(' ') + words(6 + i % 9, i + 1), italic);
        if (i + 1 < paragraphs)
            cursor.insertBlock();
    }
    document->setPageSize(page);
}

// A glyph-font document as the old program's rich-text control wrote
// them: words of codes 33-255 in runs of changing bold, italic and size,
// a paragraph about every 80 bytes; loaded as Open loads a file.
bool loadGlyphDocument(RichTextBox &box, const QString &path, int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}"
                     "\\viewkind4\\uc1\\pard\\f0\\fs32 ";
    uint32_t state = 12345;
    auto next = [&state](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    static const char *const toggles[] = {"\\b ", "\\b0 ", "\\i ", "\\i0 ", "\\fs28 ", "\\fs36 ", "\\fs32 "};
    for (int p = 0; p < paragraphs; ++p) {
        const int words = 4 + int(next(14));
        for (int w = 0; w < words; ++w) {
            if (next(4) == 0)
                rtf += toggles[next(7)];
            const int letters = 2 + int(next(7));
            for (int l = 0; l < letters; ++l) {
                const int code = 33 + int(next(223));
                if (code == '\\' || code == '{' || code == '}' || code >= 128)
                    rtf += "\\'" + QByteArray::number(code, 16).rightJustified(2, '0');
                else
                    rtf += char(code);
            }
            rtf += ' ';
        }
        rtf += "\\par\r\n";
    }
    rtf += "}";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size())
        return false;
    file.close();
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    return box.LoadFile(path);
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
    void tablePasteKeepsTheView_data();
    void tablePasteKeepsTheView();
};

void TestLazyRepaint::screenShowsTheLayout_data()
{
    QTest::addColumn<QString>("moves");
    QTest::addColumn<bool>("glyphFile");
    for (const bool glyphFile : {false, true}) {
        const QByteArray from = glyphFile ? "glyph-font file: " : "built: ";
        QTest::newRow(from + "scroll bar dragged, then the wheel up") << QStringLiteral("drag wheel-up") << glyphFile;
        QTest::newRow(from + "scroll bar dragged, then the wheel down") << QStringLiteral("drag wheel-down") << glyphFile;
        QTest::newRow(from + "scroll bar dragged, a click, typing") << QStringLiteral("drag click type") << glyphFile;
        QTest::newRow(from + "a page down, a click, typing") << QStringLiteral("page click type") << glyphFile;
    }
}

void TestLazyRepaint::screenShowsTheLayout()
{
    QFETCH(QString, moves);
    QFETCH(bool, glyphFile);
    QApplication::setCursorFlashTime(0); // a caret that blinks would differ between the two
    QTemporaryDir dir;
    RichTextBox box;
    box.resize(520, 420);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    if (glyphFile)
        QVERIFY(loadGlyphDocument(box, dir.filePath(QStringLiteral("long.TLO")), 30000));
    else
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

void TestLazyRepaint::tablePasteKeepsTheView_data()
{
    QTest::addColumn<QByteArray>("rows");
    QTest::addColumn<bool>("staysLazy");
    // Cells with borders of their own: Qt's layout takes the document.
    QTest::newRow("table for Qt's layout")
        << QByteArray("\\trowd\\clbrdrt\\brdrs\\brdrw10\\cellx1500\\cellx3000\\intbl one\\cell two\\cell\\row"
                      "\\trowd\\clbrdrt\\brdrs\\brdrw10\\cellx1500\\cellx3000\\intbl three\\cell four\\cell\\row")
        << false;
    QTest::newRow("plain table")
        << QByteArray("\\trowd\\cellx1500\\cellx3000\\intbl one\\cell two\\cell\\row"
                      "\\trowd\\cellx1500\\cellx3000\\intbl three\\cell four\\cell\\row")
        << true;
}

// The first table pasted that the box's layout cannot lay out hands the
// document to Qt's layout, which lays it out afresh from the top; a plain
// table stays with the box's layout. Either way the view stays on the
// pasted table, with the caret in it, rather than jumping to the top.
void TestLazyRepaint::tablePasteKeepsTheView()
{
    QFETCH(QByteArray, rows);
    QFETCH(bool, staysLazy);
    RichTextBox box;
    box.resize(520, 420);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    fill(box, 6000);
    settle(box);
    QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    QScrollBar *bar = box.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle(box);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, box.viewport()->height() / 2));
    settle(box);
    const int caretBefore = box.textCursor().position();
    QVERIFY(caretBefore > box.document()->characterCount() / 4);

    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0" + rows + "\\pard\\par}");
    QGuiApplication::clipboard()->setMimeData(data);
    box.pasteFromClipboard();
    settle(box);
    if (staysLazy)
        QVERIFY(qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    else
        QTRY_VERIFY(!qobject_cast<LazyDocumentLayout *>(box.document()->documentLayout()));
    settle(box);
    QVERIFY(box.toPlainText().contains(QStringLiteral("three")));
    QVERIFY2(bar->value() > bar->maximum() / 4,
             qPrintable(QStringLiteral("view at %1 of %2").arg(bar->value()).arg(bar->maximum())));
    QVERIFY2(box.viewport()->rect().intersects(box.cursorRect()),
             qPrintable(QStringLiteral("caret at %1, view 0-%2").arg(box.cursorRect().top()).arg(box.viewport()->height())));
}

QTEST_MAIN(TestLazyRepaint)
#include "test_lazy_repaint.moc"
