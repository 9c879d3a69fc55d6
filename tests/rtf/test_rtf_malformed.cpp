// Damaged and hostile RTF: every input reads to an end, keeping the text
// that stands before the damage. The inputs are generated here.
#include "Rtf.h"

#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <functional>

namespace {

using Generator = std::function<QByteArray()>;

// Each input gets a fresh document and an empty base format, so no row depends on another.
// toRawText keeps paragraph separators, object characters and U+0000 as they are, which the exact
// comparisons below rely on.
QString readText(const QByteArray &data)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, data, QTextCharFormat());
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    // A cut inside a table ends the table there, so its marks differ from
    // the whole file's; the text is compared without them.
    text.remove(QChar(0xFDD0));
    text.remove(QChar(0xFDD1));
    return text;
}

QByteArray repeated(const QByteArray &part, int times) { return part.repeated(times); }

// A document using most of what the reader knows, for cutting.
const QByteArray kRich =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator x;}{\\info{\\title t}}"
    "\\pard\\qc\\f0\\fs28\\'e1\\'e2 \\b bold\\b0\\par\\pard\\f1\\cf1 caf\\'e9 \\u1087?\\u-10179?\\u-8704? "
    "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}} {\\pict\\bin4 \x01\x02\x03\x04}end"
    "\\trowd\\cellx10 a\\cell b\\cell\\row tail\\tab x\\line y\\par}";

} // namespace

// QtTest carries a data column's value in a QVariant, and this registers the std::function type
// for that. The macro must stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Generator)

class RtfMalformedTest : public QObject
{
    Q_OBJECT
private slots:
    void readsToTheEnd_data();
    void readsToTheEnd();
    void cutAnywhereKeepsTheTextBefore();
    void randomBytes();
};

void RtfMalformedTest::readsToTheEnd_data()
{
    // The table holds generators, not bytes: rows are all built before the first one runs, and the
    // megabyte inputs would otherwise be in memory together.
    QTest::addColumn<Generator>("input");
    QTest::addColumn<QString>("expected");

    // The y stands after a million closing braces. It comes out only if the reader still knows it
    // is inside the document's own group by then.
    QTest::newRow("nesting a million deep") << Generator([] {
        return "{\\rtf1 " + repeated("{", 1000000) + "x" + repeated("}", 1000000) + "y}";
    }) << QStringLiteral("xy");
    // The space after \b is the word's delimiter, so each of the 300000 levels adds exactly one a.
    QTest::newRow("deep nesting never closed, text at every level") << Generator([] {
        return "{\\rtf1 " + repeated("{\\b a", 300000);
    }) << QString(300000, QLatin1Char('a'));
    // One ignorable group lies 2000 levels down and one at the top. Neither may leak its "no", and
    // skipping the deep one must not swallow the "ok" after it.
    QTest::newRow("skipped group past the depth bound") << Generator([] {
        return "{\\rtf1 " + repeated("{", 2000) + "{\\*\\junk no}" + repeated("}", 2000) + "{\\*\\junk no}ok}";
    }) << QStringLiteral("ok");
    QTest::newRow("a million extra closing braces") << Generator([] {
        return "{\\rtf1 a" + repeated("}", 1000000) + "{b}";
    }) << QStringLiteral("ab");
    QTest::newRow("huge parameters") << Generator([] {
        return QByteArray("{\\rtf1\\fs99999999999999999999 \\uc99999999999 {\\u99999999999 a}\\cf-99999999999 "
                          "\\f2147483648 \\ansicpg-5 \\'41\\u-99999999 {}b\\b-2147483649 c}");
    }) << QStringLiteral("Abc");
    // The count takes in all that is left, so " cd}" is data and not text.
    QTest::newRow("bin longer than the file") << Generator([] {
        return QByteArray("{\\rtf1 ab\\bin99999999999 cd}");
    }) << QStringLiteral("ab");
    QTest::newRow("negative bin") << Generator([] { return QByteArray("{\\rtf1 ab\\bin-5 cd}"); })
                                  << QStringLiteral("abcd");
    QTest::newRow("picture never closed") << Generator([] {
        return QByteArray("{\\rtf1 ab{\\pict\\pngblip 89504e470d0a1a0a") + repeated("0", 100000);
    }) << QStringLiteral("ab");
    QTest::newRow("picture with odd hex and no data") << Generator([] {
        return QByteArray("{\\rtf1 a{\\pict\\pngblip\\picwgoal-5\\pichgoal99999999999 8}b{\\pict\\jpegblip}c}");
    }) << QStringLiteral("abc");
    // The closing braces fall within the claimed data, so the b after the picture is lost too.
    // Only the text before it remains.
    QTest::newRow("picture bin longer than the file") << Generator([] {
        return QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin99999999999 \x89PNG}b}");
    }) << QStringLiteral("a");
    // Neighbouring hidden groups share a single object character, not one each.
    QTest::newRow("a million hidden groups") << Generator([] {
        return "{\\rtf1 a" + repeated("{\\v h}", 1000000) + "b}";
    }) << QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("b");
    QTest::newRow("a hundred thousand tab stops") << Generator([] {
        QByteArray rtf = "{\\rtf1\\pard";
        for (int i = 1; i <= 100000; ++i)
            rtf += "\\tx" + QByteArray::number(i);
        return rtf + " a\\tab b\\par}";
    }) << QStringLiteral("a\tb");
    // Byte cf is П only under the Cyrillic charset of font 100, so the row also checks that the
    // lookup by number holds in a long table.
    QTest::newRow("font table of 300000 fonts") << Generator([] {
        QByteArray table = "{\\rtf1{\\fonttbl";
        for (int i = 0; i < 300000; ++i)
            table += "{\\f" + QByteArray::number(i) + "\\fcharset204 Font" + QByteArray::number(i) + ";}";
        return table + "}\\f100 \\'cf}";
    }) << QString::fromUtf16(u"П");
    QTest::newRow("colour table of a million colours") << Generator([] {
        return "{\\rtf1{\\colortbl;" + repeated("\\red1\\green2\\blue3;", 1000000) + "}\\cf999999 x}";
    }) << QStringLiteral("x");
    QTest::newRow("font name of megabytes") << Generator([] {
        return "{\\rtf1{\\fonttbl{\\f0 " + repeated("N", 5000000) + ";}}\\f0 x}";
    }) << QStringLiteral("x");
    // Raw NUL bytes are dropped, but the escape \'00 is a character and gives U+0000.
    QTest::newRow("NUL bytes") << Generator([] {
        return "{\\rtf1 a" + QByteArray(3000000, '\0') + "b\\'00}";
    }) << QStringLiteral("ab") + QChar(0);
    QTest::newRow("two million paragraphs") << Generator([] {
        return "{\\rtf1 " + repeated("\\par ", 2000000) + "x}";
    }) << QString(2000000, QLatin1Char('\n')) + QLatin1Char('x');
    QTest::newRow("control word of megabytes") << Generator([] {
        return "{\\rtf1 a\\" + repeated("b", 5000000) + " c}";
    }) << QStringLiteral("ac");
    QTest::newRow("parameter of megabytes") << Generator([] {
        return "{\\rtf1 a\\fs" + repeated("9", 5000000) + " c}";
    }) << QStringLiteral("ac");
    QTest::newRow("unicode skip of megabytes") << Generator([] {
        return "{\\rtf1\\uc255 " + repeated("\\u1087 x", 1000000) + "}";
    }) << QString(1000000, QChar(0x43f));
    QTest::newRow("cut in the font table") << Generator([] {
        return QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset2 Omb");
    }) << QString();
}

