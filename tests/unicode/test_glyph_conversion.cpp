// Glyph codes to Unicode Malayalam and back through a glyph map: the map
// file's reading and its errors, golden conversions both ways, conversion
// fed in pieces, and the round trip over generated text and the corpus.
#include "RichTextBox.h"
#include "TestSupport.h"
#include "GlyphMap.h"
#include "GlyphMapLocation.h"
#include "GlyphToUnicode.h"
#include "Normalisation.h"
#include "UnicodeToGlyph.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

using namespace unicode;

namespace {

QString sampleMapPath() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }

// The map is read on the first call and kept until the program ends, so converters built on the
// returned reference can rely on it. A map that cannot be read ends the whole run through qFatal,
// since nearly all the tests depend on it.
const GlyphMap &sampleMap()
{
    static const GlyphMap map = [] {
        QString error;
        auto read = GlyphMap::readFile(sampleMapPath(), &error);
        if (!read)
            qFatal("sample map: %s", qPrintable(error));
        return *read;
    }();
    return map;
}

// Source literals are UTF-8; glyph codes 161-255 are their Latin-1 letters.
QString u8(const char *text) { return QString::fromUtf8(text); }

// Shows each UTF-16 unit in hex, parted by blanks, so that signs which look alike or combine on
// screen can be told apart: "ക." becomes "d15 2e".
QString codes(const QString &text)
{
    QStringList out;
    for (const QChar c : text)
        out << QString::number(c.unicode(), 16);
    return out.join(QLatin1Char(' '));
}

// A macro and not a function, because the return inside QVERIFY2 must leave the calling test. An
// argument may be evaluated a second time for the message, so a call passed here with a count
// pointer has to set the count, not add to it.
#define COMPARE_TEXT(actual, expected)                                                                 \
    QVERIFY2((actual) == (expected),                                                                   \
             qPrintable(QStringLiteral("got [%1], expected [%2]").arg(codes(actual), codes(expected))))

} // namespace

// Each slot ending in _data fills the table for the slot of the same name, which then runs once
// for each row. Apart from the map-reading tests, which build small maps from bytes, and the tests
// of files and places, the conversions go through sampleMap().
class TestGlyphConversion : public QObject
{
    Q_OBJECT
private slots:
    void normalisationTableShips();

    void mapReading_data();
    void mapReading();
    void mapErrors_data();
    void mapErrors();
    void mapErrorsAllAtOnce();
    void chillusInOlderForm();
    void missingMapFile();
    void mapPlaces();

    void toUnicode_data();
    void toUnicode();
    // The same table serves the conversion in pieces, so a row added to toUnicode_data is also
    // tried at every cut. The columns for the count and the reverse direction are not fetched
    // there.
    void toUnicodeInPieces_data() { toUnicode_data(); }
    void toUnicodeInPieces();
    void positionsTellWhereOutputCameFrom();
    void toGlyphs_data();
    void toGlyphs();
    void keptUnicodeComesInPieces();
    void punctuationGoesWithTheGlyphs_data();
    void punctuationGoesWithTheGlyphs();
    void roundTrips_data();
    void roundTrips();

    void roundTripOfGeneratedText();
    void roundTripOverCorpus();
};

void TestGlyphConversion::normalisationTableShips()
{
    // The three forms the legacy fonts type differently from Unicode text.
    const QString twoE = u8("\u0D46\u0D46"), ai = u8("\u0D48");
    const QString iLength = u8("\u0D07\u0D57"), ii = u8("\u0D08");
    const QString chilluNRa = u8("\u0D7B\u0D31"), nta = u8("\u0D28\u0D4D\u0D31");
    COMPARE_TEXT(normalise(twoE), ai);
    COMPARE_TEXT(normalise(iLength), ii);
    COMPARE_TEXT(normalise(chilluNRa), nta);
    // Old chillu with zero-width joiner becomes the atomic letter, and that
    // one with റ becomes ന്റ in turn.
    COMPARE_TEXT(normalise(u8("\u0D28\u0D4D\u200D")), u8("\u0D7B"));
    // Two rules must apply in one call: ന, virama and joiner first give ൻ, and that ൻ with the റ
    // after it then gives ന്റ.
    COMPARE_TEXT(normalise(u8("\u0D28\u0D4D\u200D\u0D31")), nta);
    // So does ന്റ in its Unicode 5.1 form, chillu ൻ, virama and റ.
    COMPARE_TEXT(normalise(u8("\u0D0E\u0D7B\u0D4D\u0D31\u0D46")), u8("\u0D0E\u0D28\u0D4D\u0D31\u0D46"));
    // The split vowel signs are composed.
    COMPARE_TEXT(normalise(u8("\u0D15\u0D46\u0D3E")), u8("\u0D15\u0D4A"));
    // Text already normal stays as it is.
    COMPARE_TEXT(normalise(u8("\u0D15\u0D47\u0D30\u0D33\u0D02")), u8("\u0D15\u0D47\u0D30\u0D33\u0D02"));
}

