// `--convert-to txt` reads the text straight from the file. It must write
// the very bytes that the text of a document window holding the same file
// gives (hidden text and pictures left out), and see the glyph font on the
// same characters as that document: on every file of the shared corpus,
// the test data, the fuzzer's regressions and generated documents.
#include "DocumentNotes.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "TextConversion.h"
#include "TextPathCheck.h"
#include "Rtf.h"
#include "RtfReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray pngPicture()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document with every kind of text the reader writes: glyph text, text in
// other fonts, code pages and symbol fonts, \uN with its fallback, characters
// a document takes as line ends, object characters, hidden text and
// pictures (some after a \par, whose break they bring out), table cells
// (`withTables`), page breaks, binary data and font tables given twice.
QByteArray generatedDocument(int pieces, bool withTables = false)
{
    const QByteArray png = pngPicture();
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil Ombrita;}{\\f1\\fswiss\\fcharset204 Arial;}"
                     "{\\f2\\fcharset2 Symbol;}{\\f3\\fnil\\cpg1253 Greek;}{\\f4\\fnil OMBRITA ;}}";
    // Held as byte arrays: the pieces made with the picture are built here
    // and must outlive the loop.
    const QByteArray texts[] = {
        "\\f0 \\'e1\\'a7abc ",
        "\\f1 \\'c0\\'e1 \\u1087?",
        "\\f2 \\'41\\u61473?x",
        "\\f3 \\'e1\\'e2 ",
        "\\f4 \\'0d\\'0a\\'0d \\'ff",
        "\\f0 \\u8232?\\u8233?\\u-560?\\u-559?\\u65532?\\u-4?",
        "\\f1 a\\'0d{\\b\\'0a}b",
        "{\\f0\\uc2\\u-10179??\\u-8704??}\\uc1",
        "{\\v hidden \\'e1 \\par words}",
        "\\par{\\pict\\pngblip\\picwgoal150\\pichgoal150 " + png.toHex() + "}",
        "\\par{\\pict\\wmetafile8 0102}",
        "\\trowd\\cellx10 a\\cell b\\cell\\row ",
        "\\page x\\line y\\tab z",
        "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + ' ' + png + '}',
        "{\\*\\unknown skipped}{\\footnote gone}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}",
        "{\\fonttbl{\\f1\\fnil Ombrita;}}\\f1 \\'e1",
        "{\\fonttbl{\\f1\\fswiss\\fcharset204 Arial;}}\\f1 \\'e1",
        "\\plain \\'e1\\'b2",
        "\\ul\\b\\i\\fs30\\cf1\\highlight2 formatted\\plain ",
        "\\deff1 \\'e1\\deff0 ",
    };
    for (int i = 0; i < pieces; ++i) {
        const QByteArray &text = texts[size_t(i) % std::size(texts)];
        if (!withTables && text.startsWith("\\trowd"))
            continue;
        rtf += text;
        if (i % 3 == 0)
            rtf += "\\par ";
        if (i % 7 == 0)
            rtf += "\\pard\\qc ";
    }
    return rtf + "\\par}";
}

const QByteArray kRich = generatedDocument(40);

using Input = InputFile;

QList<Input> inputs()
{
    QList<Input> list;
    const QStringList skipped = {QStringLiteral(".md"), QStringLiteral("LICENSE"), QStringLiteral(".txt")};
    list += inputFilesUnder(corpusDir(), QStringLiteral("corpus/"), skipped);
    list += inputFilesUnder(sourceDir() + QStringLiteral("/tests/data"), QStringLiteral("data/"), skipped);
    list += inputFilesUnder(sourceDir() + QStringLiteral("/fuzz/regressions"), QStringLiteral("regression/"), skipped);
    list += inputFilesUnder(sourceDir() + QStringLiteral("/fuzz/corpus"), QStringLiteral("fuzz seed/"), skipped);

    list.append({QStringLiteral("generated"), generatedDocument(3000)});
    list.append({QStringLiteral("generated, with tables"), generatedDocument(3000, true)});
    // Large enough that the document is read on two threads.
    QByteArray large = generatedDocument(3000);
    while (large.size() < 2 * rtf::kTwoThreadsFrom)
        large.insert(large.size() - 1, generatedDocument(3000).mid(300));
    list.append({QStringLiteral("generated, read on two threads"), large});
    const Input small[] = {
        {QStringLiteral("empty file"), QByteArray()},
        {QStringLiteral("plain bytes"), "line one\r\nline \xe1\xa7 two\n\rthree\r\r\n\n\xfc"},
        {QStringLiteral("plain bytes ending in CR"), "a\r"},
        {QStringLiteral("lead before rtf"), "\xEF\xBB\xBF \r\n\t{\\rtf1 lead\\par}"},
        {QStringLiteral("mark after blanks is no rtf"), "  \xEF\xBB\xBF{\\rtf1 x}"},
        {QStringLiteral("CR LF within a run and across runs"), "{\\rtf1 a\\'0d\\'0ab\\'0d{\\b\\'0a}c\\u13?\\u10?d}"},
        {QStringLiteral("unbalanced and trailing text"), "{\\rtf1 a}b{c}d junk"},
        {QStringLiteral("lone surrogates"), "{\\rtf1 \\u-10179?x\\u-8704?\\u-10179?}"},
        {QStringLiteral("only a paragraph"), "{\\rtf1\\par}"},
        {QStringLiteral("paragraphs and nothing else"), "{\\rtf1\\par\\par\\page\\par}"},
    };
    for (const Input &input : small)
        list.append(input);
    return list;
}

