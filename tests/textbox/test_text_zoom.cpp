// The zoom of a rich-text box: it scales what is drawn and hit, in Qt's
// layout and in the lazy one, never the document; each box keeps its own.
#include "LazyDocumentLayout.h"
#include "OpenUndo.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "TextZoom.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <QtTest>

namespace {

// A shown box with a few paragraphs in two sizes and a bold word.
std::unique_ptr<RichTextBox> sampleBox(bool lazy)
{
    // The switch is global, so it is set before the box is made and turned on again below.
    // Otherwise one sample box would decide the layout of boxes made after it.
    setLazyLayoutEnabled(lazy);
    auto box = std::make_unique<RichTextBox>();
    box->resize(500, 300);
    box->setText(QStringLiteral("abc def ghi\nsecond line of text\nthird"));
    QTextCursor cursor(box->document());
    // Positions 4 to 7 are "def". At 20 points it sets the height of the first paragraph.
    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    cursor.mergeCharFormat(bold);
    // The layout is asked for on the document once its text and formats are in place.
    if (lazy)
        useLazyLayout(box->document(), box.get());
    setLazyLayoutEnabled(true);
    box->show();
    return box;
}

qreal firstBlockHeight(RichTextBox &box)
{
    // Lets waiting layout and paint events run first, so that the height is the one at the current
    // zoom.
    QCoreApplication::processEvents();
    return box.document()->documentLayout()->blockBoundingRect(box.document()->firstBlock()).height();
}

QRect caretRectAt(RichTextBox &box, int position)
{
    QTextCursor cursor(box.document());
    cursor.setPosition(position);
    return box.cursorRect(cursor);
}

// Saves to the path and reads the file back. A failed save is logged, so the reason stands next to
// the comparison that then goes wrong.
QByteArray savedBytes(RichTextBox &box, const QString &path)
{
    QString error;
    if (!box.SaveFile(path, &error))
        qWarning() << error;
    return readFileBytes(path);
}

} // namespace

// The tests measure a box at 100 %, change the zoom through TextZoom::attach, which gives the
// box's one zoom object, and measure again. Some then save, load or undo an open, because the zoom
// has to survive a change of document and stay out of the file.
class TestTextZoom : public QObject
{
    Q_OBJECT
private slots:
    void stepsAndLimits();
    void scalesDrawingAndHits_data();
    void scalesDrawingAndHits();
    void savedBytesAreTheSameAtAnyZoom();
    void eachBoxKeepsItsOwnZoom();
    void aLoadedDocumentKeepsTheZoom();
    void anUndoneOpenComesBackAtTheZoom();
    void controlWheelZooms();
};

void TestTextZoom::stepsAndLimits()
{
    RichTextBox box;
    TextZoom *zoom = TextZoom::attach(box);
    QCOMPARE(TextZoom::attach(box), zoom); // one a box
    QCOMPARE(zoom->percent(), 100);
    QCOMPARE(box.document()->documentLayout()->paintDevice(), box.viewport()); // at 100 % the layout is as before
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 110);
    zoom->setPercent(140);
    // From 140, which is no step of its own, zooming in goes to the next step above, 150.
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 150);
    // Values out of range are brought to the nearest limit, 400 or 50, and a step beyond a limit
    // changes nothing.
    zoom->setPercent(1000);
    QCOMPARE(zoom->percent(), 400);
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 400);
    zoom->setPercent(10);
    QCOMPARE(zoom->percent(), 50);
    zoom->zoomOut();
    QCOMPARE(zoom->percent(), 50);
    zoom->zoomIn();
    QCOMPARE(zoom->percent(), 67);
    zoom->actualSize();
    QCOMPARE(zoom->percent(), 100);
    QCOMPARE(box.document()->documentLayout()->paintDevice(), box.viewport());
}

void TestTextZoom::scalesDrawingAndHits_data()
{
    QTest::addColumn<bool>("lazy");
    QTest::addColumn<int>("percent");
    QTest::newRow("qt 200") << false << 200;
    QTest::newRow("qt 50") << false << 50;
    QTest::newRow("lazy 200") << true << 200;
    QTest::newRow("lazy 400") << true << 400;
    QTest::newRow("lazy 67") << true << 67;
}