// Each row gives a map file's bytes, glyph codes to convert with it and the Unicode expected. The
// right sides are UTF-8 bytes: E0 B4 95 is ക (U+0D15), E0 B4 96 is ഖ (U+0D16).
void TestGlyphConversion::mapReading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QString>("unicode");

    QTest::newRow("comments and blank lines") << QByteArray("# a comment\n\n   \nk=\xE0\xB4\x95\n") << u8("k")
                                              << u8("\u0D15");
    // The carriage return must go with the line end; left on the right side, it would be a
    // character that is not Malayalam.
    QTest::newRow("CRLF") << QByteArray("# map\r\nk=\xE0\xB4\x95\r\nK=\xE0\xB4\x96\r\n") << u8("kK")
                          << u8("\u0D15\u0D16");
    // Blanks beside the equals sign and at the end of the line are no part of an entry, so "K = ഖ
    // " gives K the meaning ഖ alone.
    QTest::newRow("trailing blanks") << QByteArray("k=\xE0\xB4\x95  \t\nK = \xE0\xB4\x96 \n") << u8("Kk")
                                     << u8("\u0D16\u0D15");
    // The mark EF BB BF stands right before the k. If it were kept, the entry would be for another
    // left side and k would have no meaning.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFk=\xE0\xB4\x95\n") << u8("k") << u8("\u0D15");
    QTest::newRow("no newline at the end") << QByteArray("k=\xE0\xB4\x95") << u8("k") << u8("\u0D15");
    // In "kkk" the two-code entry wins at the start and gives ക്ക; one k is left over and gives ക.
    // Trying the short entry first would give ക three times.
    QTest::newRow("several codes, longest first")
        << QByteArray("k=\xE0\xB4\x95\nkk=\xE0\xB4\x95\xE0\xB5\x8D\xE0\xB4\x95\n") << u8("kkk")
        << u8("\u0D15\u0D4D\u0D15\u0D15");
    QTest::newRow("repeated right side") << QByteArray("a=\xE0\xB4\x95\nb=\xE0\xB4\x95\n") << u8("ab")
                                         << u8("\u0D15\u0D15");
    // Repeating an entry with the same meaning is allowed; only a different meaning for the same
    // codes is an error, as in the row "one code, two meanings".
    QTest::newRow("the same line twice") << QByteArray("a=\xE0\xB4\x95\na=\xE0\xB4\x95\n") << u8("a")
                                         << u8("\u0D15");
    // The first equals sign is the glyph and the second the separator, so the search for a
    // separator must not stop at the first character.
    QTest::newRow("the glyph = itself") << QByteArray("==\xE0\xB4\x82\n") << u8("=") << u8("\u0D02");
    QTest::newRow("Latin-1 glyph codes") << QByteArray("\xC2\xA1\xC3\xBF=\xE0\xB4\x85\n") << u8("\u00A1\u00FF")
                                         << u8("\u0D05");
    // Community maps write codes 128 to 159 as Windows-1252 characters: € is
    // 0x80, Ÿ 0x9F; a document may hold either form.
    QTest::newRow("Windows-1252 euro") << QByteArray("\xE2\x82\xAC=\xE0\xB4\x95\n") << u8("\u0080\u20AC")
                                       << u8("\u0D15\u0D15");
    // Š, œ and Ÿ are the Windows-1252 characters for 0x8A, 0x9C and 0x9F. The input mixes both
    // forms: 0x8A and 0x9F as bare codes, œ as its character.
    QTest::newRow("Windows-1252 letters") << QByteArray("\xC5\xA0=\xE0\xB4\x95\n\xC5\x93=\xE0\xB4\x96\n\xC5\xB8=\xE0\xB4\x97\n")
                                          << u8("\u008A\u0153\u009F") << u8("\u0D15\u0D16\u0D17");
    // The backslash makes the first line an entry for #. The second line starts with a bare # and
    // is a comment, so it neither changes the meaning nor clashes with it.
    QTest::newRow("the escaped glyph #") << QByteArray("\\#=\xE0\xB4\x95\n#=\xE0\xB4\x96\n") << u8("#")
                                         << u8("\u0D15");
    QTest::newRow("escaped # among others") << QByteArray("k\\#=\xE0\xB4\x95\xE0\xB5\x8D\xE0\xB4\x95\n")
                                            << u8("k#") << u8("\u0D15\u0D4D\u0D15");
}

// Checks the map by converting with it, not by looking into it, so the way entries are stored can
// change without touching these rows.
void TestGlyphConversion::mapReading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, glyphs);
    QFETCH(QString, unicode);
    QString error;
    const auto map = GlyphMap::fromBytes(file, QStringLiteral("test.map"), &error);
    QVERIFY2(map, qPrintable(error));
    COMPARE_TEXT(GlyphToUnicode::convert(*map, glyphs), unicode);
}

