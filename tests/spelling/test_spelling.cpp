// The spelling checker's core: words in converted glyph text, the
// dictionary's own spelling of chillu and ന്റ, suggestions, the user's list.
#include "TestSupport.h"

#include "BlockSpelling.h"
#include "DictionaryForm.h"
#include "DictionaryLocation.h"
#include "GlyphFont.h"
#include "GlyphMap.h"
#include "MalayalamWords.h"
#include "PersonalWords.h"
#include "Resources.h"
#include "SpellChecker.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace spelling;

namespace {

// Kept as a named constant because the zero-width joiner is invisible in source text. Placed after
// a consonant and virama, it makes the older spelling of a chillu.
const QString zwj = QStringLiteral("\u200d");

// The tests pass "joiner" or "atomic", the folders of two test dictionaries that differ in how
// they encode chillu letters.
QString dictionaryDir(const QString &form) { return sourceDir() + QStringLiteral("/tests/data/spelling/") + form; }

// qFatal() ends the whole run when the map cannot be read, so the dereference at the end is
// reached only with a map present.
unicode::GlyphMap sampleMap()
{
    QString error;
    auto map = unicode::GlyphMap::readFile(sourceDir() + QStringLiteral("/tests/data/unicode/sample-glyphs.map"), &error);
    if (!map)
        qFatal("sample map: %s", qPrintable(error));
    return *map;
}

// Runs of text, each in the glyph font or in Arial.
struct Run
{
    QString text;
    // True selects glyphFontName(), whose text the checker converts through the map; false selects
    // Arial, whose text must be ignored.
    bool glyphFont;
};

// Inserts the runs one after another without separators. A line feed inside a run starts a new
// paragraph, which is how the rows make documents of several paragraphs.
void fill(QTextDocument &document, const QList<Run> &runs)
{
    QTextCursor cursor(&document);
    for (const Run &run : runs) {
        QTextCharFormat format;
        format.setFontFamilies({run.glyphFont ? glyphFontName() : QStringLiteral("Arial")});
        cursor.insertText(run.text, format);
    }
}

// Gives start+length:word, joined by spaces; 6+5 means five glyphs from position 6. An empty list
// gives an empty string, which is what rows without mistakes expect.
QString describe(const QList<CheckedWord> &words)
{
    QStringList parts;
    for (const CheckedWord &word : words)
        parts << QStringLiteral("%1+%2:%3").arg(word.start).arg(word.length).arg(word.word);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSpelling : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once before the other tests, which rely on the environment and the map it
    // sets up.
    void initTestCase();

    void wordSpansInText_data();
    void wordSpansInText();
    void dictionaryFormDetected_data();
    void dictionaryFormDetected();
    void spellingsInDictionaryForm_data();
    void spellingsInDictionaryForm();

    void chilluWordsInBothEncodings_data();
    void chilluWordsInBothEncodings();
    void misspeltWordsInParagraphs_data();
    void misspeltWordsInParagraphs();
    void suggestionsInMapForm_data();
    void suggestionsInMapForm();

    void personalListAddsWords();
    void personalListReadInMapForm();
    void unreadablePersonalListIsKept();
    void dictionaryFoundInGivenFolders();

private:
    std::unique_ptr<SpellChecker> open(const QString &form, const QString &personal = QString());
    // One temporary folder serves all tests, so their files persist from one test to the next and
    // each test uses its own file names. It is removed with the test object.
    QTemporaryDir data_;
    // Empty until initTestCase() fills it, so it may be dereferenced only in tests, which run
    // after that.
    std::optional<unicode::GlyphMap> map_;
};

void TestSpelling::initTestCase()
{
    // A failed check in initTestCase() makes QtTest skip the remaining tests, so none of them runs
    // without a folder to write to.
    QVERIFY(data_.isValid());
    ensureResources(); // the normalisation table
    // Moves the user's data folder into the temporary one, so personalWordsPath() resolves there
    // and the tests leave the real word list of whoever runs them alone.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    map_ = sampleMap();
}

// Opens a checker on one test dictionary, or returns null when the dictionary is not found or
// cannot be opened. The caller owns the checker.
std::unique_ptr<SpellChecker> TestSpelling::open(const QString &form, const QString &personal)
{
    // Passing just the test folder keeps dictionaries installed on the machine out of the results.
    const auto files = findMalayalamDictionary({dictionaryDir(form)});
    if (!files)
        return nullptr;
    QString error;
    // Without a given list, the path names a file that no test creates, so words added in one test
    // cannot make another test's misspelling correct.
    auto checker = SpellChecker::open(*files, personal.isEmpty() ? data_.filePath(QStringLiteral("none.txt")) : personal,
                                      &error);
    // The caller sees only a null pointer, so the reason is printed here.
    if (!checker)
        qWarning("%s", qPrintable(error));
    return checker;
}

// Positions count UTF-16 units and the end is exclusive. The first word of the first row has five
// units, vowel sign and anusvara included, so it is 0-5, the space is 5 and the next word is 6-8.
void TestSpelling::wordSpansInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words"); // from-to, * when it cannot be checked
    QTest::newRow("two words") << QStringLiteral("കേരളം മല") << QStringLiteral("0-5 6-8");
    QTest::newRow("punctuation ends words") << QStringLiteral("മല, കേരളം.") << QStringLiteral("0-2 4-9");
    // The joiner is the fifth unit of the word and must stay inside it. If it ended the word, the
    // span would be 0-4 and the chillu would be cut off.
    QTest::newRow("joiner inside a word") << (QStringLiteral("അവന്") + zwj + QStringLiteral(" മല"))
                                          << QStringLiteral("0-5 6-8");
    // A Latin letter amid Malayalam does not split the word in two. The whole span is reported but
    // marked as not checkable, so it is not taken for a misspelling.
    QTest::newRow("a glyph left unconverted") << QStringLiteral("മaല മല") << QStringLiteral("0-3* 4-6");
    // Digits on their own make no word, but in the next row a digit between two letters belongs to
    // the span and makes it uncheckable.
    QTest::newRow("Malayalam digits") << QStringLiteral("൧൨ മല") << QStringLiteral("3-5");
    QTest::newRow("a digit in a word") << QStringLiteral("മ൧ല") << QStringLiteral("0-3*");
    QTest::newRow("Latin alone is no word") << QStringLiteral("abc മല") << QStringLiteral("4-6");
    QTest::newRow("nothing") << QStringLiteral(" ,. ") << QString();
}