void RtfMalformedTest::readsToTheEnd()
{
    QFETCH(Generator, input);
    QFETCH(QString, expected);
    QCOMPARE(readText(input()), expected);
}

// However the file is cut, what is read is the start of the whole text.
void RtfMalformedTest::cutAnywhereKeepsTheTextBefore()
{
    const QString whole = readText(kRich);
    // Makes sure the whole file was read to its last line. If reading stopped early, the prefix
    // checks below would compare against too little.
    QVERIFY(whole.endsWith(QString::fromUtf16(u"tail\tx\u2028y")));
    // kRich must not contain a NUL byte: a QByteArray made from a literal ends at the first one,
    // and the cuts would stop there.
    for (int length = 5; length < kRich.size(); ++length) { // from "{\\rtf" on
        const QString part = readText(kRich.left(length));
        QVERIFY2(whole.startsWith(part), qPrintable(QStringLiteral("cut at %1 read \"%2\"").arg(length).arg(part)));
    }
}

// Random mixes of markup and bytes read without fault.
void RtfMalformedTest::randomBytes()
{
    static const char *const pieces[] = {"{", "}", "\\", "\\'", "\\u", "\\bin", "\\*", "\\par", "\\f", "\\fonttbl",
                                         "\\colortbl", ";", "\\uc", "-", "9", "\\fldrslt", "\\upr", "\\ud", " ", "a",
                                         "\xe9", "\\cell", "\\row", "\\pict", "\0", "\\plain", "\\pard", "\\qc"};
    // The fixed seed gives the same 300 inputs on each run, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        QByteArray data = "{\\rtf1";
        const int count = int(random.bounded(600));
        for (int i = 0; i < count; ++i) {
            // About one step in eight adds a raw byte of any value, and the others add a piece of
            // markup. Neighbouring pieces combine, so "\bin" followed by "9" becomes a word with a
            // parameter.
            if (random.bounded(8) == 0)
                data += char(random.bounded(256));
            else
                data += pieces[random.bounded(int(std::size(pieces)))];
        }
        // Nothing is compared, as random input has no known text. A crash or a hang is what fails
        // here.
        readText(data); // must return
    }
}

QTEST_MAIN(RtfMalformedTest)
#include "test_rtf_malformed.moc"