void TestGlyphConversion::mapErrors_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    QTest::newRow("no equals sign") << QByteArray("k=\xE0\xB4\x95\n# fine\nK \xE0\xB4\x96\n")
                                    << u8("bad.map:3: no \"=\"");
    QTest::newRow("nothing on the left") << QByteArray("=\xE0\xB4\x95\n") << u8("bad.map:1: nothing before");
    QTest::newRow("nothing on the right") << QByteArray("\n\nk=  \r\n") << u8("bad.map:3: nothing after");
    // The blank stands between two codes, so trimming does not remove it, and it is refused by its
    // code point.
    QTest::newRow("space is no glyph code") << QByteArray("k k=\xE0\xB4\x95\n") << u8("bad.map:1: \" \" (U+0020)");
    QTest::newRow("code 160 is no glyph code") << QByteArray("k\xC2\xA0k=\xE0\xB4\x95\n")
                                               << u8("bad.map:1: \"\u00A0\" (U+00a0)");
    QTest::newRow("right side not Malayalam") << QByteArray("k=\xE0\xB4\x95\nK=x\n")
                                              << u8("bad.map:2: \"x\" (U+0078) on the right");
    // E0 B4 begins a three-byte UTF-8 character, but an equals sign follows where the third byte
    // should be. Only this line is named, not the correct one before it.
    QTest::newRow("not UTF-8") << QByteArray("k=\xE0\xB4\x95\n\xE0\xB4=\xE0\xB4\x95\n")
                               << u8("bad.map:2: the line is not UTF-8");
    QTest::newRow("one code, two meanings") << QByteArray("k=\xE0\xB4\x95\n\nk=\xE0\xB4\x96\n")
                                            << u8("bad.map:3: \"k\" was already given another meaning on line 1");
    // No single line is at fault here, so the message has the file name without a line number.
    QTest::newRow("no entries at all") << QByteArray("# only a comment\n") << u8("bad.map: the file holds no line");
    // The line begins with ” (U+201D), which Windows-1252 has, followed by ŋ (U+014B), which it
    // lacks. The message must name the second character and pass over the first.
    QTest::newRow("a letter outside Windows-1252") << QByteArray("\xE2\x80\x9D\xC5\x8B=\xE0\xB4\x95\n")
                                                   << u8("bad.map:1: \"\u014B\"");
}

// Every line that cannot be read is reported at once, in line order.
void TestGlyphConversion::mapErrorsAllAtOnce()
{
    QString error;
    const QByteArray file = "k=\xE0\xB4\x95\nK \xE0\xB4\x96\nk=\xE0\xB4\x96\n\ng=x\n=\xE0\xB4\x95\nG=\xE0\xB4\x98\n";
    QVERIFY(!GlyphMap::fromBytes(file, QStringLiteral("bad.map"), &error));
    const QStringList lines = error.split(QLatin1Char('\n'));
    // The exact count also shows that no newline follows the last message and that a bad line does
    // not cause further errors on good ones.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines.at(0).startsWith(u8("bad.map:2: no \"=\"")), qPrintable(error));
    QVERIFY2(lines.at(1).startsWith(u8("bad.map:3: \"k\" was already given")), qPrintable(error));
    QVERIFY2(lines.at(2).startsWith(u8("bad.map:5: \"x\"")), qPrintable(error));
    QVERIFY2(lines.at(3).startsWith(u8("bad.map:6: nothing before")), qPrintable(error));
}

// A map that writes a chillu as consonant and virama still converts; it is
// told, so the Glyph Map message can say chillu export in that form.
void TestGlyphConversion::chillusInOlderForm()
{
    QString error;
    // Codes B5 and B7 are given as consonant and virama, B6 as the atomic ർ. Only the first two
    // belong in the list checked below, in the order of the file.
    const auto older = GlyphMap::fromBytes("n=\xE0\xB4\xA8\n\xC2\xB5=\xE0\xB4\xA8\xE0\xB5\x8D\n"
                                           "\xC2\xB6=\xE0\xB5\xBC\n\xC2\xB7=\xE0\xB4\xB2\xE0\xB5\x8D\n",
                                           QStringLiteral("older.map"), &error);
    QVERIFY2(older, qPrintable(error));
    QCOMPARE(older->chillusInOlderForm(), (QStringList{u8("\u0D28\u0D4D"), u8("\u0D32\u0D4D")}));
    // The map's own spelling is kept: B5 gives ന and virama, not the atomic ൻ, while B6 beside it
    // gives the atomic letter its entry has.
    COMPARE_TEXT(GlyphToUnicode::convert(*older, u8("\u00B5\u00B6")), u8("\u0D28\u0D4D\u0D7C"));
    // The atomic chillu typed in goes to the map's chillu glyph.
    COMPARE_TEXT(UnicodeToGlyph(*older).convertText(u8("\u0D7B")), u8("\u00B5"));
    QVERIFY(sampleMap().chillusInOlderForm().isEmpty());
}

void TestGlyphConversion::mapErrors()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QString got;
    const auto map = GlyphMap::fromBytes(file, QStringLiteral("bad.map"), &got);
    QVERIFY(!map);
    // Only the start is compared, so the wording after the place and the fault may change freely.
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

void TestGlyphConversion::missingMapFile()
{
    QString error;
    QVERIFY(!GlyphMap::readFile(QStringLiteral("/nonexistent/glyphs.map"), &error));
    // A file that cannot be opened has no line to blame, so its path is followed directly by the
    // reason.
    QVERIFY2(error.startsWith(QStringLiteral("/nonexistent/glyphs.map: ")), qPrintable(error));
}