void TestSpelling::wordSpansInText()
{
    QFETCH(QString, text);
    QFETCH(QString, words);
    QStringList found;
    // The star is added for spans that are found but not checkable, so a row can tell "skipped"
    // from "not seen".
    for (const WordSpan &span : wordSpans(text))
        found << QStringLiteral("%1-%2%3").arg(span.from).arg(span.to).arg(span.checkable ? "" : "*");
    QCOMPARE(found.join(QLatin1Char(' ')), words);
}

// The texts have the layout of a Hunspell word list: a count on the first line, then one word per
// line. The two flags are separate questions, and the first four rows cover all their
// combinations.
void TestSpelling::dictionaryFormDetected_data()
{
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("joiner");
    QTest::addColumn<bool>("chilluRa");
    QTest::newRow("atomic, virama nta") << QStringLiteral("2\nഅവൻ\nഅവന്റെ\n") << false << false;
    QTest::newRow("joiner, chillu nta")
        << (QStringLiteral("2\nഅവന്") + zwj + QStringLiteral("\nഅവന്") + zwj + QStringLiteral("റെ\n")) << true << true;
    // Chillu with a joiner next to nta with a plain virama shows that one answer must not be
    // derived from the other.
    QTest::newRow("joiner, virama nta")
        << (QStringLiteral("3\nഅവന്") + zwj + QStringLiteral("\nഅവന്റെ\nഅതിന്റെ\n")) << true << false;
    QTest::newRow("atomic, chillu nta") << QStringLiteral("2\nഅവൻ\nഅവൻറെ\n") << false << true;
    // With no chillu and no nta to go by, neither flag may be set.
    QTest::newRow("no chillu at all") << QStringLiteral("1\nമല\n") << false << false;
}

void TestSpelling::dictionaryFormDetected()
{
    QFETCH(QString, words);
    QFETCH(bool, joiner);
    QFETCH(bool, chilluRa);
    const DictionaryForm form = detectDictionaryForm(words.toUtf8());
    QCOMPARE(form.chillu == ChilluForm::Joiner, joiner);
    QCOMPARE(form.nta == NtaForm::ChilluRa, chilluRa);
}

