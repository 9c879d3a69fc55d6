// Every file of the shared RTF corpus loads, and its words agree with the
// text the corpus expects.
#include "RichTextBox.h"
#include "TestSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTextBlock>
#include <QtTest>

namespace {

// The corpus writes a hyperlink as its text followed by ("URL"); the box
// shows only the link text.
QString withoutLinkTargets(QString expected)
{
    static const QRegularExpression link(QStringLiteral("\\(\"[^\"]*\"\\)"));
    return expected.remove(link);
}

// The corpus puts '|' between table cells where the box has tabs. A '|' of
// the document itself cannot be told apart from those, so it is taken out on
// both sides.
QString withoutBars(QString text) { return text.replace(QLatin1Char('|'), QLatin1Char(' ')); }

QStringList words(const QString &text)
{
    QStringList list;
    QString word;
    for (const QChar ch : text) {
        // A picture or hidden text stands in the text as one object character: no word.
        if (ch.isSpace() || ch == QChar::ObjectReplacementCharacter) {
            if (!word.isEmpty())
                list << word;
            word.clear();
        } else {
            word += ch;
        }
    }
    if (!word.isEmpty())
        list << word;
    return list;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where `needle` stands as a run of consecutive words in `haystack` at or
// after `from`; -1 when it does not.
qsizetype findWords(const QStringList &haystack, const QStringList &needle, qsizetype from)
{
    for (qsizetype i = from; i + needle.size() <= haystack.size(); ++i) {
        qsizetype k = 0;
        while (k < needle.size() && haystack[i + k] == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return -1;
}

QString around(const QStringList &list, qsizetype at)
{
    return list.mid(qMax<qsizetype>(0, at - 3), 8).join(QLatin1Char(' '));
}

} // namespace

class RtfCorpusTest : public QObject
{
    Q_OBJECT
private slots:
    void file_data();
    void file();
};

void RtfCorpusTest::file_data()
{
    QTest::addColumn<QString>("rtfPath");
    QTest::addColumn<QString>("textPath");
    QTest::addColumn<bool>("wholeText"); // else: lines that appear in order

    const struct { const char *set; bool wholeText; } sets[] = {{"striprtf-py", true}, {"striprtf-r", false}};
    int files = 0;
    for (const auto &set : sets) {
        const QDir dir(corpusDir() + QLatin1Char('/') + QLatin1String(set.set));
        const QDir rtfDir(dir.filePath(QStringLiteral("rtf")));
        for (const QString &name : rtfDir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name)) {
            const QString base = QFileInfo(name).completeBaseName();
            QTest::newRow(qPrintable(QLatin1String(set.set) + QLatin1Char('/') + base))
                << rtfDir.filePath(name)
                << dir.filePath(QStringLiteral("text/") + base + QStringLiteral(".txt")) << set.wholeText;
            ++files;
        }
    }
    if (files == 0)
        QSKIP(noCorpusMessage().constData());
}

void RtfCorpusTest::file()
{
    QFETCH(QString, rtfPath);
    QFETCH(QString, textPath);
    QFETCH(bool, wholeText);

    // Opened as a document window opens a file: the glyph font is the box's base.
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    QString error;
    QVERIFY2(box.LoadFile(rtfPath, &error), qPrintable(error));
    // Text of other writers' files shows in the fonts they name, never as glyphs.
    if (readFileBytes(rtfPath).contains("\\fonttbl")) {
        for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                // White space before the font table, as in "{ \\fonttbl", is
                // text in the base font; it draws the same in any font.
                if (it.fragment().text().trimmed().isEmpty())
                    continue;
                const QStringList families = it.fragment().charFormat().fontFamilies().toStringList();
                QVERIFY2(families.value(0) != QLatin1String("Ombrita"),
                         qPrintable(QStringLiteral("in the glyph font: ") + it.fragment().text().left(40)));
            }
        }
    }
    if (!QFileInfo::exists(textPath))
        return; // loading without error is all this file asks

    const QStringList ours = words(withoutBars(box.Text()));
    const QString expected = withoutBars(withoutLinkTargets(readText(textPath)));
    if (wholeText) {
        const QStringList theirs = words(expected);
        qsizetype at = 0;
        while (at < ours.size() && at < theirs.size() && ours[at] == theirs[at])
            ++at;
        QVERIFY2(ours == theirs, qPrintable(QStringLiteral("words differ at %1:\n  ours:     %2\n  expected: %3")
                                                .arg(at)
                                                .arg(around(ours, at), around(theirs, at))));
        return;
    }
    qsizetype from = 0;
    for (const QString &line : expected.split(QLatin1Char('\n'))) {
        const QStringList needle = words(line);
        if (needle.isEmpty())
            continue;
        const qsizetype found = findWords(ours, needle, from);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("line not found after word %1: %2\n  ours there: %3")
                                             .arg(from)
                                             .arg(line, around(ours, from))));
        from = found + needle.size();
    }
}

QTEST_MAIN(RtfCorpusTest)
#include "test_rtf_corpus.moc"