void TestGlyphConversion::mapPlaces()
{
    QTemporaryDir dir;
    auto file = [&dir](const QString &name, const QByteArray &bytes) {
        const QString path = dir.filePath(name);
        writeFileBytes(path, bytes);
        return path;
    };
    // Each file gives k another meaning, so the converted letter tells which map was chosen: ക for
    // the installed one, ഖ for the user's, ഗ for the given one.
    const QString installed = file(QStringLiteral("installed.map"), "k=\xE0\xB4\x95\n");
    const QString user = file(QStringLiteral("user.map"), "k=\xE0\xB4\x96\n");
    const QString given = file(QStringLiteral("given.map"), "k=\xE0\xB4\x97\n");
    const QString broken = file(QStringLiteral("broken.map"), "k=\xE0\xB4\x97\nk\n");
    const QString none = dir.filePath(QStringLiteral("none.map"));
    // With no map found this returns an empty string, so a failed search shows up as a failed
    // comparison and the empty optional is not dereferenced.
    auto meaningOfK = [](const FoundGlyphMap &found) {
        return found.map ? GlyphToUnicode::convert(*found.map, u8("k")) : QString();
    };
    // The order is the given map, then the user's, then the list of installed places. All three
    // exist here, and the given one wins.
    QCOMPARE(meaningOfK(findGlyphMap({given, user, {installed}})), u8("\u0D17"));
    QCOMPARE(meaningOfK(findGlyphMap({QString(), user, {installed}})), u8("\u0D16"));
    // A user's map that does not exist is no error: the search goes on to the installed places and
    // passes over a missing one there too.
    QCOMPARE(meaningOfK(findGlyphMap({QString(), none, {none, installed}})), u8("\u0D15"));
    const FoundGlyphMap nothing = findGlyphMap({QString(), none, {none}});
    QVERIFY(!nothing.map);
    // Finding no map anywhere leaves the error empty, which lets a caller tell "there is no map"
    // from "the map is broken".
    QVERIFY(nothing.error.isEmpty());
    // A broken user's map is reported and not passed over for another.
    const FoundGlyphMap brokenUser = findGlyphMap({QString(), broken, {installed}});
    QVERIFY(!brokenUser.map);
    QVERIFY2(brokenUser.error.startsWith(broken + QStringLiteral(":2: ")), qPrintable(brokenUser.error));
    // So is a missing map given on purpose.
    const FoundGlyphMap missingGiven = findGlyphMap({none, user, {installed}});
    QVERIFY(!missingGiven.map);
    QVERIFY(missingGiven.error.startsWith(none));
}

void TestGlyphConversion::toUnicode_data()
{
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<int>("unmapped");
    QTest::addColumn<bool>("canonical"); // the reverse conversion gives the same glyphs

    // The defaults stand for the usual row: no unmapped codes, and a reverse conversion that
    // returns the same glyphs. Rows with another spelling of the same text pass false for
    // canonical.
    auto row = [](const char *name, const char *glyphs, const char *unicode, int unmapped = 0, bool canonical = true) {
        QTest::newRow(name) << u8(glyphs) << u8(unicode) << unmapped << canonical;
    };
    row("consonant", "k", "\u0D15");
    row("vowel", "\u00A1", "\u0D05");
    row("vowel sign after", "kf", "\u0D15\u0D3E");
    row("word", "mlyfLM", "\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02");
    row("e sign before", "ek", "\u0D15\u0D46");
    row("ee sign before", "EkrLM", "\u0D15\u0D47\u0D30\u0D33\u0D02");
    row("ai sign before", "Fk", "\u0D15\u0D48");
    // Two e signs mean the same as the single glyph F, and the reverse conversion writes F, so
    // this row cannot come back as it was.
    row("two e signs make ai", "eek", "\u0D15\u0D48", 0, false);
    row("o around the consonant", "ekf", "\u0D15\u0D4A");
    row("oo around the consonant", "Ekf", "\u0D15\u0D4B");
    row("au around the consonant", "eko", "\u0D15\u0D4C");
    row("ra sign before", "Xk", "\u0D15\u0D4D\u0D30");
    // Glyph order is ai sign, ra sign, consonant; Unicode order is consonant, virama and ര, then
    // the vowel sign. Both signs wait for d, and the ra part must be placed before the ai sign.
    row("two signs before one cluster", "FXd", "\u0D21\u0D4D\u0D30\u0D48");
    row("e and ra signs", "EXp", "\u0D2A\u0D4D\u0D30\u0D47");
    row("conjunct glyph", "\u00AC", "\u0D15\u0D4D\u0D15");
    row("sign before a conjunct glyph", "e\u00AC", "\u0D15\u0D4D\u0D15\u0D46");
    // The virama glyph joins both consonants into one cluster, so the e sign goes after the second
    // p. Placing it after the first would split the conjunct.
    row("sign before consonants joined by virama", "epVp", "\u0D2A\u0D4D\u0D2A\u0D46");
    row("virama glyph where a conjunct glyph exists", "ekVk", "\u0D15\u0D4D\u0D15\u0D46", 0, false);
    row("ra sign after a cluster of three", "XpVpVp", "\u0D2A\u0D4D\u0D2A\u0D4D\u0D2A\u0D4D\u0D30");
    row("conjunct of two codes", "E\u00BC\u00BD", "\u0D15\u0D4D\u0D37\u0D47");
    // Three equal codes: the first two match the entry for ഞ്ഞ, and the third is matched alone as
    // ഞ.
    row("longest match", "\u00BE\u00BE\u00BE", "\u0D1E\u0D4D\u0D1E\u0D1E");
    row("second glyph of a conjunct", "\u00D8", "\u0D15\u0D4D\u0D15", 0, false);
    // The vowel and the length mark first come out as two characters; normalising makes them the
    // one letter ഈ.
    row("long vowel from the length mark", "\u00A3o", "\u0D08");
    row("au vowel from the length mark", "\u00A8o", "\u0D14");
    row("old chillu becomes atomic", "\u00B4", "\u0D7A");
    row("atomic chillu", "\u00B6\u00B7\u00B8", "\u0D7C\u0D7D\u0D7E");
    row("chillu n and ra make nta", "\u00B5R", "\u0D28\u0D4D\u0D31");
    // The e sign stands between the chillu and its റ. It must move behind the റ before the chillu
    // and റ can be joined into ന്റ.
    row("nte", "\u00B5eR", "\u0D28\u0D4D\u0D31\u0D46");
    // With no consonant before it, the virama stays in front. The e sign still moves behind r
    // only, and h begins a new syllable.
    row("virama glyph before a ra with its sign", "Verh", "\u0D4D\u0D30\u0D46\u0D39");
    row("sign before chillu n and ra", "e\u00B5R", "\u0D28\u0D4D\u0D31\u0D46", 0, false);
    row("ra sign before a vowel sign", "Xek", "\u0D15\u0D4D\u0D30\u0D46", 0, false);
    // A chillu carries a vowel sign only when റ follows and makes ന്റ. Before k the sign comes out
    // where it stood, and it does not jump over the chillu to k.
    row("sign before a chillu alone stays", "e\u00B5k", "\u0D46\u0D7B\u0D15");
    row("sign with no consonant after it", "e", "\u0D46");
    // Signs left waiting when the text has no consonant for them are written in their typed order,
    // not dropped.
    row("two signs with no consonant after them", "Fei", "\u0D48\u0D46\u0D3F");
    row("sign before a blank", "e k", "\u0D46 \u0D15");
    row("sign before a vowel", "e\u00A1", "\u0D46\u0D05");
    row("words and blanks", "mlyfLM \u00A8\u00B1\u00B5", "\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02 \u0D12\u0D28\u0D4D\u0D28\u0D7B");
    // Codes without an entry pass through as they are. The count is of occurrences, not of
    // different codes: é twice and ÿ once make 3.
    row("unmapped codes are kept and counted", "k\u00E9k\u00E9\u00FF", "\u0D15\u00E9\u0D15\u00E9\u00FF", 3);
    row("digits and punctuation mean themselves", "k.k, 12!", "\u0D15.\u0D15, 12!");
    row("paragraph breaks pass", "k\nek\n", "\u0D15\n\u0D15\u0D46\n");
    // The object character ends the syllable as a blank does, so the e sign stays before it and
    // does not reach the k.
    row("object characters pass", "e\uFFFCk", "\u0D46\uFFFC\u0D15");
}