// The enum values travel as int, so the columns need no meta-type of their own; the test casts
// them back.
void TestSpelling::spellingsInDictionaryForm_data()
{
    QTest::addColumn<int>("chillu");
    QTest::addColumn<int>("nta");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("spellings");
    const QString jN = QStringLiteral("ന്") + zwj;
    QTest::newRow("atomic as it is") << int(ChilluForm::Atomic) << int(NtaForm::Virama) << QStringLiteral("അവൻ")
                                     << QStringList{QStringLiteral("അവൻ")};
    // One string holds five chillu letters separated by spaces. Each must become its own
    // consonant, a virama and a joiner, so a mix-up between letters shows.
    QTest::newRow("chillu with joiner") << int(ChilluForm::Joiner) << int(NtaForm::Virama)
                                        << QStringLiteral("പാൽ ആൾ ൺ ർ ൿ")
                                        << QStringList{QStringLiteral("പാല്") + zwj + QStringLiteral(" ആള്") + zwj
                                                       + QStringLiteral(" ണ്") + zwj + QStringLiteral(" ര്") + zwj
                                                       + QStringLiteral(" ക്") + zwj};
    // The spelling that matches the dictionary's habit comes first and the other follows. Order
    // matters, because the lists are compared as they stand. The input is the virama form in both
    // nta rows.
    QTest::newRow("nta, both spellings, joiner form first")
        << int(ChilluForm::Joiner) << int(NtaForm::ChilluRa) << QStringLiteral("അവന്റെ")
        << QStringList{QStringLiteral("അവ") + jN + QStringLiteral("റെ"), QStringLiteral("അവന്റെ")};
    // The second spelling uses the atomic chillu, unlike the row above: the chillu form also
    // decides how the alternative nta is written.
    QTest::newRow("nta, virama form first") << int(ChilluForm::Atomic) << int(NtaForm::Virama)
                                            << QStringLiteral("അവന്റെ")
                                            << QStringList{QStringLiteral("അവന്റെ"), QStringLiteral("അവൻറെ")};
}

void TestSpelling::spellingsInDictionaryForm()
{
    QFETCH(int, chillu);
    QFETCH(int, nta);
    QFETCH(QString, word);
    QFETCH(QStringList, spellings);
    const DictionaryForm form{ChilluForm(chillu), NtaForm(nta)};
    QCOMPARE(dictionarySpellings(word, form), spellings);
    // Each spelling must lead back to the single form the glyph map produces. If it did not,
    // suggestions and personal words would not match the words found in the text.
    for (const QString &spelling : spellings)
        QCOMPARE(inMapForm(spelling), word); // and back
}

// The same seven words run against both dictionaries with the same expected answers, so the
// encoding of the dictionary must make no difference to the caller. Words are given with atomic
// chillu and virama nta in both cases.
void TestSpelling::chilluWordsInBothEncodings_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    for (const char *form : {"joiner", "atomic"}) {
        const QByteArray f(form);
        QTest::newRow(f + ", chillu n") << QString::fromLatin1(form) << QStringLiteral("അവൻ") << true;
        QTest::newRow(f + ", chillu l") << QString::fromLatin1(form) << QStringLiteral("പാൽ") << true;
        QTest::newRow(f + ", chillu ll") << QString::fromLatin1(form) << QStringLiteral("ആൾ") << true;
        QTest::newRow(f + ", nta") << QString::fromLatin1(form) << QStringLiteral("അവന്റെ") << true;
        QTest::newRow(f + ", no chillu") << QString::fromLatin1(form) << QStringLiteral("കേരളം") << true;
        QTest::newRow(f + ", misspelt") << QString::fromLatin1(form) << QStringLiteral("കേരലം") << false;
        // This differs from a correct word only in its chillu, so it fails if the conversion drops
        // chillu letters or merges them.
        QTest::newRow(f + ", chillu misspelt") << QString::fromLatin1(form) << QStringLiteral("അവർ") << false;
    }
}

void TestSpelling::chilluWordsInBothEncodings()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(bool, correct);
    auto checker = open(dictionary);
    QVERIFY(checker);
    // No encoding is passed in; the checker has to detect it from the dictionary it opened.
    QCOMPARE(checker->form().chillu, dictionary == QLatin1String("joiner") ? ChilluForm::Joiner : ChilluForm::Atomic);
    QCOMPARE(checker->isCorrect(word), correct);
    QCOMPARE(checker->isCorrect(word), correct); // and from what it knows
}

