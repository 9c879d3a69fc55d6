// Large files are read on a second thread and streamed through a window
// rather than held whole. Every way of reading must give the same document
// as reading the bytes in memory on one thread: the same text and the same
// format for every character and paragraph.
#include "TestSupport.h"
#include "Rtf.h"
#include "RtfReader.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

enum class Path { MemoryOneThread, MemoryTwoThreads, StreamOneThread, StreamTwoThreads };

// The text with its formats, as the writer records them, and the raw text.
QByteArray documentOf(const QByteArray &data, Path path, const rtf::StreamWindow &window)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    switch (path) {
    case Path::MemoryOneThread:
        rtf::readRtf(cursor, data, QTextCharFormat(), rtf::ReadMode::OneThread);
        break;
    case Path::MemoryTwoThreads:
        rtf::readRtf(cursor, data, QTextCharFormat(), rtf::ReadMode::TwoThreads);
        break;
    case Path::StreamOneThread:
        rtf::readRtf(cursor, buffer, QTextCharFormat(), rtf::ReadMode::OneThread, window);
        break;
    case Path::StreamTwoThreads:
        rtf::readRtf(cursor, buffer, QTextCharFormat(), rtf::ReadMode::TwoThreads, window);
        break;
    }
    return rtf::writeRtf(document) + '\n' + document.toRawText().toUtf8();
}

// The bytes read whole on one thread: what every other way must give.
QByteArray reference(const QByteArray &data) { return documentOf(data, Path::MemoryOneThread, {}); }

// Many runs, paragraphs of every alignment, fonts of two kinds, colours,
// Unicode, binary data, pictures, hidden text and the other kept formats,
// and more distinct formats than the reader keeps numbered at once.
QByteArray generatedDocument()
{
    static const QByteArray png = [] {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}"
                     "{\\f1\\fswiss\\fcharset204 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const char *alignments[] = {"\\ql", "\\qc", "\\qr", "\\qj"};
    for (int i = 0; i < 6000; ++i) {
        rtf += "\\fs" + QByteArray::number(2 + i % 5000);
        rtf += i % 3 ? "\\b " : "\\b0 ";
        rtf += "\\cf" + QByteArray::number(i % 3) + ' ';
        rtf += i % 7 ? "\\f0 \\'e1\\'a7abc" : "\\f1 \\'c0\\'e1 \\u1087?";
        if (i % 11 == 0)
            rtf += "{\\pict\\bin6 {}\\'x\\}";
        // The kept formats: pictures as hex and as binary, hidden text,
        // background, strikethrough, raised text, underline kinds, indents,
        // spacing and tab stops.
        if (i % 13 == 0)
            rtf += "{\\pict\\pngblip\\picwgoal" + QByteArray::number(150 + i % 40) + "\\pichgoal150 " + png.toHex() + "}";
        if (i % 17 == 0)
            rtf += "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + ' ' + png + '}';
        if (i % 19 == 0)
            rtf += "{\\v hidden \\'e1 " + QByteArray::number(i % 3) + "}";
        if (i % 23 == 0)
            rtf += "{\\highlight2\\strike\\super\\uldb x}{\\ulwave\\sub y}";
        if (i % 29 == 0)
            rtf += "\\li" + QByteArray::number(i % 1440) + "\\sb120\\sl360\\slmult1\\tx" + QByteArray::number(720 + i % 700) + ' ';
        if (i % 5 == 0) {
            rtf += "\\par\\pard";
            rtf += alignments[i / 5 % 4];
            rtf += ' ';
        }
    }
    return rtf + "\\par}";
}

QStringList corpusFiles()
{
    QStringList files;
    for (const char *set : {"striprtf-py", "striprtf-r"}) {
        const QDir dir(corpusDir() + QLatin1Char('/') + QLatin1String(set) + QStringLiteral("/rtf"));
        for (const QString &name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
    }
    return files;
}

const QByteArray kRich =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}{\\f1 Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\f0\\fs28\\'e1\\'e2 \\b bold\\b0\\par\\pard\\f1\\cf1 caf\\'e9 \\uc2\\u1087??\\u-10179?\\u-8704? "
    "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} {\\pict\\bin4 \x01\x02\x03\x04}end\\fs-20 x"
    "\\trowd\\cellx10 a\\cell b\\cell\\row tail\\tab x\\line y\\par}";

} // namespace