void TestGlyphConversion::toUnicode()
{
    QFETCH(QString, glyphs);
    QFETCH(QString, unicode);
    QFETCH(int, unmapped);
    QFETCH(bool, canonical);
    // Starting at -1 shows a count that is not written, even in the rows that expect 0.
    qint64 count = -1;
    COMPARE_TEXT(GlyphToUnicode::convert(sampleMap(), glyphs, &count), unicode);
    QCOMPARE(count, qint64(unmapped));
    if (canonical)
        COMPARE_TEXT(UnicodeToGlyph(sampleMap()).convertText(unicode), glyphs);
}

// Fed in two pieces cut anywhere, or a code at a time, the converter gives
// what it gives for the whole text.
void TestGlyphConversion::toUnicodeInPieces()
{
    QFETCH(QString, glyphs);
    QFETCH(QString, unicode);
    // Both ends are included, so an empty piece is fed first at cut 0 and last at the full size;
    // neither may disturb the waiting signs.
    for (qsizetype cut = 0; cut <= glyphs.size(); ++cut) {
        GlyphToUnicode converter(sampleMap());
        QString out;
        converter.feed(QStringView(glyphs).left(cut), out);
        converter.feed(QStringView(glyphs).mid(cut), out);
        // finish() writes what is still held back, such as a cluster that a later code could have
        // continued. Without it the end of the text would be missing.
        converter.finish(out);
        COMPARE_TEXT(out, unicode);
    }
    GlyphToUnicode converter(sampleMap());
    QString out;
    for (const QChar c : glyphs)
        converter.feed(QStringView(&c, 1), out);
    converter.finish(out);
    COMPARE_TEXT(out, unicode);
    // After finish() it starts afresh.
    converter.feed(glyphs, out);
    // The string is not cleared between the two runs, so the expected text is the whole result
    // twice. A sign left over from the first run would show in the middle.
    converter.finish(out);
    COMPARE_TEXT(out, unicode + unicode);
    // Asked for positions, it takes the long way for every code: the same text.
    GlyphToUnicode tracking(sampleMap());
    QString tracked;
    QList<qint64> positions;
    tracking.feed(glyphs, tracked, &positions);
    tracking.finish(tracked, &positions);
    COMPARE_TEXT(tracked, unicode);
    // There is one position for each UTF-16 unit written, including the ones that finish() adds.
    QCOMPARE(positions.size(), tracked.size());
}

// A caller feeding runs learns for each character the glyph it came from; a
// syllable whose signs were moved has the position of its first consonant.
void TestGlyphConversion::positionsTellWhereOutputCameFrom()
{
    GlyphToUnicode converter(sampleMap());
    QString out;
    QList<qint64> positions;
    converter.feed(u8("Ek"), out, &positions);  // കേ, the cluster still open
    converter.feed(u8("rLM FX"), out, &positions);
    converter.feed(u8("d."), out, &positions);  // ഡ്രൈ ends at the '.'
    converter.finish(out, &positions);
    COMPARE_TEXT(out, u8("\u0D15\u0D47\u0D30\u0D33\u0D02 \u0D21\u0D4D\u0D30\u0D48."));
    // Positions run on over the pieces: "Ek" is 0 and 1, "rLM FX" is 2 to 7, "d." is 8 and 9. Both
    // characters of കേ take k's position 1, and the four of ഡ്രൈ take d's position 8, not those of
    // the signs F and X before it.
    QCOMPARE(positions, (QList<qint64>{1, 1, 2, 3, 4, 5, 8, 8, 8, 8, 9}));
}