void TestSpelling::misspeltWordsInParagraphs_data()
{
    QTest::addColumn<QList<Run>>("runs");
    QTest::addColumn<QString>("misspelt");
    // The sample map: E k r L M is കേരളം; l is ല; µ is ന്‍; e R after µ make ന്റെ.
    QTest::newRow("correct words") << QList<Run>{{QStringLiteral("EkrLM ¡vµ ¡vµeR pf·"), true}} << QString();
    // Reports the word in Unicode but its place in glyphs of the document. The first word takes 0
    // to 4 and the space 5, hence 6+5.
    QTest::newRow("a misspelt word, its glyph place and length")
        << QList<Run>{{QStringLiteral("EkrLM EkrlM"), true}} << QStringLiteral("6+5:കേരലം");
    // The Arial run has the very letters that count as a misspelling in the glyph font, so the
    // font alone decides whether text is checked.
    QTest::newRow("a Latin run is left alone")
        << QList<Run>{{QStringLiteral("EkrlM "), false}, {QStringLiteral("EkrLM"), true}} << QString();
    // The skipped run still takes up room: two glyphs, then five Latin letters, so the last word
    // starts at 7.
    QTest::newRow("Latin run between words")
        << QList<Run>{{QStringLiteral("ml"), true}, {QStringLiteral("EkrlM"), false}, {QStringLiteral("EkrlM"), true}}
        << QStringLiteral("7+5:കേരലം");
    // The first word holds a glyph the map cannot convert, so it is passed over without a report,
    // and the misspelling after it is still found at the right place.
    QTest::newRow("a glyph without an entry is not checked")
        << QList<Run>{{QStringLiteral("Ekr\u00c6M EkrlM"), true}} << QStringLiteral("6+5:കേരലം");
    QTest::newRow("punctuation around words")
        << QList<Run>{{QStringLiteral("(EkrlM), ml."), true}} << QStringLiteral("1+5:കേരലം");
    // In the document the word starts at position 6, but the result must say 3, because places
    // count from the start of the paragraph.
    QTest::newRow("second paragraph counts from its own start")
        << QList<Run>{{QStringLiteral("ml\nml EkrlM"), true}} << QStringLiteral("3+5:കേരലം");
}

void TestSpelling::misspeltWordsInParagraphs()
{
    QFETCH(QList<Run>, runs);
    QFETCH(QString, misspelt);
    auto checker = open(QStringLiteral("joiner"));
    QVERIFY(checker);
    QTextDocument document;
    document.setDefaultFont(QFont(glyphFontName()));
    fill(document, runs);
    BlockSpelling spelling(document, *map_, *checker);
    QList<CheckedWord> found;
    // misspellings() takes one paragraph at a time, so the results are joined here in document
    // order. The text form does not show which paragraph a word came from.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        found += spelling.misspellings(block);
    QCOMPARE(describe(found), misspelt);
}

// The expected word has to be among the suggestions but need not come first, so the rows do not
// depend on the ranking.
void TestSpelling::suggestionsInMapForm_data()
{
    QTest::addColumn<QString>("dictionary");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    for (const char *form : {"joiner", "atomic"}) {
        QTest::newRow(form) << QString::fromLatin1(form) << QStringLiteral("കേരലം") << QStringLiteral("കേരളം");
        // The word ends in a plain letter where the dictionary has a chillu. With the joiner
        // dictionary the suggestion must be converted before it equals the atomic form expected
        // here.
        QTest::newRow(QByteArray(form) + ", chillu") << QString::fromLatin1(form) << QStringLiteral("അവര")
                                                   << QStringLiteral("അവൻ");
    }
}

void TestSpelling::suggestionsInMapForm()
{
    QFETCH(QString, dictionary);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    auto checker = open(dictionary);
    QVERIFY(checker);
    const QStringList suggestions = checker->suggestions(word);
    QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(QLatin1Char(' '))));
    for (const QString &suggestion : suggestions) // never the ZWJ form, whatever the dictionary's
        QVERIFY2(!suggestion.contains(zwj), qPrintable(suggestion));
}

