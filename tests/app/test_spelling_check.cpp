// `tulivo --check-spelling`: the real program, headless, on small files,
// with the test dictionaries and the sample glyph map.
#include "HeadlessRun.h"
#include "TestSupport.h"

#include <QTemporaryDir>

namespace {

// Runs the program as a separate process with `--check-spelling` on small files written for the
// test, and compares its standard output, error text and exit status with what each row expects.
// Status 0 means nothing misspelt, 1 misspelt words found, 2 something missing or unreadable. Each
// run gets its dictionary folder and data home through environment variables, so the user's own
// word list and map stay out of the result. The last test converts files instead, to show that the
// output bytes are the same whichever dictionary folder is set.
QString sampleMap() { return sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"); }
QString dictionary(const char *form) { return sourceDir() + QStringLiteral("/tests/data/spelling/") + QLatin1String(form); }

// The sample map: EkrLM is കേരളം, EkrlM the misspelt കേരലം, ml മല, ¡vµ അവൻ,
// ¡vµeR അവന്റെ, pf· പാൽ. Plain bytes are read as glyph codes, as Open does.
const QByteArray cleanText = "ml EkrLM \xa1v\xb5, \xa1v\xb5" "eR pf\xb7.\n";
// Expected positions come from here: "ml " takes three characters, so the first wrong word is at
// 1:4; "EkrLM " takes six, so the second is at 2:7.
const QByteArray misspeltText = "ml EkrlM\nEkrLM EkrlM ml\n";
// The misspelt code sits only in the Arial group, the right words in the Ombrita runs. A checker
// that ignored fonts would report EkrlM, so an empty result shows that the Arial run was skipped.
const QByteArray latinRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}}\\f0 EkrLM {\\f1 EkrlM} ml\\par}";

} // namespace

class TestSpellingCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void checksFiles_data();
    void checksFiles();
    void missingThingsAreNamed_data();
    void missingThingsAreNamed();
    void personalListIsHonoured();
    void convertedBytesDoNotDependOnSpelling();

private:
    QString file(const QString &name, const QByteArray &bytes);
    HeadlessRun check(const QStringList &arguments, const QString &dictionaryPath = dictionary("joiner"),
                      const QString &dataHome = QString());
    // Holds the input files and is handed to each run as its directory, so rows can use bare names
    // and expect them unchanged in the output.
    QTemporaryDir dir_;
    // Default data home. No test writes a word list or a map into it, and tests that need one must
    // use a folder of their own.
    QTemporaryDir data_;
};

void TestSpellingCheck::initTestCase() { QVERIFY(dir_.isValid() && data_.isValid()); }

QString TestSpellingCheck::file(const QString &name, const QByteArray &bytes)
{
    const QString path = dir_.filePath(name);
    writeFileBytes(path, bytes);
    return path;
}

// Puts `--check-spelling` in front of the arguments and sets both environment variables on every
// run. An empty dataHome falls back to data_, so a caller names one only to supply a personal
// list.
HeadlessRun TestSpellingCheck::check(const QStringList &arguments, const QString &dictionaryPath,
                                     const QString &dataHome)
{
    return runHeadless(QStringList{QStringLiteral("--check-spelling")} + arguments, dir_.path(), 120000,
                       {{QStringLiteral("TULIVO_DICTIONARY_PATH"), dictionaryPath},
                        {QStringLiteral("XDG_DATA_HOME"), dataHome.isEmpty() ? data_.path() : dataHome}});
}

// Both dictionary forms must give identical results for the same two texts, which is why the loop
// repeats the rows for each.
void TestSpellingCheck::checksFiles_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QStringList>("files"); // names of the files below
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    for (const char *form : {"joiner", "atomic"}) {
        // A QByteArray, because two plain C strings cannot be joined with + to make the row name.
        const QByteArray f(form);
        QTest::newRow(f + ", chillu and nta words spelt right")
            << dictionary(form) << QStringList{QStringLiteral("clean.txt")} << 0 << QString();
        QTest::newRow(f + ", misspelt words") << dictionary(form) << QStringList{QStringLiteral("wrong.txt")} << 1
                                            << QStringLiteral("wrong.txt:1:4: കേരലം\nwrong.txt:2:7: കേരലം\n");
    }
    QTest::newRow("two files, one wrong")
        << dictionary("joiner") << QStringList{QStringLiteral("clean.txt"), QStringLiteral("wrong.txt")} << 1
        << QStringLiteral("wrong.txt:1:4: കേരലം\nwrong.txt:2:7: കേരലം\n");
    QTest::newRow("a Latin run is left alone") << dictionary("joiner") << QStringList{QStringLiteral("latin.rtf")}
                                               << 0 << QString();
    // Status 2 outranks 1: wrong.txt alone gives 1, but beside an unreadable file the run ends
    // with 2 and still prints both findings.
    QTest::newRow("a file that cannot be read, the others still checked")
        << dictionary("joiner") << QStringList{QStringLiteral("missing.TLO"), QStringLiteral("wrong.txt")} << 2
        << QStringLiteral("wrong.txt:1:4: കേരലം\nwrong.txt:2:7: കേരലം\n");
}

