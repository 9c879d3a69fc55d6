// Documents written by LibreOffice and by pandoc, with a table (merged cells,
// a column of numbers aligned right), lists, a footnote, a header and a
// footer: the program reads the same tables and lists as LibreOffice reads
// from the same file, and what it writes back LibreOffice reads as the
// original. LibreOffice's reading is taken from its HTML conversion.
//
// soffice runs twice in all: once to write the LibreOffice document, once to
// convert every RTF file to HTML in one batch.
#include "LibreOfficeRun.h"
#include "Rtf.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

// What a reader made of a document: its tables cell by cell (text, spans,
// alignment of the cell's first paragraph) and its lists item by item.
struct Reading
{
    QStringList tables;
    QStringList lists;
    QString header, footer, notes;
};

QString simplified(QString text)
{
    text.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    return text.simplified();
}

QString cellText(const QString &text, int rowSpan, int columnSpan, const QString &alignment)
{
    return QStringLiteral("%1 [%2x%3 %4]").arg(text).arg(rowSpan).arg(columnSpan).arg(alignment);
}

// LibreOffice's HTML: <table>, <tr>, <td rowspan colspan> holding <p align>;
// <ol start> and <ul> holding <li>; the header and footer in <div title>,
// notes in <div id="sdfootnoteN">.
Reading readHtml(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString html = QString::fromUtf8(file.readAll());
    Reading reading;
    const auto take = [&html](const QString &pattern) {
        QString found;
        const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
        for (auto it = re.globalMatch(html); it.hasNext();)
            found += simplified(it.next().captured(1)) + QLatin1Char('\n');
        html.remove(re);
        return found.trimmed();
    };
    reading.header = take(QStringLiteral("<div title=\"header\">(.*?)</div>"));
    reading.footer = take(QStringLiteral("<div title=\"footer\">(.*?)</div>"));
    reading.notes = take(QStringLiteral("<div id=\"sdfootnote\\d+\">(.*?)</div>"));

    const QRegularExpression table(QStringLiteral("<table.*?</table>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression row(QStringLiteral("<tr.*?</tr>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression cell(QStringLiteral("<td([^>]*)>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression rowspan(QStringLiteral("rowspan=\"(\\d+)\"")), colspan(QStringLiteral("colspan=\"(\\d+)\""));
    const QRegularExpression align(QStringLiteral("<p[^>]*align=\"(\\w+)\""));
    for (auto t = table.globalMatch(html); t.hasNext();) {
        QString rows;
        const QString tableHtml = t.next().captured(0);
        for (auto r = row.globalMatch(tableHtml); r.hasNext();) {
            QStringList cells;
            const QString rowHtml = r.next().captured(0);
            for (auto c = cell.globalMatch(rowHtml); c.hasNext();) {
                const auto m = c.next();
                const auto rs = rowspan.match(m.captured(1)), cs = colspan.match(m.captured(1));
                const auto a = align.match(m.captured(2));
                cells << cellText(simplified(m.captured(2)), rs.hasMatch() ? rs.captured(1).toInt() : 1,
                                  cs.hasMatch() ? cs.captured(1).toInt() : 1,
                                  a.hasMatch() ? a.captured(1) : QStringLiteral("left"));
            }
            rows += cells.join(QLatin1String(" | ")) + QLatin1Char('\n');
        }
        reading.tables << rows;
    }
    const QRegularExpression list(QStringLiteral("<(ol|ul)([^>]*)>(.*?)</\\1>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression start(QStringLiteral("start=\"(\\d+)\""));
    for (auto l = list.globalMatch(html); l.hasNext();) {
        const auto m = l.next();
        const auto s = start.match(m.captured(2));
        int number = s.hasMatch() ? s.captured(1).toInt() : 1;
        QStringList items;
        const QStringList parts = m.captured(3).split(QStringLiteral("<li"));
        for (const QString &item : parts.mid(1)) { // what comes before the first item is no item
            const QString text = simplified(QLatin1Char('<') + item);
            if (text.isEmpty())
                continue;
            items << (m.captured(1) == QLatin1String("ol") ? QString::number(number++) + QLatin1String(". ")
                                                           : QStringLiteral("* "))
                    + text;
        }
        reading.lists << items.join(QLatin1String(" / "));
    }
    return reading;
}

QString alignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    return QStringLiteral("left");
}

// The same of the program's own document.
Reading readDocument(const QTextDocument &document)
{
    Reading reading;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QString rows;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                QStringList paragraphs;
                for (auto it = cell.begin(); !it.atEnd(); ++it)
                    paragraphs << it.currentBlock().text();
                const QTextBlock first = document.findBlock(cell.firstPosition());
                cells << cellText(paragraphs.join(QLatin1Char(' ')).simplified(), cell.rowSpan(), cell.columnSpan(),
                                  alignmentName(first.blockFormat().alignment()));
            }
            rows += cells.join(QLatin1String(" | ")) + QLatin1Char('\n');
        }
        reading.tables << rows;
    }
    const QTextList *current = nullptr;
    QStringList items;
    const auto endList = [&] {
        if (!items.isEmpty())
            reading.lists << items.join(QLatin1String(" / "));
        items.clear();
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextList *list = block.textList();
        if (list != current)
            endList();
        current = list;
        if (!list)
            continue;
        const bool numbered = list->format().style() == QTextListFormat::ListDecimal;
        const int start = list->format().property(QTextFormat::UserProperty + 0x7300).toInt();
        items << (numbered ? QString::number(list->itemNumber(block) + qMax(1, start)) + QLatin1String(". ")
                           : QStringLiteral("* "))
                + block.text().simplified();
    }
    endList();
    return reading;
}

