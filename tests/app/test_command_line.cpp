// The command line: which options the program takes, what --version and
// --help print, and that a mistyped option ends the start with a clear line
// instead of opening the program.
#include "CommandLineOptions.h"
#include "HeadlessRun.h"

#include <QtTest>

// Checks the option parser in two ways: by calling unknownOption and hasOption directly on
// argument lists, and by starting the program through runHeadless and comparing its exit status,
// standard output and standard error. The slots ending in _data fill the table for the slot of the
// same name, and their column names and types must match its QFETCH lines. No state is shared
// between the tests, so they can run in any order.
class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void unknownOptions_data();
    void unknownOptions();
    void refusedByTheProgram_data();
    void refusedByTheProgram();
    void versionEndsAtOnce();
    void helpNamesEveryOption();
};

// The unknown column holds the first argument that must be refused, and an empty string where all
// are accepted.
void CommandLineTest::unknownOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("unknown");

    QTest::newRow("files only") << QStringList{"a.TLO", "b.TLO"} << QString();
    QTest::newRow("a mistyped option") << QStringList{"--verison"} << QString("--verison");
    QTest::newRow("a single dash letter") << QStringList{"a.TLO", "-x"} << QString("-x");
    QTest::newRow("a lone dash") << QStringList{"-"} << QString("-");
    // After "--" both words are file names, though the same words are refused in the rows above.
    QTest::newRow("after --, a file") << QStringList{"--", "-x", "--verison"} << QString();
    QTest::newRow("the first of two") << QStringList{"--fast", "--slow"} << QString("--fast");
    // --outdir takes the next word whatever it looks like, so "-out" is used up as its value and
    // never judged as an option.
    QTest::newRow("a value that looks like an option")
        << QStringList{"--convert-to", "txt", "--outdir", "-out", "a.TLO"} << QString();
    QTest::newRow("a value given with =") << QStringList{"--convert-to=pdf", "--glyph-map=m.map", "a"} << QString();
    // A flag takes no value, so the whole word is unknown and is reported with its "=2".
    QTest::newRow("= on a flag") << QStringList{"--version=2"} << QString("--version=2");
    QTest::newRow("the thumbnail's three values") << QStringList{"--thumbnail", "-in", "-out", "128"} << QString();
    QTest::newRow("Qt's options") << QStringList{"-style", "fusion", "-reverse", "--platform=offscreen", "a"}
                                  << QString();
    QTest::newRow("Qt's option with two dashes") << QStringList{"--stylesheet", "s.qss"} << QString();
    // A Qt option must match by its whole name; a near miss of -style is refused.
    QTest::newRow("no Qt option") << QStringList{"-stylish"} << QString("-stylish");
    QTest::newRow("new document") << QStringList{"--new-document", "a.TLO"} << QString();
}

void CommandLineTest::unknownOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, unknown);
    QCOMPARE(unknownOption(arguments), unknown);
}

void CommandLineTest::refusedByTheProgram_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("alone") << QStringList{"--verison"} << QString("--verison");
    QTest::newRow("beside files") << QStringList{"a.TLO", "-q", "b.TLO"} << QString("-q");
    QTest::newRow("beside the converter") << QStringList{"--convert-to", "txt", "--fast", "a.TLO"}
                                          << QString("--fast");
    // The three values a, b and 64 are used up first, which leaves -z to be judged as an option.
    QTest::newRow("beside the thumbnailer") << QStringList{"--thumbnail", "a", "b", "64", "-z"} << QString("-z");
}

// Run with no display at all: a start that went on to open the program
// could not have ended cleanly with status 2.
void CommandLineTest::refusedByTheProgram()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    // The new folder starts empty, so whatever the last check finds in it was written by the run.
    QTemporaryDir dir;
    const HeadlessRun run = runHeadless(arguments, dir.path());
    QCOMPARE(run.status, 2);
    QVERIFY(run.out.isEmpty());
    // The refused option must be named on the first line; the usage text may stand anywhere in
    // standard error.
    const QList<QByteArray> lines = run.errLines();
    QVERIFY2(!lines.isEmpty() && lines.first().contains(named.toUtf8()), run.err.constData());
    QVERIFY2(run.err.contains("Usage: tulivo"), run.err.constData());
    QVERIFY2(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(),
             "a refused start wrote files");
}

void CommandLineTest::versionEndsAtOnce()
{
    const HeadlessRun run = runHeadless({QStringLiteral("--version")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QByteArray("Tulivo 3.0\n"));
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    // After "--" it is a file name like any other, so it asks for the program.
    QVERIFY(!hasOption({QStringLiteral("--"), QStringLiteral("--version")}, "--version"));
    // Here --version is the value of --outdir, not an option.
    QVERIFY(!hasOption({QStringLiteral("--outdir"), QStringLiteral("--version")}, "--version"));
}

// The manual page is --help's text, so every option of the table is in it,
// with the conversion and the thumbnailer.
void CommandLineTest::helpNamesEveryOption()
{
    const HeadlessRun run = runHeadless({QStringLiteral("--help")});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromLocal8Bit(run.out);
    QVERIFY(help.startsWith(QStringLiteral("Usage: tulivo ")));
    // The expected text is built from the option table: two spaces, the name, then a space and the
    // value's name if the option has one. An option added to the table but left out of the help
    // fails here.
    for (const CommandLineOption &option : commandLineOptions()) {
        QString shown = QStringLiteral("  ") + QLatin1String(option.name);
        if (option.value)
            shown += QLatin1Char(' ') + QLatin1String(option.value);
        QVERIFY2(help.contains(shown), qPrintable(shown));
    }
    // The spaces around the last "--" keep it from matching the start of a longer option such as "
    // --version".
    for (const char *part : {"Options:", "Conversion:", "Thumbnails:", "--convert-to txt|rtf|pdf|odt [--outdir DIR] FILE...",
                             "tulivo --thumbnail INPUT OUTPUT SIZE", "  --  "})
        QVERIFY2(help.contains(QLatin1String(part)), part);
}

QTEST_MAIN(CommandLineTest)
#include "test_command_line.moc"
