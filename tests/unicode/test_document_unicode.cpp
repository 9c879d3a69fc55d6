// Whole documents between the glyph font and Unicode through the sample
// map: a syllable whose parts stand in runs of different formats takes the
// format of its first consonant, in both directions; codes without an entry
// are named with the first paragraph they stand in.
#include "DocumentUnicode.h"
#include "GlyphMap.h"
#include "Rtf.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace unicode;

namespace {

QString u8(const char *text) { return QString::fromUtf8(text); }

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

std::unique_ptr<QTextDocument> documentOf(const QByteArray &body)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    rtf::insertRtf(cursor,
                   "{\\rtf1\\ansi\\uc1{\\fonttbl{\\f0 Ombrita;}{\\f1 Manjari;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 "
                       + body + "}",
                   QTextCharFormat());
    return document;
}

// The runs of the first paragraph as "text" with its marks: b bold, r red,
// g in the glyph font.
QString runs(const QTextDocument &document)
{
    QStringList out;
    for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        QString marks;
        if (format.fontWeight() >= QFont::Bold)
            marks += QLatin1Char('b');
        if (format.foreground().color() == QColor(255, 0, 0))
            marks += QLatin1Char('r');
        if (format.fontFamilies().toStringList().value(0) == QLatin1String("Ombrita"))
            marks += QLatin1Char('g');
        out << QStringLiteral("%1/%2").arg(it.fragment().text(), marks);
    }
    return out.join(QLatin1Char(' '));
}

// Merges neighbouring runs of the same marks, as the reader may split them.
QString merged(const QString &described)
{
    QStringList out;
    QString lastMarks;
    for (const QString &run : described.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype slash = run.lastIndexOf(QLatin1Char('/'));
        const QString text = run.left(slash), marks = run.mid(slash + 1);
        if (text.isEmpty())
            continue;
        if (!out.isEmpty() && marks == lastMarks) {
            out.back().insert(out.back().lastIndexOf(QLatin1Char('/')), text);
            continue;
        }
        out << run;
        lastMarks = marks;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestDocumentUnicode : public QObject
{
    Q_OBJECT
private slots:
    void syllableFormatToUnicode_data();
    void syllableFormatToUnicode();
    void syllableFormatToGlyphs_data();
    void syllableFormatToGlyphs();
    void unmappedCodesAreNamed();
    void eachLegacyFontThroughItsOwnMap_data();
    void eachLegacyFontThroughItsOwnMap();
};

void TestDocumentUnicode::syllableFormatToUnicode_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sign outside the bold consonant") << QByteArray("e{\\b kf}") << u8("\u0D15\u0D4A/b");
    QTest::newRow("red sign, plain consonant") << QByteArray("{\\cf1 e}kf") << u8("\u0D15\u0D4A/");
    QTest::newRow("bold consonant only") << QByteArray("E{\\b k}rLM") << u8("\u0D15\u0D47/b \u0D30\u0D33\u0D02/");
    QTest::newRow("two signs in other formats")
        << QByteArray("{\\b F}{\\cf1 X}d k") << u8("\u0D21\u0D4D\u0D30\u0D48 \u0D15/");
    QTest::newRow("sign before a bold cluster") << QByteArray("e{\\b pVp}") << u8("\u0D2A\u0D4D\u0D2A\u0D46/b");
}

void TestDocumentUnicode::syllableFormatToUnicode()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    auto document = documentOf(rtf);
    QVERIFY(convertGlyphRunsToUnicode(*document, sampleMap(), QStringLiteral("Manjari")).isEmpty());
    QCOMPARE(merged(runs(*document)), expected);
}

void TestDocumentUnicode::syllableFormatToGlyphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // ക ൊ with the sign in another format: the syllable takes ക's format.
    QTest::newRow("bold consonant, plain sign") << QByteArray("\\f1{\\b \\u3349?}\\u3402?") << u8("ekf/bg");
    QTest::newRow("plain consonant, bold sign") << QByteArray("\\f1\\u3349?{\\b \\u3402?}") << u8("ekf/g");
    QTest::newRow("red e sign") << QByteArray("\\f1\\u3349?{\\cf1\\u3398?} \\u3349?") << u8("ek k/g");
    // ക്ക with its second consonant bold: one conjunct glyph, plain.
    QTest::newRow("conjunct across formats") << QByteArray("\\f1\\u3349?\\u3405?{\\b\\u3349?}") << u8("\u00AC/g");
    // A sign after Latin belongs to no syllable: its own glyph.
    QTest::newRow("Latin between") << QByteArray("\\f1{\\b \\u3349?}x\\u3390?") << u8("k/bg x/ f/g");
}