void TestTextZoom::scalesDrawingAndHits()
{
    QFETCH(bool, lazy);
    QFETCH(int, percent);
    auto box = sampleBox(lazy);
    QCOMPARE(bool(qobject_cast<LazyDocumentLayout *>(box->document()->documentLayout())), lazy);
    // Height and advance are measured before the zoom is set, as the reference for both checks; x
    // is the width of "abc".
    const qreal height = firstBlockHeight(*box);
    const int x = caretRectAt(*box, 3).left() - caretRectAt(*box, 0).left();
    QVERIFY(height > 0 && x > 0);

    TextZoom::attach(*box)->setPercent(percent);
    const qreal factor = percent / 100.0;
    // Lines and advances grow with the zoom (fonts round to whole pixels).
    const qreal zoomedHeight = firstBlockHeight(*box);
    // Allows 15 % of the expected height and 2 pixels more: for a height of 30 at 200 %, 60 give
    // or take 11.
    QVERIFY2(qAbs(zoomedHeight - height * factor) <= 0.15 * height * factor + 2,
             qPrintable(QString("%1 -> %2").arg(height).arg(zoomedHeight)));
    const int zoomedX = caretRectAt(*box, 3).left() - caretRectAt(*box, 0).left();
    QVERIFY2(qAbs(zoomedX - x * factor) <= 0.15 * x * factor + 2, qPrintable(QString("%1 -> %2").arg(x).arg(zoomedX)));
    // A click hits the character drawn there, in every paragraph.
    for (int position : {1, 5, 14, 20, box->TextLength() - 1}) {
        // The middle of the caret's rectangle is used as the click and must lead back to the same
        // position. The five positions cover all three paragraphs, among them 5, inside the larger
        // bold word, and the one before the last letter.
        const QRect caret = caretRectAt(*box, position);
        QVERIFY(caret.isValid());
        QCOMPARE(box->cursorForPosition(caret.center()).position(), position);
    }
    // Zooming must not swap one kind of layout for the other.
    QCOMPARE(bool(qobject_cast<LazyDocumentLayout *>(box->document()->documentLayout())), lazy);
}

void TestTextZoom::savedBytesAreTheSameAtAnyZoom()
{
    QTemporaryDir dir;
    auto box = sampleBox(true);
    // Read at 100 % and compared at the end: the size the box reports must be the document's, not
    // the zoomed one.
    const double fontSize = box->FontSize();
    const QByteArray atFirst = savedBytes(*box, dir.filePath("100.TLO"));
    // Makes sure that something was saved; empty results would also be equal to one another.
    QVERIFY(atFirst.startsWith("{\\rtf"));
    TextZoom *zoom = TextZoom::attach(*box);
    for (int percent : {50, 150, 400}) {
        zoom->setPercent(percent);
        // Called for its effect: it lets the layout at the new zoom happen before saving, so
        // anything the layout changed in the document would reach the file.
        firstBlockHeight(*box);
        QCOMPARE(savedBytes(*box, dir.filePath(QString("%1.TLO").arg(percent))), atFirst);
    }
    // Typing while zoomed is saved as it is at 100 %.
    box->setSelStart(box->TextLength());
    // The loop ended at 400 %, so the letter goes in at that zoom. A size scaled for the screen
    // must not end up in its format.
    box->textCursor().insertText(QStringLiteral("X"));
    const QByteArray typedZoomed = savedBytes(*box, dir.filePath("typed-400.TLO"));
    zoom->actualSize();
    QCOMPARE(savedBytes(*box, dir.filePath("typed-100.TLO")), typedZoomed);
    QCOMPARE(box->FontSize(), fontSize);
}

void TestTextZoom::eachBoxKeepsItsOwnZoom()
{
    auto first = sampleBox(false);
    auto second = sampleBox(false);
    // Taken from the second box, which stays at 100 % and has to keep exactly this height while
    // the first one grows.
    const qreal height = firstBlockHeight(*second);
    TextZoom::attach(*first)->setPercent(200);
    QCOMPARE(TextZoom::attach(*second)->percent(), 100);
    QCOMPARE(firstBlockHeight(*second), height);
    QVERIFY(firstBlockHeight(*first) > height * 1.5);
}