// What the document path gives: the text of a document window that opened
// the file, without its object characters, followed by its notes.
QByteArray documentPathText(const QString &path, GlyphText *glyphText)
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    if (!box.LoadFile(path))
        return "(unreadable)";
    *glyphText = glyphTextOf(*box.document());
    return (box.Text().remove(QChar::ObjectReplacementCharacter) + notesAfterBody(*box.document())).toUtf8();
}

QString describe(const GlyphText &text)
{
    return text.text.left(300) + QLatin1Char('\n') + text.fonts.left(300);
}

} // namespace

class TextConversionTest : public QObject
{
    Q_OBJECT
private slots:
    void sameTextAsTheDocument_data();
    void sameTextAsTheDocument();
    void cutAnywhere();
    void unreadableFilesSayWhatTheWindowSays();
    void aFailedWriteKeepsTheTarget();

private:
    QTemporaryDir dir_;
};

void TextConversionTest::sameTextAsTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const Input &input : inputs())
        QTest::newRow(qPrintable(input.name)) << input.bytes;
}

void TextConversionTest::sameTextAsTheDocument()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("input.TLO"));
    const QString target = dir_.filePath(QStringLiteral("input.txt"));
    writeFileBytes(path, bytes);

    GlyphText document;
    const QByteArray expected = documentPathText(path, &document);
    QString error;
    QCOMPARE(convertToText(path, target, &error), TextConversionResult::Written);
    QCOMPARE(readFileBytes(target), expected);

    // The runs the glyph font draws, on one thread and on two, streamed in
    // tiny pieces too.
    const struct { rtf::StreamWindow window; rtf::ReadMode mode; } ways[] = {
        {rtf::StreamWindow(), rtf::ReadMode::OneThread},
        {rtf::StreamWindow(), rtf::ReadMode::TwoThreads},
        {rtf::StreamWindow{4, 7}, rtf::ReadMode::OneThread},
        {rtf::StreamWindow{5, 13}, rtf::ReadMode::TwoThreads},
    };
    for (const auto &way : ways) {
        const GlyphText text = textPathOf(bytes, way.window, way.mode);
        if (text.stoppedAtTable)
            continue; // the text written came from a document, compared above
        QVERIFY2(text == document, qPrintable(describe(text) + QStringLiteral("\n---\n") + describe(document)));
    }
}

// Each cut of a rich document ends in a different state of the reader.
void TextConversionTest::cutAnywhere()
{
    const QString path = dir_.filePath(QStringLiteral("cut.TLO"));
    for (qsizetype cut = 1; cut <= kRich.size(); cut += 3) {
        const QByteArray data = kRich.left(cut);
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat base;
        base.setFontFamilies({QStringLiteral("Ombrita")});
        rtf::insertRtf(cursor, data, base);
        const GlyphText expected = glyphTextOf(document);
        if (!(textPathOf(data, {4, 1 + int(cut % 5)}) == expected))
            QFAIL(qPrintable(QStringLiteral("differs when cut at %1").arg(cut)));
    }
}

void TextConversionTest::unreadableFilesSayWhatTheWindowSays()
{
    const QString target = dir_.filePath(QStringLiteral("out.txt"));
    const QString folderTarget = dir_.filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkpath(folderTarget));
    const QString missing = dir_.filePath(QStringLiteral("missing.TLO"));
    for (const QString &path : {missing, dir_.path()}) {
        RichTextBox box;
        QString windowError;
        QVERIFY(!box.LoadFile(path, &windowError));
        // Reported as unreadable whether or not the target could be written.
        for (const QString &to : {target, folderTarget}) {
            QString error;
            QCOMPARE(convertToText(path, to, &error), TextConversionResult::ReadFailed);
            QCOMPARE(error, windowError);
        }
    }
    QVERIFY(!QFile::exists(target));
}

// A disk that fills up part-way: the failure is reported and the old text stays.
void TextConversionTest::aFailedWriteKeepsTheTarget()
{
    const QString path = dir_.filePath(QStringLiteral("large.TLO"));
    const QString target = dir_.filePath(QStringLiteral("large.txt"));
    writeFileBytes(path, generatedDocument(20000));
    writeFileBytes(target, "old text");
    QString error;
    {
        FileSizeLimit limit(8 * 1024);
        QCOMPARE(convertToText(path, target, &error), TextConversionResult::WriteFailed);
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFileBytes(target), QByteArray("old text"));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("large.txt*")}, QDir::Files | QDir::Hidden).size(), 1);
}

QTEST_MAIN(TextConversionTest)
#include "test_text_conversion.moc"