void TestDocumentUnicode::syllableFormatToGlyphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    auto document = documentOf(rtf);
    convertUnicodeRunsToGlyphs(*document, sampleMap(), QStringLiteral("Ombrita"));
    QCOMPARE(merged(runs(*document)), expected);
}

void TestDocumentUnicode::unmappedCodesAreNamed()
{
    auto document = documentOf("k\\par \\'e9k\\'e9\\par\\'ff.\\par");
    UnmappedCodes codes;
    const QString text = unicodeText(*document, sampleMap(), &codes);
    QCOMPARE(text, u8("\u0D15\n\u00E9\u0D15\u00E9\n\u00FF."));
    QCOMPARE(codes.total(), qint64(3));
    QCOMPARE(codes.describe(), (QStringList{u8("glyph code 0xE9 (2 times, first in paragraph 2)"),
                                            u8("glyph code 0xFF (1 time, first in paragraph 3)")}));
    // Converting the document in place names the same codes.
    QCOMPARE(convertGlyphRunsToUnicode(*document, sampleMap(), QStringLiteral("Manjari")).describe(),
             codes.describe());
}

// A document in two legacy fonts, the program's glyph font and the made-up
// "Kalari" (tests/data/unicode/Kalari.map), beside Arial and "Broken",
// whose map cannot be read.
void TestDocumentUnicode::eachLegacyFontThroughItsOwnMap_data()
{
    QTest::addColumn<bool>("glyphFontMap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("withoutMap");
    QTest::newRow("both maps") << true << u8("\u0D15\u0D4A \u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 Latin \u0D15\u0D4A xyz")
                               << QStringList{u8("Broken")};
    QTest::newRow("no map for the glyph font")
        << false << u8("ekf \u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 Latin \u0D15\u0D4A xyz")
        << QStringList{u8("Ombrita"), u8("Broken")};
}

void TestDocumentUnicode::eachLegacyFontThroughItsOwnMap()
{
    QFETCH(bool, glyphFontMap);
    QFETCH(QString, text);
    QFETCH(QStringList, withoutMap);
    QTemporaryDir maps;
    QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/unicode/Kalari.map"), maps.filePath(QStringLiteral("Kalari.map"))));
    writeFileBytes(maps.filePath(QStringLiteral("Broken.map")), "x\n");
    // A map named after the glyph font in the maps folder is not its map.
    writeFileBytes(maps.filePath(QStringLiteral("Ombrita.map")), "e=\xE0\xB4\x85\n");
    const GlyphMapSet set(glyphFontMap ? &sampleMap() : nullptr, {maps.path()});
    QVERIFY(set.isLegacyFont(u8("kalari")));
    QVERIFY(!set.isLegacyFont(u8("Arial")));
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor,
                   "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}{\\f2 Kalari;}{\\f3 Broken;}}"
                   "\\f0 ekf \\f2 d\\'80yc\\'8a# \\f1 Latin \\f2 bac \\f3 xyz}",
                   QTextCharFormat());
    UnmappedCodes unmapped;
    QStringList fonts;
    QCOMPARE(unicodeText(document, set, &unmapped, &fonts), text);
    QCOMPARE(fonts, withoutMap);
    QCOMPARE(unmapped.total(), qint64(0));
    QCOMPARE(set.problems().size(), 1);
    QVERIFY2(set.problems().first().startsWith(maps.filePath(QStringLiteral("Broken.map")) + u8(":1: ")),
             qPrintable(set.problems().first()));
    // In place: the converted runs in the Unicode font, the others as they were.
    fonts.clear();
    QVERIFY(convertGlyphRunsToUnicode(document, set, QStringLiteral("Manjari"), &fonts).isEmpty());
    QCOMPARE(fonts, withoutMap);
    QCOMPARE(document.toPlainText(), text);
    QStringList families;
    for (auto it = document.begin().begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty())
            families << it.fragment().charFormat().fontFamilies().toStringList().value(0);
    families.removeDuplicates();
    QCOMPARE(families, glyphFontMap ? (QStringList{u8("Manjari"), u8("Arial"), u8("Broken")})
                                    : (QStringList{u8("Ombrita"), u8("Manjari"), u8("Arial"), u8("Broken")}));
}

QTEST_MAIN(TestDocumentUnicode)
#include "test_document_unicode.moc"