void TestTextZoom::aLoadedDocumentKeepsTheZoom()
{
    QTemporaryDir dir;
    auto box = sampleBox(false);
    const qreal height = firstBlockHeight(*box);
    const QString path = dir.filePath("doc.TLO");
    // Only writes the file to be loaded; the bytes are not needed here.
    savedBytes(*box, path);
    TextZoom::attach(*box)->setPercent(200);
    QTextDocument *before = box->document();
    QVERIFY(box->LoadFile(path));
    // Loading puts a new document in the box. The zoom is kept by the layout, so a new document
    // would be at 100 % unless it is applied again.
    QVERIFY(box->document() != before);
    // repaint draws at once, and drawing is when the box brings a document to its zoom.
    box->viewport()->repaint();
    QVERIFY2(firstBlockHeight(*box) > height * 1.5, qPrintable(QString::number(firstBlockHeight(*box))));
    // Handed a document without the zoom (as a layout handed back to Qt's
    // would be), the box gives it its zoom before drawing it.
    box->document()->setDocumentLayout(nullptr);
    // With its layout taken away, the document makes a plain one of Qt's when asked, and that has
    // no paint device yet.
    QVERIFY(!box->document()->documentLayout()->paintDevice());
    box->viewport()->repaint();
    QVERIFY(box->document()->documentLayout()->paintDevice());
    // At 100 % the device is the viewport. At any other zoom the layout measures its fonts against
    // a different one, so being the viewport here would mean no zoom.
    QVERIFY(box->document()->documentLayout()->paintDevice() != box->viewport());
    QVERIFY(firstBlockHeight(*box) > height * 1.5);
}

void TestTextZoom::anUndoneOpenComesBackAtTheZoom()
{
    // The document an open replaced was laid out at 100 %; zoomed since, its
    // undo brings it back laid out again.
    QTemporaryDir dir;
    auto box = sampleBox(false);
    // Attached before the load, so that the document being replaced is kept for undo.
    OpenUndo::attach(*box);
    const qreal height = firstBlockHeight(*box);
    const QString path = dir.filePath("doc.TLO");
    savedBytes(*box, path);
    QVERIFY(box->LoadFile(path));
    box->viewport()->repaint();
    // Set after the open, so only the loaded document is laid out at 200 % and the replaced one
    // still has its layout from before.
    TextZoom::attach(*box)->setPercent(200);
    box->viewport()->repaint();
    QVERIFY(firstBlockHeight(*box) > height * 1.5);
    OpenUndo::of(*box)->undo();
    box->viewport()->repaint();
    QVERIFY2(firstBlockHeight(*box) > height * 1.5, qPrintable(QString::number(firstBlockHeight(*box))));
    // The same in the other direction: the loaded document was last laid out at 200 %, and redo
    // has to bring it back at 100 %, with exactly the first height.
    TextZoom::attach(*box)->actualSize();
    OpenUndo::of(*box)->redo();
    box->viewport()->repaint();
    QCOMPARE(firstBlockHeight(*box), height);
}

void TestTextZoom::controlWheelZooms()
{
    auto box = sampleBox(false);
    box->setReadOnly(true); // Qt's own Ctrl+wheel would change a read-only box's font
    const QFont font = box->font();
    // Sends a wheel event with the given angle delta, 120 being one notch, and no pixel delta. It
    // goes to the viewport, where a scroll area gets its wheel events.
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(QPointF(10, 10), box->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box->viewport(), &event);
    };
    TextZoom *zoom = TextZoom::attach(*box);
    wheel(120, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 110);
    wheel(60, Qt::ControlModifier); // half a notch waits for the other half
    QCOMPARE(zoom->percent(), 110);
    // 60 + 60 makes the full notch, so one step is taken, from 110 to 125.
    wheel(60, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 125);
    // Two notches in one event are two steps, 125 to 110 to 100.
    wheel(-240, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 100);
    // Without Ctrl the wheel only scrolls.
    wheel(-120, Qt::NoModifier);
    QCOMPARE(zoom->percent(), 100);
    QCOMPARE(box->font(), font);
}

QTEST_MAIN(TestTextZoom)
#include "test_text_zoom.moc"
