// `--convert-to txt --unicode` reads the text straight from the file, with
// no document in between. It must write the very bytes the document path
// gives (unicodeText() of a document window holding the file), and count the
// same unmapped codes: clusters and matches left open by a run in one format
// and completed in the next, pre-base signs before other text, pictures,
// hidden text and paragraph ends, the corpus, the test data, the fuzzer's
// regressions and generated documents, on one thread and on two.
#include "GlyphFont.h"
#include "RichTextBox.h"
#include "TestSupport.h"
#include "TextConversion.h"
#include "UnicodeConvert.h"
#include "RtfReader.h"
#include "DocumentUnicode.h"
#include "GlyphMap.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace unicode;

namespace {

const GlyphMap &sampleMap()
{
    static const GlyphMap map = [] {
        QString error;
        auto read = GlyphMap::readFile(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"), &error);
        if (!read)
            qFatal("sample map: %s", qPrintable(error));
        return *read;
    }();
    return map;
}

QByteArray pngHex()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toHex();
}

const QByteArray kPicture = "{\\pict\\pngblip\\picwgoal60\\pichgoal40 " + pngHex() + "}";

// f0 and f2 are the glyph font, f1 is not.
QByteArray rtfDocument(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil Ombrita;}{\\f1\\fswiss Arial;}{\\f2\\fnil OMBRITA;}}" + body
         + "}";
}

// Glyph documents with a format change every few codes: bold, italic, size
// and the glyph font under another number, which keep a cluster open, and
// Latin runs, pictures, hidden text, object characters, line and paragraph
// ends, which end it.
QByteArray generatedDocument(quint32 seed, int pieces)
{
    static const char *const glyphs[] = {
        "k", "K", "t", "d", "n", "p", "m", "r", "R", "l", "s", "V", "f", "i", "u", "o", "M", "e", "E", "F", "X",
        "\\'bc", "\\'bd", "\\'af", "\\'be", "\\'a1", "\\'a3", "\\'a8", "\\'b0", "\\'80", "~", " ", "1",
    };
    static const char *const switches[] = {
        "{\\b ",       "{\\i ",        "{\\fs30 ",   "{\\f2 ",      "{\\ul ",        "{\\f1 Latin ",
        "{\\v hidden ", "\\line ",     "\\par ",     "\\tab ",      "\\u65532?",     "{\\f1 \\u-10179?\\u-8704?}",
        "\\cell ",      "{\\f1\\'e9}", "\\plain\\f0 ", "{\\f1\\par}", "{\\v e\\par}k", "",
    };
    QRandomGenerator random(seed);
    QByteArray body = "\\f0 ";
    int open = 0;
    for (int i = 0; i < pieces; ++i) {
        const int length = int(random.bounded(1, 6));
        for (int j = 0; j < length; ++j)
            body += glyphs[random.bounded(int(std::size(glyphs)))];
        const int pick = int(random.bounded(int(std::size(switches)) + 3));
        if (pick == int(std::size(switches))) {
            body += kPicture;
        } else if (pick > int(std::size(switches))) {
            if (open > 0) {
                body += '}';
                --open;
            }
        } else {
            const QByteArray piece = switches[pick];
            body += piece;
            if (piece.startsWith('{') && !piece.endsWith('}'))
                ++open;
        }
    }
    body += QByteArray(open, '}');
    return rtfDocument(body + "\\par ");
}

using Input = InputFile;

