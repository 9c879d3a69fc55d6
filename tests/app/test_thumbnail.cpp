// The thumbnailer: a PNG of the top of a document's first page, never
// larger than asked, never blank for a document with text, written whole
// or not at all, and reading no more of a huge file than its start.
#include "ThumbnailCommand.h"
#include "TestSupport.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {
const QByteArray letter = "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0\\fs32 kaTal maRRam\\par "
                          "oru katha\\par vIDu\\par}";

// Pixels clearly darker than paper, inside the grey edge.
int inkPixels(const QImage &image)
{
    int ink = 0;
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            ink += qGray(image.pixel(x, y)) < 160;
    return ink;
}

// The first row with ink inside the edge; -1 when there is none.
int firstInkRow(const QImage &image)
{
    for (int y = 1; y < image.height() - 1; ++y)
        for (int x = 1; x < image.width() - 1; ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return y;
    return -1;
}

int thumbnail(const QString &input, const QString &output, const QString &size)
{
    return runThumbnailCommand({QStringLiteral("--thumbnail"), input, output, size});
}
} // namespace

class ThumbnailTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { QVERIFY(dir_.isValid()); }
    void previews_data();
    void previews();
    void topMarginAsPrinted();
    void fileUri();
    void failuresWriteNothing_data();
    void failuresWriteNothing();
    void sparseHugeFileReadOnlyAtItsStart();
    void textInTheGlyphFont_data();
    void textInTheGlyphFont();

private:
    QTemporaryDir dir_;
};

void ThumbnailTest::previews_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("hasText");

    QTest::newRow("letter, 128") << letter << 128 << true;
    QTest::newRow("letter, 256") << letter << 256 << true;
    QTest::newRow("letter, 1 pixel") << letter << 1 << false;
    QTest::newRow("plain text") << QByteArray("kaTal maRRam oru katha\r\nvIDu\r\n") << 128 << true;
    QTest::newRow("empty file") << QByteArray() << 128 << false;
    QByteArray bin = "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}}\\f0\\fs32 before the data\\par"
                     "{\\*\\objdata \\bin2000000000 ";
    bin += QByteArray(4 << 20, '\x7f');
    bin += "}}";
    QTest::newRow("huge \\bin") << bin << 128 << true;
    QByteArray manyPages = "{\\rtf1\\ansi ";
    for (int i = 0; i < 100000; ++i)
        manyPages += "line of text\\par ";
    manyPages += "}";
    QTest::newRow("a long document") << manyPages << 256 << true;
    QTest::newRow("landscape paper") << QByteArray("{\\rtf1\\ansi\\paperw16838\\paperh11906 wide page}") << 200
                                     << true;
    QTest::newRow("cut off inside a group") << QByteArray("{\\rtf1\\ansi{\\b bold and cut") << 128 << true;
}

void ThumbnailTest::previews()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);
    QFETCH(bool, hasText);
    const QString input = dir_.filePath(QStringLiteral("in.TLO"));
    const QString output = dir_.filePath(QStringLiteral("out.png"));
    QFile::remove(output);
    writeFileBytes(input, bytes);
    QCOMPARE(thumbnail(input, output, QString::number(size)), 0);

    QImage image;
    QVERIFY(image.load(output, "PNG"));
    QVERIFY(image.width() <= size && image.height() <= size);
    QVERIFY(image.width() == size || image.height() == size); // fills the box one way
    if (hasText)
        QVERIFY2(inkPixels(image) > 0, "the preview shows no text");
    else if (size > 2)
        QCOMPARE(inkPixels(image), 0);
    // The page's edge is drawn, so even an empty page is seen.
    if (size > 2)
        QVERIFY(qGray(image.pixel(0, 0)) < 200);
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("*.png*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("out.png")});
}

// The top of the page as it prints: the text starts below the top margin,
// which the document states.
void ThumbnailTest::topMarginAsPrinted()
{
    QList<int> rows;
    for (int margin : {720, 4320}) { // half an inch, three inches
        const QString input = dir_.filePath(QStringLiteral("m%1.TLO").arg(margin));
        const QString output = dir_.filePath(QStringLiteral("m%1.png").arg(margin));
        writeFileBytes(input, "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margt" + QByteArray::number(margin)
                                  + "\\fs48 HHHH HHHH\\par}");
        QCOMPARE(thumbnail(input, output, QStringLiteral("256")), 0);
        QImage image(output);
        rows << firstInkRow(image);
    }
    // 256 pixels across 8.27 inches: about 31 pixels an inch.
    QVERIFY2(rows.at(0) >= 12 && rows.at(0) <= 30, qPrintable(QString::number(rows.at(0))));
    QVERIFY2(rows.at(1) >= 90 && rows.at(1) <= 110, qPrintable(QString::number(rows.at(1))));
}