void TestGlyphConversion::toGlyphs_data()
{
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<int>("unexpressed");

    auto row = [](const char *name, const char *unicode, const char *glyphs, int unexpressed = 0) {
        QTest::newRow(name) << u8(unicode) << u8(glyphs) << unexpressed;
    };
    // The map has no single glyph for ൊ, so it is split into e before the consonant and f after
    // it. The next row starts from the parts and must end the same.
    row("o as its two parts", "\u0D15\u0D4A", "ekf");
    row("o given as its parts", "\u0D15\u0D46\u0D3E", "ekf");
    row("ai has a glyph", "\u0D15\u0D48", "Fk");
    row("two signs before one cluster", "\u0D21\u0D4D\u0D30\u0D48", "FXd");
    row("sign after a conjunct", "\u0D15\u0D4D\u0D37\u0D47", "E\u00BC\u00BD");
    row("long vowel typed with the length mark", "\u0D08", "\u00A3o");
    // ന്റ is written with the chillu glyph and R, not as n, virama and R. This is the inverse of
    // the row "chillu n and ra make nta".
    row("nta typed as chillu and ra", "\u0D28\u0D4D\u0D31", "\u00B5R");
    row("nte", "\u0D28\u0D4D\u0D31\u0D46", "\u00B5eR");
    row("old chillu in the input", "\u0D28\u0D4D\u200D", "\u00B5");
    row("atomic chillu", "\u0D7B", "\u00B5");
    row("chillu typed with ZWJ before a consonant", "\u0D28\u0D4D\u200D\u0D15", "\u00B5k");
    row("chillu rr typed with ZWJ", "\u0D30\u0D4D\u200D", "\u00B6");
    // The non-joiner asks for a visible virama, so V is written and no chillu is formed. The
    // non-joiner itself leaves no code and is not counted as unexpressed.
    row("ZWNJ keeps the virama seen", "\u0D28\u0D4D\u200C\u0D15", "nVk");
    // A joiner that forms no chillu is dropped without being counted, and the two letters do not
    // become a conjunct.
    row("a lone ZWJ after a letter", "\u0D15\u200D\u0D15", "kk");
    row("nta in its 5.1 form", "\u0D7B\u0D4D\u0D31", "\u00B5R");
    row("ente in its 5.1 form", "\u0D0E\u0D7B\u0D4D\u0D31\u0D46", "\u00A6\u00B5eR");
    row("nta with ZWJ", "\u0D28\u0D4D\u200D\u0D31", "\u00B5R");
    row("digits and punctuation stay", "\u0D15. 12, \u0D15!", "k. 12, k!");
    row("conjunct glyph chosen over virama", "\u0D15\u0D4D\u0D15", "\u00AC");
    row("consonants joined by virama glyph", "\u0D2A\u0D4D\u0D2A", "pVp");
    row("kerala", "\u0D15\u0D47\u0D30\u0D33\u0D02", "EkrLM");
    // A Malayalam letter that the map cannot write stays as Unicode and is counted. The k after it
    // is converted as usual.
    row("not in the map", "\u0D60\u0D15", "\u0D60k", 1);
    row("blanks stay", "\u0D15 \u0D15\n", "k k\n");
    row("blanks before the first glyph", "  \u0D15", "  k");
}

void TestGlyphConversion::toGlyphs()
{
    QFETCH(QString, unicode);
    QFETCH(QString, glyphs);
    QFETCH(int, unexpressed);
    qint64 count = -1;
    COMPARE_TEXT(UnicodeToGlyph(sampleMap()).convertText(unicode, &count), glyphs);
    QCOMPARE(count, qint64(unexpressed));
}

void TestGlyphConversion::keptUnicodeComesInPieces()
{
    // Latin text stays Unicode; the Malayalam becomes glyph codes; blanks go
    // with the piece before them.
    qint64 count = -1;
    // The count is 1, for ൠ alone: the Latin letters are kept as well but are not reported. ൠ
    // shares a piece with "and " because both stay Unicode.
    const auto pieces = UnicodeToGlyph(sampleMap()).convert(u8("Tulivo \u0D15\u0D47\u0D30\u0D33\u0D02 and \u0D60."), &count);
    // The size is checked first because the at() calls below need all three pieces.
    QCOMPARE(pieces.size(), 3);
    QCOMPARE(pieces.at(0).text, u8("Tulivo "));
    QVERIFY(!pieces.at(0).glyphs);
    QCOMPARE(pieces.at(1).text, u8("EkrLM "));
    QVERIFY(pieces.at(1).glyphs);
    QCOMPARE(pieces.at(2).text, u8("and \u0D60."));
    QVERIFY(!pieces.at(2).glyphs);
    QCOMPARE(count, qint64(1));
}

void TestGlyphConversion::punctuationGoesWithTheGlyphs_data()
{
    QTest::addColumn<QString>("unicode");
    QTest::addColumn<QStringList>("pieces"); // "g:" glyph codes, "u:" kept Unicode
    auto row = [](const char *name, const char *unicode, QStringList pieces) {
        QTest::newRow(name) << u8(unicode) << pieces;
    };
    // Punctuation, digits and blanks after Malayalam stay in the glyph run, so the whole text is
    // one piece and the font does not change at each full stop.
    row("after Malayalam", "\u0D15\u0D47\u0D30\u0D33\u0D02. 2024, \u0D15!", {u8("g:EkrLM. 2024, k!")});
    // Leading punctuation has no piece before it to join, so it goes with the glyphs that follow.
    row("before Malayalam", "(12) \u0D15", {u8("g:(12) k")});
    // After Latin letters the same kinds of characters stay with the Latin, and the glyph piece
    // begins at the ക itself.
    row("after Latin", "Tulivo, 3. \u0D15", {u8("u:Tulivo, 3. "), u8("g:k")});
    row("Latin after Malayalam", "\u0D15, Tulivo.", {u8("g:k, "), u8("u:Tulivo.")});
}

