// The writer hands a document to a file in pieces as it makes them (a save,
// `--convert-to rtf` of what goes through a document). The pieces must add
// up to the very RTF the writer makes whole, whatever the document holds
// and wherever a piece ends, and a device that stops taking bytes must make
// the write fail.
#include "Rtf.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Tables, a list, a footnote, hidden text, pictures, a header and colours,
// `copies` times: what the document writer writes beside the text.
void fill(QTextDocument &document, int copies)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    const QByteArray picture = "{\\pict\\pngblip\\picwgoal90\\pichgoal60 " + png.data().toHex() + "}";
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Ombrita;}}{\\colortbl;\\red255\\green0\\blue0;}"
                     "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}"
                     "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}{\\header\\pard top\\par}";
    for (int i = 0; i < copies; ++i) {
        rtf += "\\pard\\f0 Body{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} A note.}\\par"
               "\\pard\\ls1 item one\\par item two\\par\\pard "
               "\\trowd\\cellx2000\\clcbpat1\\cellx4000 a\\cell{\\f1\\'e1\\'a7}\\cell\\row "
               "x{\\v hidden}y{\\cf1 red}\\par ";
        if (i % 50 == 0)
            rtf += picture + "\\par ";
    }
    QTextCursor cursor(&document);
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Ombrita")});
    rtf::insertRtf(cursor, rtf + '}', base);
}

// Takes `room` bytes, then no more.
class ShortDevice : public QIODevice
{
public:
    explicit ShortDevice(qint64 room) : room_(room) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        const qint64 taken = qMin(size, room_);
        room_ -= taken;
        return taken == 0 && size > 0 ? -1 : taken;
    }

private:
    qint64 room_;
};

} // namespace

class RtfStreamedWriteTest : public QObject
{
    Q_OBJECT
private slots:
    void piecesMakeTheWholeRtf_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy, one piece") << 1;
        QTest::newRow("pieces end in tables and pictures") << 4000;
    }
    void piecesMakeTheWholeRtf()
    {
        QFETCH(int, copies);
        QTextDocument document;
        fill(document, copies);
        const QByteArray whole = rtf::writeRtf(document);
        QByteArray pieces;
        QBuffer buffer(&pieces);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(rtf::writeRtf(buffer, document));
        QCOMPARE(pieces.size(), whole.size());
        if (copies > 1)
            QVERIFY2(whole.size() > 1 << 20, qPrintable(QString::number(whole.size()))); // more than one piece
        QVERIFY(pieces == whole);
        // A part of the document goes the same way.
        const int middle = document.characterCount() / 2;
        QByteArray part;
        QBuffer partBuffer(&part);
        partBuffer.open(QIODevice::WriteOnly);
        QVERIFY(rtf::writeRtf(partBuffer, document, middle / 2, middle));
        QVERIFY(part == rtf::writeRtf(document, middle / 2, middle));
    }

    void aDeviceThatStopsTakingFailsTheWrite()
    {
        QTextDocument document;
        fill(document, 4000);
        const qsizetype size = rtf::writeRtf(document).size();
        QVERIFY2(size > 1 << 20, qPrintable(QString::number(size))); // more than one piece
        ShortDevice device(size * 3 / 4); // the first piece goes whole, a later one in part
        QVERIFY(!rtf::writeRtf(device, document));
    }
};

QTEST_MAIN(RtfStreamedWriteTest)
#include "test_rtf_streamed_write.moc"
