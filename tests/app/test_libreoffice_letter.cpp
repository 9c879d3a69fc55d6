// What LibreOffice reads from the program's saves: a letter LibreOffice
// wrote (headings of an outline without numbers, a table with cell padding,
// a footnote, a list, a header) read and saved by the program reads in
// LibreOffice as its own file does; and tables nested deeper than the
// program keeps are written so that LibreOffice opens them with all their text.
#include "LibreOfficeRun.h"
#include "Rtf.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

#include <algorithm>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's read and write of an RTF file.
QByteArray savedByUs(const QByteArray &rtf)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, rtf, QTextCharFormat());
    return rtf::writeRtf(document);
}

// Every \clpad word of a file, sorted.
QStringList cellPaddings(const QByteArray &rtf)
{
    QStringList words;
    const QRegularExpression pad(QStringLiteral(R"(\\clpad[lrtb]-?\d+)"));
    for (auto it = pad.globalMatch(QString::fromLatin1(rtf)); it.hasNext();)
        words << it.next().captured();
    words.sort();
    return words;
}

// The heading paragraphs of an ODF flat text file, as "level: text".
QStringList headings(const QByteArray &fodt)
{
    QStringList found;
    const QRegularExpression h(QStringLiteral(R"re(<text:h\b[^>]*text:outline-level="(\d)"[^>]*>(.*?)</text:h>)re"),
                               QRegularExpression::DotMatchesEverythingOption);
    for (auto it = h.globalMatch(QString::fromUtf8(fodt)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(2);
        text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        found << m.captured(1) + QStringLiteral(": ") + text.trimmed();
    }
    return found;
}
} // namespace

class TestLibreOfficeLetter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY(dir_.isValid());
        QVERIFY(QFile::copy(sourceDir() + QStringLiteral("/tests/data/writers/outline-letter.fodt"),
                            path(QStringLiteral("letter.fodt"))));
        QVERIFY(soffice({QStringLiteral("rtf"), path(QStringLiteral("letter.fodt"))}));
        original_ = readAll(path(QStringLiteral("letter.rtf")));
        QVERIFY(original_.startsWith("{\\rtf"));
        saved_ = savedByUs(original_);
        QFile out(path(QStringLiteral("ours.rtf")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(saved_);
        out.close();
    }

    void letterTextMatchesLineForLine()
    {
        // Headings without numbers stay so; the list keeps its own.
        QVERIFY(soffice({QStringLiteral("txt:Text (encoded):UTF8"), path(QStringLiteral("letter.rtf")),
                         path(QStringLiteral("ours.rtf"))}));
        const QStringList theirs = QString::fromUtf8(readAll(path(QStringLiteral("letter.txt")))).split(QLatin1Char('\n'));
        const QStringList ours = QString::fromUtf8(readAll(path(QStringLiteral("ours.txt")))).split(QLatin1Char('\n'));
        QVERIFY2(theirs.join(QLatin1Char('\n')).contains(QLatin1String("1. First step")),
                 qPrintable(theirs.join(QLatin1Char('\n'))));
        for (int i = 0; i < qMax(theirs.size(), ours.size()); ++i)
            QVERIFY2(ours.value(i).trimmed() == theirs.value(i).trimmed().remove(QChar(0xFEFF)),
                     qPrintable(QStringLiteral("line %1: LibreOffice's file [%2], ours [%3]")
                                    .arg(i + 1)
                                    .arg(theirs.value(i), ours.value(i))));
    }

    void styleSheetAndParagraphStylesKept()
    {
        QVERIFY2(saved_.contains("{\\stylesheet"), saved_.left(600).constData());
        QVERIFY(soffice({QStringLiteral("fodt"), path(QStringLiteral("ours.rtf"))}));
        // LibreOffice finds the headings by their styles.
        const QStringList found = headings(readAll(path(QStringLiteral("ours.fodt"))));
        QCOMPARE(found, QStringList({QStringLiteral("1: Dear reader"), QStringLiteral("2: The steps"),
                                     QStringLiteral("1: The figures"), QStringLiteral("2: Closing")}));
    }

    void cellPaddingKept()
    {
        const QStringList theirs = cellPaddings(original_);
        QVERIFY(!theirs.isEmpty());
        QCOMPARE(cellPaddings(saved_), theirs);
        QCOMPARE(savedByUs(saved_), saved_); // and so on, save after save
    }

    void deepTablesOpenInLibreOffice_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("8, all kept") << 8;
        QTest::newRow("15") << 15;
        QTest::newRow("20") << 20;
    }
    void deepTablesOpenInLibreOffice()
    {
        QFETCH(int, depth);
        // A table in the first cell of a table, `depth` times, each cell
        // with a word of its own and a second cell after the nested table.
        QTextDocument document;
        QTextCursor cursor(&document);
        QStringList words;
        for (int level = 1; level <= depth; ++level) {
            QTextTable *table = cursor.insertTable(1, 2);
            const QString second = QStringLiteral("right%1").arg(level);
            table->cellAt(0, 1).firstCursorPosition().insertText(second);
            cursor = table->cellAt(0, 0).firstCursorPosition();
            const QString word = QStringLiteral("level%1").arg(level);
            cursor.insertText(word);
            cursor.insertBlock();
            words << word << second;
        }
        const QByteArray rtf = rtf::writeRtf(document);
        int deepest = 1;
        const QRegularExpression itap(QStringLiteral(R"(\\itap(\d+))"));
        for (auto it = itap.globalMatch(QString::fromLatin1(rtf)); it.hasNext();)
            deepest = qMax(deepest, it.next().captured(1).toInt());
        QCOMPARE(deepest, qMin(depth, 8));
        // Each nested row ends once: one \nestrow for each level written nested.
        QCOMPARE(int(rtf.count("\\nestrow")), qMin(depth, 8) - 1);

        const QString name = QStringLiteral("deep%1").arg(depth);
        QFile out(path(name + QStringLiteral(".rtf")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(rtf);
        out.close();
        QVERIFY(soffice({QStringLiteral("txt:Text (encoded):UTF8"), out.fileName()}));
        const QString text = QString::fromUtf8(readAll(path(name + QStringLiteral(".txt"))));
        for (const QString &word : std::as_const(words))
            QVERIFY2(text.contains(word), qPrintable(word + QStringLiteral(" is missing from:\n") + text));
        // And the program reads back every word of it.
        QTextDocument reread;
        QTextCursor rereadCursor(&reread);
        rtf::insertRtf(rereadCursor, rtf, QTextCharFormat());
        for (const QString &word : std::as_const(words))
            QVERIFY2(reread.toPlainText().contains(word), qPrintable(word));
        QCOMPARE(rtf::writeRtf(reread), rtf);
    }

private:
    QString path(const QString &name) const { return dir_.filePath(name); }

    bool soffice(const QStringList &arguments) { return runLibreOfficeConversion(soffice_, dir_.path(), arguments); }

    QString soffice_;
    QTemporaryDir dir_;
    QByteArray original_;
    QByteArray saved_;
};

QTEST_MAIN(TestLibreOfficeLetter)
#include "test_libreoffice_letter.moc"