void TestGlyphConversion::punctuationGoesWithTheGlyphs()
{
    QFETCH(QString, unicode);
    QFETCH(QStringList, pieces);
    QStringList got;
    for (const ConvertedPiece &piece : UnicodeToGlyph(sampleMap()).convert(unicode))
        got << (piece.glyphs ? QStringLiteral("g:") : QStringLiteral("u:")) + piece.text;
    QCOMPARE(got, pieces);
}

// Glyphs to Unicode and back: the same glyph codes wherever the map allows;
// where two glyph sequences mean the same, the one the map writes comes back.
void TestGlyphConversion::roundTrips_data()
{
    QTest::addColumn<QString>("glyphs");
    QTest::addColumn<QString>("back");
    auto row = [](const char *name, const char *glyphs, const char *back) {
        QTest::newRow(name) << u8(glyphs) << u8(back);
    };
    row("nte as the fonts type it", "\u00B5eR", "\u00B5eR");
    row("nte with the sign before the chillu", "e\u00B5R", "\u00B5eR");
    row("ra sign and e sign", "eXk", "eXk");
    // Both orders of the two signs mean the same Unicode text; the map's own order is e before X,
    // so this row comes back changed.
    row("ra sign before the e sign", "Xek", "eXk");
    row("ai glyph", "Fk", "Fk");
    row("ai as two e signs", "eek", "Fk");
    row("chillu before a consonant", "\u00B5k", "\u00B5k");
    // Two glyphs stand for ക്ക. Either may be read, but one of them is chosen for writing, so D8
    // comes back as AC.
    row("second glyph of a conjunct", "\u00D8", "\u00AC");
    row("punctuation and digits", "EkrLM, 12.", "EkrLM, 12.");
    // Codes without an entry must survive both directions unchanged, including 0x80, which lies in
    // the Windows-1252 range.
    row("unmapped codes", "k\u00E9\u0080k", "k\u00E9\u0080k");
}

void TestGlyphConversion::roundTrips()
{
    QFETCH(QString, glyphs);
    QFETCH(QString, back);
    const QString unicode = GlyphToUnicode::convert(sampleMap(), glyphs);
    // The joiner and non-joiner are invisible in most text, so converted glyphs must contain
    // neither: chillus come out as atomic letters.
    QVERIFY2(!unicode.contains(QChar(0x200D)) && !unicode.contains(QChar(0x200C)), qPrintable(codes(unicode)));
    const QString again = UnicodeToGlyph(sampleMap()).convertText(unicode);
    COMPARE_TEXT(again, back);
    // Even where the glyphs came back changed, they must still mean the same Unicode text.
    COMPARE_TEXT(GlyphToUnicode::convert(sampleMap(), again), unicode);
}

namespace {

// Text the sample map can express in one way only: syllables of an optional
// sign set before the cluster, a cluster, and an optional sign after it.
QString generatedGlyphText(QRandomGenerator &random, int syllables)
{
    // The empty string is listed twice to double its chance, 2 in 9. The pairs have the vowel sign
    // before X, the order the map writes; "Xe" or "ee" would come back changed and break the exact
    // comparison.
    const QStringList before = {u8(""), u8(""), u8("e"), u8("E"), u8("F"), u8("X"), u8("FX"), u8("eX"), u8("EX")};
    // Single consonants, conjunct glyphs, and consonants joined by the virama
    // glyph where the map has no conjunct glyph for them.
    const QStringList clusters = {u8("k"), u8("K"), u8("g"), u8("c"), u8("j"), u8("t"), u8("d"), u8("N"),
                                  u8("q"), u8("n"), u8("p"), u8("b"), u8("m"), u8("y"), u8("r"), u8("l"),
                                  u8("v"), u8("S"), u8("x"), u8("s"), u8("h"), u8("L"), u8("z"), u8("R"),
                                  u8("\u00AC"), u8("\u00BC\u00BD"), u8("\u00AF\u00AF"), u8("\u00BE\u00BE"),
                                  u8("\u00B0"), u8("\u00B1"), u8("\u00B2"), u8("\u00B3"), u8("\u00BA"),
                                  u8("pVp"), u8("sVq"), u8("bVb"), u8("lVl"), u8("vVv"), u8("sVpVp")};
    // V is drawn like the others but left out when the syllable is put together, so 3 of these 12
    // entries end in no sign.
    const QStringList after = {u8(""), u8(""), u8("f"), u8("i"), u8("I"), u8("u"), u8("U"), u8("\u00AE"),
                               u8("M"), u8("H"), u8("o"), u8("V")};
    // Pieces that take no sign of their own: vowels, chillus, the ന്റ forms and blanks. A spelling
    // added here must be the one the map writes back.
    const QStringList alone = {u8("\u00A1"), u8("\u00A2"), u8("\u00A3"), u8("\u00A4"), u8("\u00A5"),
                               u8("\u00A6"), u8("\u00A7"), u8("\u00A9"), u8("\u00A8"), u8("\u00AA"),
                               u8("\u00A3o"), u8("\u00A4o"), u8("\u00A8o"), u8("\u00B4"), u8("\u00B5"),
                               u8("\u00B5R"), u8("\u00B5eR"), u8("\u00B6"), u8("\u00B7"), u8("\u00B8"),
                               u8("\u00B9"), u8(" "), u8(" "), u8("\n")};
    auto pick = [&random](const QStringList &list) { return list.at(random.bounded(int(list.size()))); };
    QString text;
    for (int i = 0; i < syllables; ++i) {
        // About one piece in four comes from the list of lone pieces; the rest are built as sign,
        // cluster and sign.
        if (random.bounded(4) == 0) {
            text += pick(alone);
            continue;
        }
        const QString sign = pick(after);
        // A virama after a cluster would join it to a following consonant.
        text += pick(before) + pick(clusters) + (sign == u8("V") ? QString() : sign);
    }
    return text;
}

} // namespace