QList<Input> inputs()
{
    QList<Input> list;
    const Input cases[] = {
        {"glyph and Latin runs", rtfDocument("\\f0 kf ek \\f1 Latin ek \\f0 ekf\\par")},
        {"cluster across formats", rtfDocument("\\f0 e{\\b k}V{\\i k}f{\\f2 F}X{\\fs30 d}")},
        {"two-code conjunct across formats", rtfDocument("\\f0 \\'bc{\\b \\'bd}f \\'af{\\i \\'af}")},
        {"virama at a run's end before Latin", rtfDocument("\\f0 kV\\f1 x\\f0 V")},
        {"pre-base sign before Latin", rtfDocument("\\f0 e\\f1 x\\f0 k E{\\f1 }k")},
        {"pre-base sign at a paragraph end", rtfDocument("\\f0 e\\par k E\\line k F\\cell k")},
        {"pre-base sign at the end", rtfDocument("\\f0 ke e")},
        {"two signs split", rtfDocument("\\f0 F{\\b X}d e{\\i e}k")},
        {"composition across formats", rtfDocument("\\f0 ek{\\b f} Ek{\\i f} \\'a3{\\b o}")},
        {"hidden text inside a syllable", rtfDocument("\\f0 e{\\v hidden}k E{\\v\\f1 x}{\\v k}k")},
        {"picture inside a syllable", rtfDocument("\\f0 e" + kPicture + "k kV" + kPicture + "k")},
        {"object character inside a syllable", rtfDocument("\\f0 e\\u65532?k \\'bc\\u-4?\\'bd")},
        {"unmapped codes", rtfDocument("\\f0 \\'80\\'81~ k\\'9f\\f1 \\'80")},
        {"no font named", "{\\rtf1 ekf\\par kV}"},
        {"a note's text in no font of its own",
         "{\\rtf1{\\fonttbl{\\f1 Arial;}}\\f1 x{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} ekf}\\par}"},
        {"plain bytes", "ekf kV\r\ne\rk\n\xbc\xbd\xe9"},
        {"lone and paired surrogates", rtfDocument("\\f1 \\u-10179?\\u-8704?x\\u-10179?\\f0 ek")},
        {"a table", rtfDocument("\\f0 ek\\par\\trowd\\cellx1000\\cellx2000\\intbl e{\\b k}\\cell kf\\cell\\row ek\\par")},
        {"empty", QByteArray()},
    };
    for (const Input &input : cases)
        list.append(input);
    const QStringList skipped = {QStringLiteral(".md"), QStringLiteral("LICENSE"), QStringLiteral(".txt"),
                                 QStringLiteral(".map")};
    list += inputFilesUnder(corpusDir(), QStringLiteral("corpus/"), skipped);
    list += inputFilesUnder(sourceDir() + QStringLiteral("/tests/data"), QStringLiteral("data/"), skipped);
    list += inputFilesUnder(sourceDir() + QStringLiteral("/fuzz/regressions"), QStringLiteral("regression/"), skipped);
    for (quint32 seed = 1; seed <= 6; ++seed)
        list.append({QStringLiteral("generated %1").arg(seed), generatedDocument(seed, 400)});
    // Large enough that the file is read on two threads.
    QByteArray large = generatedDocument(7, 2000);
    for (quint32 seed = 8; large.size() < 2 * rtf::kTwoThreadsFrom; ++seed)
        large.insert(large.size() - 1, generatedDocument(seed, 2000).mid(100).chopped(1));
    list.append({QStringLiteral("generated, read on two threads"), large});
    return list;
}

// What the document path writes: the text of a document window that opened
// the file, its glyph-font runs converted.
QByteArray documentPathText(const QString &path, qint64 *unmapped)
{
    RichTextBox box;
    box.setFontName(glyphFontName());
    box.setFontSize(15.75);
    if (!box.LoadFile(path))
        return "(unreadable)";
    return unicodeTextWithNotes(*box.document(), sampleMap(), unmapped).toUtf8();
}

} // namespace

class UnicodeTextPathTest : public QObject
{
    Q_OBJECT
private slots:
    void sameTextAsTheDocument_data();
    void sameTextAsTheDocument();
    void objectsEndASyllable();
    void notesFollowTheBodyInUnicode();
    void failuresAreThoseOfThePlainText();

private:
    QTemporaryDir dir_;
};

void UnicodeTextPathTest::sameTextAsTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    for (const Input &input : inputs())
        QTest::newRow(qPrintable(input.name)) << input.bytes;
}

void UnicodeTextPathTest::sameTextAsTheDocument()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(QStringLiteral("input.TLO"));
    const QString target = dir_.filePath(QStringLiteral("input.txt"));
    writeFileBytes(path, bytes);

    qint64 expectedUnmapped = -1;
    const QByteArray expected = documentPathText(path, &expectedUnmapped);
    QString error;
    qint64 unmapped = -1;
    QCOMPARE(convertToUnicodeText(sampleMap(), path, target, &error, &unmapped), TextConversionResult::Written);
    const QByteArray written = readFileBytes(target);
    if (written != expected)
        QFAIL(qPrintable(byteDifference(written, expected)));
    QCOMPARE(unmapped, expectedUnmapped);
}