void ThumbnailTest::fileUri()
{
    const QString input = dir_.filePath(QStringLiteral("named with space.TLO"));
    writeFileBytes(input, letter);
    const QString output = dir_.filePath(QStringLiteral("uri.png"));
    QCOMPARE(thumbnail(QUrl::fromLocalFile(input).toString(), output, QStringLiteral("64")), 0);
    QVERIFY(!QImage(output).isNull());
}

void ThumbnailTest::failuresWriteNothing_data()
{
    QTest::addColumn<QString>("input");  // "fifo", "folder", "missing", or a file's name
    QTest::addColumn<QString>("output"); // under the test folder
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("status");

    QTest::newRow("missing input") << "missing" << "out.png" << "128" << 1;
    QTest::newRow("a pipe") << "fifo" << "out.png" << "128" << 1;
    QTest::newRow("a folder") << "folder" << "out.png" << "128" << 1;
    QTest::newRow("no such output folder") << "good.TLO" << "gone/out.png" << "128" << 1;
    QTest::newRow("size zero") << "good.TLO" << "out.png" << "0" << 2;
    QTest::newRow("size no number") << "good.TLO" << "out.png" << "big" << 2;
    QTest::newRow("size too large") << "good.TLO" << "out.png" << "100000" << 2;
}

void ThumbnailTest::failuresWriteNothing()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, size);
    QFETCH(int, status);
    QTemporaryDir dir;
    QString inputPath = dir.filePath(input);
    if (input == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(inputPath).constData(), 0600), 0);
    else if (input == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(input));
    else if (input != QLatin1String("missing"))
        writeFileBytes(inputPath, letter);
    // An earlier thumbnail at the place stays as it was.
    const QString outputPath = dir.filePath(output);
    const bool outputFolderExists = QFileInfo(outputPath).absoluteDir().exists();
    if (outputFolderExists)
        writeFileBytes(outputPath, "earlier");
    QCOMPARE(thumbnail(inputPath, outputPath, size), status);
    if (outputFolderExists)
        QCOMPARE(readFileBytes(outputPath), QByteArray("earlier"));
    else
        QVERIFY(!QFileInfo::exists(outputPath));
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeAll(input);
    left.removeAll(output);
    QVERIFY2(left.isEmpty(), qPrintable(left.join(' '))); // no scratch file left behind
}

// A file far beyond what a document may be is still previewed: only its
// start is read (the rest is a hole that reads as zeros).
void ThumbnailTest::sparseHugeFileReadOnlyAtItsStart()
{
    const QString input = dir_.filePath(QStringLiteral("huge.TLO"));
    writeFileBytes(input, "{\\rtf1\\ansi\\fs48 HHHH at the start\\par ");
    {
        QFile file(input);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(qint64(8) << 30));
    }
    const QString output = dir_.filePath(QStringLiteral("huge.png"));
    QCOMPARE(thumbnail(input, output, QStringLiteral("128")), 0);
    QVERIFY(inkPixels(QImage(output)) > 0);
    QFile::remove(input);
}

void ThumbnailTest::textInTheGlyphFont_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("characters"); // in the document, its end included
    QTest::newRow("plain text") << QByteArray("kaTal") << "Ombrita" << 6;
    QTest::newRow("RTF with no font table") << QByteArray("{\\rtf1\\ansi kaTal}") << "Ombrita" << 6;
    QTest::newRow("RTF naming its font") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\f0 kaTal}")
                                         << "Liberation Serif" << 6;
    QTest::newRow("more than a page holds") << QByteArray(100000, 'k') << "Ombrita" << kThumbnailCharacters + 1;
}

// As a document window shows the file, so the preview looks like the page
// the user knows: the glyph font where the file names none.
void ThumbnailTest::textInTheGlyphFont()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, family);
    QFETCH(int, characters);
    QTextDocument document;
    readThumbnailDocument(document, bytes);
    QCOMPARE(document.characterCount(), characters);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::NextCharacter);
    QCOMPARE(cursor.charFormat().fontFamilies().toStringList().value(0), family);
}

QTEST_MAIN(ThumbnailTest)
#include "test_thumbnail.moc"