void TestSpelling::personalListAddsWords()
{
    // This is the place personalWordsPath() must return, given the data folder set in
    // initTestCase(); the last check compares the two. The subfolder is not created here, so
    // adding a word has to work without it.
    const QString list = data_.filePath(QStringLiteral("Tulivo/words.txt"));
    QFile::remove(list);
    auto checker = open(QStringLiteral("atomic"), list);
    QVERIFY(checker);
    QVERIFY(!checker->isCorrect(QStringLiteral("കേരലം")));
    QString error;
    QVERIFY2(checker->addToDictionary(QStringLiteral("കേരലം"), &error), qPrintable(error));
    // The same checker said no to this word a moment ago. The answer must change at once, so a
    // remembered result may not outlive the addition.
    QVERIFY(checker->isCorrect(QStringLiteral("കേരലം")));
    QVERIFY2(checker->addToDictionary(QStringLiteral("അവർ"), &error), qPrintable(error));
    // Fixes the file format: UTF-8, one word per line in the order added, each line ended by a
    // line feed, and chillu in atomic form.
    QCOMPARE(QString::fromUtf8(readFileBytes(list)), QStringLiteral("കേരലം\nഅവർ\n"));
    // A checker opened later, on the other dictionary, takes them too.
    auto later = open(QStringLiteral("joiner"), list);
    QVERIFY(later->isCorrect(QStringLiteral("കേരലം")));
    QVERIFY(later->isCorrect(QStringLiteral("അവർ")));
    // A word in neither the dictionary nor the list must still be wrong, which shows that the list
    // adds single words and does not switch checking off.
    QVERIFY(!later->isCorrect(QStringLiteral("കേരഴം")));
    QCOMPARE(personalWordsPath(), list);
}

void TestSpelling::personalListReadInMapForm()
{
    // A list written by hand: ZWJ chillu, a byte-order mark, CRLF, blanks.
    const QString list = data_.filePath(QStringLiteral("hand.txt"));
    // The byte-order mark stands directly before the first word and the carriage return directly
    // after it, so either would become part of the word if it were not stripped.
    writeFileBytes(list, (QStringLiteral("\ufeffഅവര്") + zwj + QStringLiteral("\r\n  കേരലം \r\n\r\n")).toUtf8());
    auto checker = open(QStringLiteral("atomic"), list);
    QVERIFY(checker->isCorrect(QStringLiteral("അവർ")));
    QVERIFY(checker->isCorrect(QStringLiteral("കേരലം")));
    // The blank line must not count as a word, and the two real lines give one entry each.
    QCOMPARE(readPersonalWords(list).size(), 2);
}

void TestSpelling::unreadablePersonalListIsKept()
{
    // A folder where the list should be: the word is refused, nothing lost.
    const QString list = data_.filePath(QStringLiteral("folder.txt"));
    // A folder cannot be read or written as a file, and this holds for root too, unlike a file
    // with its permissions removed.
    QVERIFY(QDir().mkpath(list));
    auto checker = open(QStringLiteral("atomic"), list);
    QString error;
    // Opening must succeed even though the list cannot be read; the failure shows only when a word
    // is to be saved.
    QVERIFY(!checker->addToDictionary(QStringLiteral("കേരലം"), &error));
    QVERIFY2(error.contains(QStringLiteral("folder.txt")), qPrintable(error));
    QVERIFY(QFileInfo(list).isDir());
}

// Covers the search in folders passed in, the folder list taken from the environment, and the
// built-in list used without it.
void TestSpelling::dictionaryFoundInGivenFolders()
{
    const QString empty = data_.filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(!findMalayalamDictionary({empty}));
    // The empty folder comes first, so the search must go on to the next one instead of stopping
    // there.
    const auto found = findMalayalamDictionary({empty, dictionaryDir(QStringLiteral("atomic"))});
    QVERIFY(found);
    QCOMPARE(found->name, QStringLiteral("ml_IN"));
    // The variable holds folders separated by colons, and dictionaryFolders() must return exactly
    // these, in this order, without the system ones.
    qputenv("TULIVO_DICTIONARY_PATH", QFile::encodeName(empty + QLatin1Char(':') + dictionaryDir(QStringLiteral("joiner"))));
    QCOMPARE(dictionaryFolders(), (QStringList{empty, dictionaryDir(QStringLiteral("joiner"))}));
    // The environment belongs to the whole process, so the variable has to go before the default
    // folders can be checked.
    qunsetenv("TULIVO_DICTIONARY_PATH");
    QVERIFY(dictionaryFolders().contains(QStringLiteral("/usr/share/hunspell")));
    // The text shown when there is no dictionary must name the package to install.
    QVERIFY(noDictionaryText().contains(QStringLiteral("hunspell-ml")));
}

QTEST_MAIN(TestSpelling)
#include "test_spelling.moc"