void TestGlyphConversion::roundTripOfGeneratedText()
{
    // The fixed seed makes a failure repeatable: the same build goes through the same texts on
    // each run.
    QRandomGenerator random(19);
    const UnicodeToGlyph reverse(sampleMap());
    for (int round = 0; round < 300; ++round) {
        // bounded(40) gives 0 to 39, so each text has 1 to 40 pieces and none is empty.
        const QString glyphs = generatedGlyphText(random, 1 + random.bounded(40));
        qint64 unmapped = -1, unexpressed = -1;
        const QString unicode = GlyphToUnicode::convert(sampleMap(), glyphs, &unmapped);
        // A code without an entry would pass both ways unchanged and hide a mistake in the lists
        // above, so the count must be 0.
        QCOMPARE(unmapped, qint64(0));
        GlyphToUnicode tracking(sampleMap()); // the long way for every code
        QString tracked;
        QList<qint64> positions;
        tracking.feed(glyphs, tracked, &positions);
        tracking.finish(tracked, &positions);
        QCOMPARE(tracked, unicode);
        const QString back = reverse.convertText(unicode, &unexpressed);
        QCOMPARE(unexpressed, qint64(0));
        // Here the glyphs themselves must come back, which is stricter than the corpus test and
        // possible because the generator uses one spelling for each meaning.
        QVERIFY2(back == glyphs, qPrintable(QStringLiteral("[%1] -> [%2] -> [%3]")
                                                .arg(glyphs, codes(unicode), back)));
    }
}

// Every corpus document's text as the glyph font would draw it: its Unicode
// meaning survives the way back to glyph codes, and those glyph codes, the
// form the map writes, come back exactly.
void TestGlyphConversion::roundTripOverCorpus()
{
    if (!corpusPresent())
        QSKIP(noCorpusMessage().constData());
    const UnicodeToGlyph reverse(sampleMap());
    QDirIterator files(corpusDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    int documents = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        RichTextBox box;
        box.setFontName(QStringLiteral("Ombrita"));
        // A document that does not load is passed over and not counted; the check at the end sets
        // how many have to be read.
        if (!box.LoadFile(path))
            continue;
        ++documents;
        // Glyph-font runs when the document has them, else all of its text.
        QString glyphs;
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Only the first family of a run decides whether its text counts as glyph codes.
                if (fragment.charFormat().fontFamilies().toStringList().value(0) == QLatin1String("Ombrita"))
                    glyphs += fragment.text();
            }
            // The newline ends the syllable, so a sign at the end of one paragraph cannot move
            // into the next.
            glyphs += QLatin1Char('\n');
        }
        // Each block has added a newline, so the text is trimmed before the test for emptiness. A
        // document without glyph-font runs is converted whole, as if its characters were glyph
        // codes.
        if (glyphs.trimmed().isEmpty())
            glyphs = box.Text();
        const QString unicode = GlyphToUnicode::convert(sampleMap(), glyphs);
        // The document's glyphs are not compared with these, since it may use other spellings,
        // such as ee for F. What must hold is that the map's spelling means the same Unicode text.
        const QString canonical = reverse.convertText(unicode);
        const QString again = GlyphToUnicode::convert(sampleMap(), canonical);
        if (again != unicode) {
            const qsizetype at = firstDifference(again, unicode);
            // Each excerpt is 16 characters starting 8 before the difference, or at 0 near the
            // start. The index belongs to the Unicode text; in the glyph strings it is only near
            // the place, because one glyph can stand for several characters.
            QFAIL(qPrintable(QStringLiteral("%1 at %2: glyphs [%3] unicode [%4] canonical [%5] again [%6]")
                                 .arg(path)
                                 .arg(at)
                                 .arg(codes(glyphs.mid(std::max<qsizetype>(0, at - 8), 16)),
                                      codes(unicode.mid(std::max<qsizetype>(0, at - 8), 16)),
                                      codes(canonical.mid(std::max<qsizetype>(0, at - 8), 16)),
                                      codes(again.mid(std::max<qsizetype>(0, at - 8), 16)))));
        }
        // Converting once more must change nothing: glyph codes in the map's own form come back as
        // they are.
        QVERIFY2(reverse.convertText(again) == canonical, qPrintable(path));
    }
    // Without this floor, a corpus folder that is empty or whose documents do not load would pass
    // without a single comparison.
    QVERIFY2(documents > 50, qPrintable(corpusDir()));
}

QTEST_MAIN(TestGlyphConversion)
#include "test_glyph_conversion.moc"