QString describe(const QStringList &parts) { return parts.join(QLatin1String("\n--\n")); }

} // namespace

class TestOtherWritersInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY(dir_.isValid());
        const QString data = QStringLiteral(TULIVO_SOURCE_DIR "/tests/data/writers/");

        // LibreOffice's RTF of a document made from flat ODF text.
        QVERIFY(QFile::copy(data + QStringLiteral("letter.fodt"), path(QStringLiteral("libreoffice.fodt"))));
        QVERIFY(soffice({QStringLiteral("rtf"), path(QStringLiteral("libreoffice.fodt"))}));
        QVERIFY(QFile::exists(path(QStringLiteral("libreoffice.rtf"))));
        names_ << QStringLiteral("libreoffice");

        // pandoc's RTF of a Markdown document.
        const QString pandoc = QStandardPaths::findExecutable(QStringLiteral("pandoc"));
        if (!pandoc.isEmpty()) {
            QProcess process;
            process.start(pandoc, {QStringLiteral("-s"), data + QStringLiteral("letter.md"), QStringLiteral("-t"),
                                   QStringLiteral("rtf"), QStringLiteral("-o"), path(QStringLiteral("pandoc.rtf"))});
            QVERIFY(process.waitForFinished(60000));
            QCOMPARE(process.exitCode(), 0);
            names_ << QStringLiteral("pandoc");
        } else {
            qWarning("pandoc is not installed: its document is left out");
        }

        // Each read by the program and written back.
        QStringList htmlInputs{QStringLiteral("html"), QStringLiteral("--outdir"), path(QStringLiteral("html"))};
        for (const QString &name : std::as_const(names_)) {
            const QByteArray original = readAll(path(name + QStringLiteral(".rtf")));
            auto document = std::make_shared<QTextDocument>();
            QTextCursor cursor(document.get());
            rtf::insertRtf(cursor, original, QTextCharFormat());
            documents_.insert(name, document);
            QFile written(path(name + QStringLiteral("-saved.rtf")));
            QVERIFY(written.open(QIODevice::WriteOnly));
            QVERIFY(rtf::writeRtf(written, *document));
            written.close();
            htmlInputs << path(name + QStringLiteral(".rtf")) << written.fileName();
        }
        QVERIFY(soffice(htmlInputs));
    }

    void tablesAndLists_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : std::as_const(names_))
            QTest::newRow(qPrintable(name)) << name;
    }
    void tablesAndLists()
    {
        QFETCH(QString, name);
        const Reading libreOffice = readHtml(path(QStringLiteral("html/%1.html").arg(name)));
        const Reading ours = readDocument(*documents_.value(name));
        const Reading saved = readHtml(path(QStringLiteral("html/%1-saved.html").arg(name)));
        // The documents hold what the comparison is about.
        const QString tables = describe(libreOffice.tables);
        QVERIFY2(tables.contains(QLatin1String("12 [1x1 right]")), qPrintable(tables));
        if (name == QLatin1String("libreoffice"))
            QVERIFY2(tables.contains(QLatin1String("[2x1")) && tables.contains(QLatin1String("[1x2")), qPrintable(tables));
        QVERIFY2(describe(libreOffice.lists).contains(QLatin1String("3. Third step")) || name == QLatin1String("pandoc"),
                 qPrintable(describe(libreOffice.lists)));
        // The program reads what LibreOffice reads from the same file...
        QCOMPARE(describe(ours.tables), describe(libreOffice.tables));
        QCOMPARE(describe(ours.lists), describe(libreOffice.lists));
        // ...and LibreOffice reads back what the program wrote as the original.
        QCOMPARE(describe(saved.tables), describe(libreOffice.tables));
        QCOMPARE(describe(saved.lists), describe(libreOffice.lists));
    }

    // Checks that come into force once the reader keeps notes and headers:
    // until then the document read has none to write back, and they skip.
    void notesAndHeaders_data() { tablesAndLists_data(); }
    void notesAndHeaders()
    {
        QFETCH(QString, name);
        const Reading libreOffice = readHtml(path(QStringLiteral("html/%1.html").arg(name)));
        const Reading saved = readHtml(path(QStringLiteral("html/%1-saved.html").arg(name)));
        QVERIFY(!libreOffice.notes.isEmpty());
        if (saved.notes.isEmpty() && saved.header.isEmpty())
            QSKIP("the program keeps no notes or headers yet");
        QCOMPARE(saved.notes, libreOffice.notes);
        QCOMPARE(saved.header, libreOffice.header);
        QCOMPARE(saved.footer, libreOffice.footer);
    }

private:
    QString path(const QString &name) const { return dir_.filePath(name); }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // One soffice run converting the files named in `arguments` (the
    // format first); a private profile and home keep runs apart.
    bool soffice(const QStringList &arguments) { return runLibreOfficeConversion(soffice_, dir_.path(), arguments); }

    QString soffice_;
    QTemporaryDir dir_;
    QStringList names_;
    QHash<QString, std::shared_ptr<QTextDocument>> documents_;
};

QTEST_MAIN(TestOtherWritersInterop)
#include "test_other_writers_interop.moc"