void TestSpellingCheck::checksFiles()
{
    // Hides the dictionary() function within this test; here the name is the path that the row
    // already worked out.
    QFETCH(QString, dictionary);
    QFETCH(QStringList, files);
    QFETCH(int, status);
    QFETCH(QString, out);
    file(QStringLiteral("clean.txt"), cleanText);
    file(QStringLiteral("wrong.txt"), misspeltText);
    file(QStringLiteral("latin.rtf"), latinRtf);
    const HeadlessRun run = check(QStringList{QStringLiteral("--glyph-map"), sampleMap()} + files, dictionary);
    QCOMPARE(QString::fromUtf8(run.out), out);
    QCOMPARE(run.status, status);
    // missing.TLO is never written, so it must cause exactly one error line. In the other rows,
    // misspelt words belong on standard output and the error stream stays empty.
    if (status == 2) {
        QCOMPARE(run.errLines().size(), 1);
        QVERIFY2(run.err.contains("missing.TLO"), run.err.constData());
    } else {
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    }
}

// Each row leaves out or spoils one thing, and every string in "named" must turn up in the error
// text. For a missing map, that means the option and both places where a map could be installed.
void TestSpellingCheck::missingThingsAreNamed_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withDictionary");
    QTest::addColumn<QStringList>("named");
    const QString wrong = QStringLiteral("wrong.txt");
    QTest::newRow("no map") << QStringList{wrong} << true
                            << QStringList{QStringLiteral("--glyph-map FILE"), QStringLiteral("Tulivo/glyphs.map"),
                                           QStringLiteral("share/tulivo/glyphs.map")};
    QTest::newRow("a broken map") << QStringList{QStringLiteral("--glyph-map"), QStringLiteral("broken.map"), wrong}
                                  << true << QStringList{QStringLiteral("broken.map:1")};
    QTest::newRow("no dictionary") << QStringList{QStringLiteral("--glyph-map"), sampleMap(), wrong} << false
                                   << QStringList{QStringLiteral("hunspell-ml")};
    QTest::newRow("no files") << QStringList{QStringLiteral("--glyph-map"), sampleMap()} << true
                              << QStringList{QStringLiteral("no files")};
    // No map is given here either, yet the message still has to name the unknown option.
    QTest::newRow("an unknown option") << QStringList{QStringLiteral("--fast"), wrong} << true
                                       << QStringList{QStringLiteral("--fast")};
}

void TestSpellingCheck::missingThingsAreNamed()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withDictionary);
    QFETCH(QStringList, named);
    file(QStringLiteral("wrong.txt"), misspeltText);
    file(QStringLiteral("broken.map"), "no equals sign here\n");
    // A folder that exists but holds no dictionary, so the variable is set and the search through
    // it finds nothing.
    const QString empty = dir_.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const HeadlessRun run = check(arguments, withDictionary ? dictionary("joiner") : empty);
    QCOMPARE(run.status, 2);
    // wrong.txt does contain misspelt words, so empty output shows that no findings are printed
    // when the run cannot go ahead.
    QVERIFY(run.out.isEmpty());
    for (const QString &name : named)
        QVERIFY2(QString::fromLocal8Bit(run.err).contains(name), run.err.constData());
}

void TestSpellingCheck::personalListIsHonoured()
{
    QTemporaryDir home;
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Tulivo"))));
    // The list holds the word in Unicode while the checked file holds glyph codes, so the two
    // match only after the text has been converted through the map.
    writeFileBytes(home.filePath(QStringLiteral("Tulivo/words.txt")), QStringLiteral("കേരലം\n").toUtf8());
    const QString wrong = file(QStringLiteral("wrong.txt"), misspeltText);
    HeadlessRun run = check({QStringLiteral("--glyph-map"), sampleMap(), wrong}, dictionary("joiner"), home.path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.isEmpty());
    // The same file with the default data home is reported again, which proves that the list made
    // the difference and not the dictionary.
    run = check({QStringLiteral("--glyph-map"), sampleMap(), wrong}, dictionary("joiner"));
    QCOMPARE(run.status, 1);
}

void TestSpellingCheck::convertedBytesDoNotDependOnSpelling()
{
    // The same conversions with a dictionary and a map at hand and without.
    const QString wrong = file(QStringLiteral("wrong.txt"), misspeltText);
    const QString empty = dir_.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    for (const char *format : {"rtf", "txt"}) {
        QByteArray outputs[2];
        for (int withSpelling = 0; withSpelling < 2; ++withSpelling) {
            // A folder for each run, out0 and out1, keeps the second conversion from overwriting
            // the first before they are compared.
            const QString outDir = dir_.filePath(QStringLiteral("out%1").arg(withSpelling));
            const HeadlessRun run = runHeadless(
                {QStringLiteral("--convert-to"), QLatin1String(format), QStringLiteral("--outdir"), outDir, wrong},
                dir_.path(), 120000,
                {{QStringLiteral("TULIVO_DICTIONARY_PATH"), withSpelling ? dictionary("joiner") : empty},
                 {QStringLiteral("XDG_DATA_HOME"), data_.path()}});
            QCOMPARE(run.status, 0);
            outputs[withSpelling] = readFileBytes(outDir + QStringLiteral("/wrong.") + QLatin1String(format));
        }
        // Without this, two empty results would count as equal.
        QVERIFY(!outputs[0].isEmpty());
        QCOMPARE(outputs[1], outputs[0]);
    }
}

QTEST_MAIN(TestSpellingCheck)
#include "test_spelling_check.moc"