Q_DECLARE_METATYPE(Path)

class RtfReadingPathsTest : public QObject
{
    Q_OBJECT
private slots:
    void sameDocument_data();
    void sameDocument();
    void cutAnywhereStreamedInTinyWindows();
    void fileReadsAsItsBytes();
};

void RtfReadingPathsTest::sameDocument_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("lowWater");
    QTest::addColumn<int>("chunk");

    QList<QPair<QString, QByteArray>> inputs = {
        {QStringLiteral("generated"), generatedDocument()},
        {QStringLiteral("long word"), "{\\rtf1 a\\" + QByteArray(300000, 'x') + "12 b\\par c}"},
        {QStringLiteral("long parameter"), "{\\rtf1 a\\fs" + QByteArray(300000, '7') + " b\\par c}"},
        {QStringLiteral("bin past window"), "{\\rtf1 a{\\pict\\bin200000 " + QByteArray(200000, '}') + "}b\\par}"},
        {QStringLiteral("bin past end"), "{\\rtf1 a{\\pict\\bin999999 xyz"},
    };
    for (const QString &file : corpusFiles())
        inputs.append({QFileInfo(file).fileName(), readFileBytes(file)});

    const struct { const char *name; Path path; int lowWater; int chunk; } ways[] = {
        {"memory, two threads", Path::MemoryTwoThreads, 0, 0},
        {"streamed, one thread", Path::StreamOneThread, 64 * 1024, 1024 * 1024},
        {"streamed in 7-byte pieces", Path::StreamOneThread, 4, 7},
        {"streamed, two threads, 13-byte pieces", Path::StreamTwoThreads, 5, 13},
    };
    for (const auto &input : inputs)
        for (const auto &way : ways)
            QTest::newRow(qPrintable(input.first + QStringLiteral(" / ") + QLatin1String(way.name)))
                << input.second << way.path << way.lowWater << way.chunk;
}

void RtfReadingPathsTest::sameDocument()
{
    QFETCH(QByteArray, data);
    QFETCH(Path, path);
    QFETCH(int, lowWater);
    QFETCH(int, chunk);
    QCOMPARE(documentOf(data, path, {lowWater, chunk}), reference(data));
}

// Each cut of a rich document ends at a different place in the window.
void RtfReadingPathsTest::cutAnywhereStreamedInTinyWindows()
{
    for (qsizetype cut = 1; cut <= kRich.size(); ++cut) {
        const QByteArray data = kRich.left(cut);
        for (int chunk : {1, 3, 8}) {
            const QByteArray streamed = documentOf(data, Path::StreamOneThread, {4, chunk});
            if (streamed != reference(data))
                QFAIL(qPrintable(QStringLiteral("differs when cut at %1, read %2 bytes at a time").arg(cut).arg(chunk)));
        }
    }
}

// From a file: one above the size read on two threads, and a plain
// text file, which is read whole.
void RtfReadingPathsTest::fileReadsAsItsBytes()
{
    QTemporaryDir dir;
    QByteArray large = generatedDocument();
    while (large.size() < rtf::kTwoThreadsFrom)
        large.insert(large.size() - 1, generatedDocument().mid(200, 100000));
    const QByteArray plain = "line one\r\nline \xe1\xa7 two\n";
    for (const QByteArray &bytes : {large, plain}) {
        const QString path = dir.filePath(QStringLiteral("file.TLO"));
        writeFileBytes(path, bytes);
        QTextDocument expected;
        QTextCursor cursor(&expected);
        rtf::insertRtf(cursor, bytes, QTextCharFormat());

        QTextDocument loaded;
        QTextCursor into(&loaded);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        rtf::insertRtf(into, file, QTextCharFormat());
        QCOMPARE(rtf::writeRtf(loaded), rtf::writeRtf(expected));
        QCOMPARE(loaded.toRawText(), expected.toRawText());
    }
}

QTEST_MAIN(RtfReadingPathsTest)
#include "test_rtf_reading_paths.moc"