// A picture, hidden text or an object character between a sign and its
// consonant keeps them apart, in the glyph order, on both paths.
void UnicodeTextPathTest::objectsEndASyllable()
{
    const QString path = dir_.filePath(QStringLiteral("objects.TLO"));
    const QString target = dir_.filePath(QStringLiteral("objects.txt"));
    const QString apart = QString::fromUtf8("\u0D46\u0D15");
    const QString together = QString::fromUtf8("\u0D15\u0D46");
    const struct { QByteArray body; QString text; } cases[] = {
        {"\\f0 e{\\b k}", together},
        {"\\f0 e" + kPicture + "k", apart},
        {"\\f0 e{\\v x}k", apart},
        {"\\f0 e\\u65532?k", apart},
        {"\\f0 e\\f1 \\f0 k", together}, // an empty run is no text
        {"\\f0 e\\par k", QString::fromUtf8("\u0D46\n\u0D15")},
    };
    for (const auto &c : cases) {
        writeFileBytes(path, rtfDocument(c.body));
        QString error;
        qint64 unmapped = 0;
        QCOMPARE(convertToUnicodeText(sampleMap(), path, target, &error, &unmapped), TextConversionResult::Written);
        const QString &expected = c.text;
        QCOMPARE(QString::fromUtf8(readFileBytes(target)), expected);
        qint64 documentUnmapped = 0;
        QCOMPARE(QString::fromUtf8(documentPathText(path, &documentUnmapped)), expected);
    }
}

// The foot- and endnotes follow the body, numbered, as in the plain text,
// their glyph-font runs converted too; with a table the file goes through a
// document, and the text is the same.
void UnicodeTextPathTest::notesFollowTheBodyInUnicode()
{
    const QString path = dir_.filePath(QStringLiteral("notes.TLO"));
    const QString target = dir_.filePath(QStringLiteral("notes.txt"));
    const QByteArray note = "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn}\\f0 Ek {\\f1 Latin}}";
    const QByteArray table = "\\trowd\\cellx1000\\intbl k\\cell\\row ";
    const struct { QByteArray body; QString text; } cases[] = {
        {"\\f0 ek" + note + "\\par", QString::fromUtf8("\u0D15\u0D461\n\n1. \u0D15\u0D47 Latin")},
        {"\\f0 ek" + note + "\\par" + table,
         // the empty paragraph a document has after a table ends a line too
         QString::fromUtf8("\u0D15\u0D461\n\u0D15\n\n\n1. \u0D15\u0D47 Latin")},
    };
    for (const auto &c : cases) {
        writeFileBytes(path, rtfDocument(c.body));
        QString error;
        qint64 unmapped = 0;
        QCOMPARE(convertToUnicodeText(sampleMap(), path, target, &error, &unmapped), TextConversionResult::Written);
        QCOMPARE(QString::fromUtf8(readFileBytes(target)), c.text);
        QCOMPARE(unmapped, qint64(0)); // the mark's number, a digit the sample map leaves to mean itself
    }
}

// Unreadable files, a target that cannot be written and a full disk end as
// the plain conversion's do, and the target is replaced only by a whole text.
void UnicodeTextPathTest::failuresAreThoseOfThePlainText()
{
    const QString missing = dir_.filePath(QStringLiteral("missing.TLO"));
    const QString target = dir_.filePath(QStringLiteral("out.txt"));
    for (const QString &path : {missing, dir_.path()}) {
        QString plainError, error;
        qint64 unmapped = 0;
        QCOMPARE(convertToText(path, target, &plainError), TextConversionResult::ReadFailed);
        QCOMPARE(convertToUnicodeText(sampleMap(), path, target, &error, &unmapped), TextConversionResult::ReadFailed);
        QCOMPARE(error, plainError);
    }
    QVERIFY(!QFile::exists(target));

    const QString path = dir_.filePath(QStringLiteral("large.TLO"));
    writeFileBytes(path, generatedDocument(99, 20000));
    writeFileBytes(target, "old text");
    QString error;
    qint64 unmapped = 0;
    {
        FileSizeLimit limit(8 * 1024);
        QCOMPARE(convertToUnicodeText(sampleMap(), path, target, &error, &unmapped),
                 TextConversionResult::WriteFailed);
    }
    QVERIFY(!error.isEmpty());
    QCOMPARE(readFileBytes(target), QByteArray("old text"));
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("out.txt*")}, QDir::Files | QDir::Hidden).size(), 1);

    const QString folderTarget = dir_.filePath(QStringLiteral("taken"));
    QVERIFY(QDir().mkpath(folderTarget));
    QString plainError;
    QCOMPARE(convertToText(path, folderTarget, &plainError), TextConversionResult::WriteFailed);
    QCOMPARE(convertToUnicodeText(sampleMap(), path, folderTarget, &error, &unmapped),
             TextConversionResult::WriteFailed);
    QCOMPARE(error, plainError);
}

QTEST_MAIN(UnicodeTextPathTest)
#include "test_unicode_text_path.moc"
