// Writing RTF: what other readers need to find in it, that a document read
// back has the same text and formats, and SaveFile.
#include "RichTextBox.h"
#include "Rtf.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include "TestSupport.h"

#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

using Builder = std::function<void(QTextCursor &)>;

// Every builder and box that uses this family exercises the writer's byte encoding: the markup
// rows expect it in the font table as charset 2, with codes up to 255 written as bytes.
const QString kGlyphFont = QStringLiteral("Ombrita");

// Sets family, size, weight, italic and underline explicitly, so a run states its own format
// instead of inheriting it. An invalid colour, the default, leaves the foreground unset;
// describe() then reports "auto", which is distinct from explicit black.
QTextCharFormat charFormat(const QString &family, double points, bool bold = false, bool italic = false,
                           bool underline = false, const QColor &color = QColor())
{
    QTextCharFormat format;
    format.setFontFamilies({family});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    if (color.isValid())
        format.setForeground(color);
    return format;
}

// Both build() and readBack() call this, so a run with no family or size of its own resolves to
// the same font on either side of the comparison. With different defaults, describe() would report
// differences the RTF did not cause.
void prepare(QTextDocument &document)
{
    QFont font(kGlyphFont);
    font.setPointSizeF(12);
    document.setDefaultFont(font);
}

// Runs the builder on a cursor at the start of an empty document. The caller owns the result; the
// cursor is gone by the time it is returned.
std::unique_ptr<QTextDocument> build(const Builder &builder)
{
    auto document = std::make_unique<QTextDocument>();
    prepare(*document);
    QTextCursor cursor(document.get());
    builder(cursor);
    return document;
}

// Reads into a fresh document with an empty base format, so whatever formatting describe() finds
// was put there by the reader or comes from the shared default font.
std::unique_ptr<QTextDocument> readBack(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    prepare(*document);
    QTextCursor cursor(document.get());
    rtf::insertRtf(cursor, rtf, QTextCharFormat());
    return document;
}

// One line per character: its code, and every format the file keeps,
// resolved against the document's default font; one line per paragraph.
QStringList describe(const QTextDocument &document)
{
    QStringList lines;
    const QFont base = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Tests single bits rather than the whole value, so AlignRight with AlignAbsolute gives 1
        // just as AlignRight alone does. An unset alignment and AlignLeft both give 0.
        const Qt::Alignment a = block.blockFormat().alignment();
        lines << QStringLiteral("paragraph %1")
                     .arg(a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : a & Qt::AlignJustify ? 3 : 0);
        // An empty paragraph has no fragments and so contributes its "paragraph" line alone; the
        // character format stored on such a block is not compared.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            // The property holds a list of families. value(0) gives an empty string when the list
            // is missing, which leads to the default family below.
            QString family = f.property(QTextFormat::FontFamilies).toStringList().value(0);
            if (family.isEmpty())
                family = base.family();
            // The property has to be checked first, because fontPointSize() returns 0 for a format
            // without a size.
            const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
            const QString color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name()
                                                                               : QStringLiteral("auto");
            // RTF stores sizes in half points, so sizes are rounded to that step before comparing:
            // 11.3 doubles to 22.6, rounds to 23 and is shown as 11.5. Weights are reduced to bold
            // or not bold for the same kind of tolerance.
            const QString attributes = QStringLiteral("%1 %2 b%3 i%4 u%5 %6")
                                           .arg(family)
                                           .arg(qRound(points * 2) / 2.0)
                                           .arg(f.fontWeight() >= QFont::Bold)
                                           .arg(f.fontItalic())
                                           .arg(f.fontUnderline())
                                           .arg(color);
            // One line per UTF-16 unit makes the result independent of how Qt splits text into
            // fragments. A character outside the basic plane, such as U+1F600, gives two lines,
            // one for each surrogate.
            for (const QChar ch : fragment.text())
                lines << QStringLiteral("U+%1 %2").arg(ch.unicode(), 4, 16, QLatin1Char('0')).arg(attributes);
        }
    }
    return lines;
}

// The string includes the control codes. When it is inserted through a cursor, 10 and 13 become
// paragraph breaks instead of characters, so the resulting document has three paragraphs.
QString allBytes()
{
    QString text;
    for (int code = 0; code < 256; ++code)
        text += QChar(code);
    return text;
}

} // namespace

// QtTest keeps column values in QVariant, so the type must be declared to the meta-type system
// before addColumn and QFETCH use it. The macro has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Builder)

class RtfWriterTest : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs the slots as tests and pairs them by name: a slot ending in _data fills the
    // table, and the slot without that ending runs once per row.
    void roundTrip_data();
    void roundTrip();
    void markup_data();
    void markup();
    void emptySelectionIsAnEmptyDocument();
    void selectionRoundTrip();
    void backgroundIsNotWritten();
    void saveAndLoad();
    void failedSaveReports_data();
    void failedSaveReports();
    void failedSaveKeepsExistingFile_data();
    void failedSaveKeepsExistingFile();
};

// Each row is a function that fills a document, not a finished document, so roundTrip() can build
// it after the default font has been set.
void RtfWriterTest::roundTrip_data()
{
    QTest::addColumn<Builder>("builder");
    const QTextCharFormat glyph = charFormat(kGlyphFont, 14);

    QTest::newRow("every byte code in the glyph font") << Builder([=](QTextCursor &c) {
        c.insertText(allBytes(), glyph);
    });
    // 160 is the no-break space in Unicode but a code like the others here, so it must come back
    // as U+00A0 and not as a plain space. The tabs sit on both sides of format changes.
    QTest::newRow("160, tabs and styles in the glyph font") << Builder([=](QTextCursor &c) {
        c.insertText(QString(QChar(0xa0)) + QChar(0xe1) + "\t" + QChar(0xa0), glyph);
        c.insertText(QString(QChar(0xe2)) + QChar(0x81), charFormat(kGlyphFont, 14, true));
        c.insertText(QStringLiteral("\t\t"), charFormat(kGlyphFont, 20, false, true));
        c.insertText(QString(QChar(0xfe)), charFormat(kGlyphFont, 9, true, true, true, Qt::red));
    });
    // Three breaks in a row make four paragraphs, and the two in the middle are empty.
    QTest::newRow("empty paragraphs") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("a\n\n\nb"), glyph);
    });
    // The final break leaves an empty third paragraph. The next row has the same letters in two
    // paragraphs, so a writer or reader that adds or drops a last break fails one of the two.
    QTest::newRow("ends with a paragraph break") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("a\nb\n"), glyph);
    });
    QTest::newRow("ends without a paragraph break") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("a\nb"), glyph);
    });
    QTest::newRow("only paragraph breaks") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("\n\n"), glyph);
    });
    // Even an untouched QTextDocument has one empty paragraph, and reading back must give exactly
    // that one.
    QTest::newRow("empty document") << Builder([](QTextCursor &) {});
    QTest::newRow("non-Latin-1 text in another font") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("x"), glyph);
        // Mixes values that need different encodings: a surrogate pair, control codes 0x81 and
        // 0x9f, a Latin-1 letter, and U+FFFF, which as a signed 16-bit number is -1.
        c.insertText(QString::fromUtf16(u"Привет 日本語 \U0001F600 € \u0081\u009f é \uffff"),
                     charFormat(QStringLiteral("DejaVu Sans"), 11, false, false, false, QColor(0x12, 0x34, 0x56)));
    });
    QTest::newRow("markup characters and a line break") << Builder([=](QTextCursor &c) {
        // U+2028 breaks the line without ending the paragraph, so describe() must show it as a
        // character between a and b under a single paragraph line.
        c.insertText(QString::fromUtf16(u"\\{}a\u2028b"), glyph);
        c.insertText(QStringLiteral("\\{}"), charFormat(QStringLiteral("Arial"), 10));
    });
    QTest::newRow("sizes, colours and unset formats") << Builder([=](QTextCursor &c) {
        // Explicit black has to survive as a colour and not collapse into "auto". The size 10.5 is
        // an odd number of half points, 21.
        c.insertText(QStringLiteral("a"), charFormat(kGlyphFont, 10.5, false, false, false, Qt::black));
        c.insertText(QStringLiteral("b"), charFormat(kGlyphFont, 72, false, false, false, QColor(0, 0, 255)));
        // With nothing set, this run is described by the defaults from prepare(): the glyph font
        // at 12 points and colour "auto".
        c.insertText(QStringLiteral("c"), QTextCharFormat());
        c.insertText(QStringLiteral("d"), charFormat(kGlyphFont, 1, true));
    });
    QTest::newRow("alignments") << Builder([=](QTextCursor &c) {
        const Qt::Alignment alignments[] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight | Qt::AlignAbsolute,
                                            Qt::AlignJustify, Qt::AlignHCenter};
        bool first = true;
        for (const Qt::Alignment a : alignments) {
            QTextBlockFormat block;
            block.setAlignment(a);
            // A new document already has a paragraph, so the first alignment goes on that one.
            // Calling insertBlock() here too would leave an extra empty paragraph in front.
            if (first)
                c.setBlockFormat(block);
            else
                c.insertBlock(block);
            first = false;
            c.insertText(QStringLiteral("p"), glyph);
        }
        c.insertBlock(); // an empty last paragraph keeps the last alignment
    });
    // The two names differ in difficulty: the accented letter in the second exists in
    // windows-1252, while the full-width and Japanese characters in the first do not.
    QTest::newRow("font names outside ASCII") << Builder([=](QTextCursor &c) {
        c.insertText(QStringLiteral("x"), charFormat(QString::fromUtf16(u"ＭＳ 明朝"), 12));
        c.insertText(QStringLiteral("y"), charFormat(QString::fromUtf16(u"Café"), 12));
    });
}

// Compares descriptions first, so a failure points at a character or paragraph, and then the bytes
// of a second write. The second check catches drift that describe() does not show.
void RtfWriterTest::roundTrip()
{
    QFETCH(Builder, builder);
    const auto original = build(builder);
    const QByteArray rtf = rtf::writeRtf(*original);
    const auto reread = readBack(rtf);
    QCOMPARE(describe(*reread), describe(*original));
    // Saving what was read writes the same file: nothing grows per round trip.
    QCOMPARE(rtf::writeRtf(*reread), rtf);
}

// A row gives byte strings that must occur somewhere in the output and others that must not. They
// pin the markup itself, which a round trip cannot do when writer and reader share a mistake.
void RtfWriterTest::markup_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QByteArrayList>("absent");

    // The size is written in half points, so 12 becomes 24. No run has a colour, so the colour
    // table must be left out altogether.
    QTest::newRow("header and glyph font")
        << Builder([](QTextCursor &c) { c.insertText(QStringLiteral("a"), charFormat(kGlyphFont, 12)); })
        << QByteArrayList{"{\\rtf1\\ansi\\ansicpg1252\\deff0", "{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}",
                          "\\f0\\fs24 a\\par"}
        << QByteArrayList{"\\colortbl"};
    QTest::newRow("bytes and characters above 255")
        << Builder([](QTextCursor &c) {
               c.insertText(QString(QChar(0xe9)) + QChar(0x80) + QString::fromUtf16(u"\u0d05\uf000\U0001F600"),
                            charFormat(kGlyphFont, 12));
           })
        << QByteArrayList{"\\'e9\\'80\\u3333?\\u-4096?\\u-10179?\\u-8704?"} << QByteArrayList{};
    QTest::newRow("codes 128-159 in a text font are unicode")
        << Builder([](QTextCursor &c) {
               c.insertText(QString(QChar(0x80)) + QChar(0xe9), charFormat(QStringLiteral("Arial"), 12));
           })
        << QByteArrayList{"\\fcharset0 Arial;", "\\u128?\\'e9"} << QByteArrayList{};
    // Readers that skip \uN see the fallback: the windows-1252 byte where there is one.
    QTest::newRow("fallback bytes of a text font")
        << Builder([](QTextCursor &c) {
               c.insertText(QString::fromUtf16(u"\u201cx\u201d \u2014 \u20ac \u00e9 \u0d15 \u0178"),
                            charFormat(QStringLiteral("Arial"), 12));
           })
        << QByteArrayList{"\\u8220\\'93x\\u8221\\'94 \\u8212\\'97 \\u8364\\'80 \\'e9 \\u3349? \\u376\\'9f"}
        << QByteArrayList{};
    QTest::newRow("styles, colour, half points, alignment")
        << Builder([](QTextCursor &c) {
               QTextBlockFormat centred;
               centred.setAlignment(Qt::AlignHCenter);
               c.setBlockFormat(centred);
               // 11.3 points double to 22.6 and round to \\fs23. Red is colour 1 because the empty
               // entry before the first semicolon of the table is number 0, the automatic colour.
               c.insertText(QStringLiteral("a"), charFormat(kGlyphFont, 11.3, true, true, true, Qt::red));
               // Same font and size as the run before, so the expected markup only switches off
               // what changed, and \\cf0 returns to the automatic colour.
               c.insertText(QStringLiteral("b"), charFormat(kGlyphFont, 11.3));
           })
        << QByteArrayList{"{\\colortbl ;\\red255\\green0\\blue0;}", "\\pard\\qc\\f0\\fs23\\b\\i\\ul\\cf1 a",
                          "\\b0\\i0\\ulnone\\cf0 b"}
        << QByteArrayList{};
    QTest::newRow("escapes") << Builder([](QTextCursor &c) {
        c.insertText(QStringLiteral("\\{}\t"), charFormat(kGlyphFont, 12));
    }) << QByteArrayList{"\\\\\\{\\}\\tab"} << QByteArrayList{};
}

// Passing a row's parts does not depend on their order or on what stands between them. The last
// check holds for all rows: the closing brace is the final byte, with nothing after it.
void RtfWriterTest::markup()
{
    QFETCH(Builder, builder);
    QFETCH(QByteArrayList, expected);
    QFETCH(QByteArrayList, absent);
    // The temporary document lives until the end of this full expression, so it is still there
    // while writeRtf() works on it.
    const QByteArray rtf = rtf::writeRtf(*build(builder));
    for (const QByteArray &part : expected)
        QVERIFY2(rtf.contains(part), rtf.constData());
    for (const QByteArray &part : absent)
        QVERIFY2(!rtf.contains(part), rtf.constData());
    QVERIFY(rtf.endsWith('}'));
}

// With just a caret and nothing selected, SelRTF must still return a complete document, and
// putting that back must insert nothing, not even a paragraph break.
void RtfWriterTest::emptySelectionIsAnEmptyDocument()
{
    RichTextBox box;
    box.setFontName(kGlyphFont);
    box.setText(QStringLiteral("abc"));
    box.setSelStart(1);
    const QString rtf = box.SelRTF();
    QVERIFY2(rtf.startsWith(QLatin1String("{\\rtf1")) && rtf.endsWith(QLatin1Char('}')), qPrintable(rtf));
    // Counting raw braces is valid here because the text has none of its own; escaped braces would
    // be counted too.
    QCOMPARE(rtf.count(QLatin1Char('{')), rtf.count(QLatin1Char('}')));
    box.setSelRTF(rtf);
    QCOMPARE(box.Text(), QStringLiteral("abc"));
}

// Copy and paste go through SelRTF: a selection written and read back
// inserts exactly what was selected.
void RtfWriterTest::selectionRoundTrip()
{
    RichTextBox box;
    box.setFontName(kGlyphFont);
    box.setText(QStringLiteral("one\ntwo\nthree"));
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor); // "e\nt"
    // textCursor() returns a copy, so moving it selects nothing in the box until it is handed
    // back.
    box.setTextCursor(cursor);
    box.setSelBold(true);
    const QString copied = box.SelRTF();
    // Moves the caret to the end first, so the copied text is added there instead of replacing the
    // selection it came from.
    box.setSelStart(box.TextLength());
    box.setSelRTF(copied);
    QCOMPARE(box.Text(), QStringLiteral("one\ntwo\nthreee\nt"));
    // The text now has 16 characters, and position 15 is the start of the last paragraph. There
    // charFormat() gives the format of the character after the cursor, the pasted t, which must
    // have kept its bold.
    cursor.setPosition(box.TextLength() - 1);
    QVERIFY(cursor.charFormat().fontWeight() >= QFont::Bold);
}

// The colour belongs to the box and not to the text, so it must not appear in copied RTF. The text
// has no colour of its own either, hence no colour table is expected at all.
void RtfWriterTest::backgroundIsNotWritten()
{
    RichTextBox box;
    box.setFontName(kGlyphFont);
    box.setText(QStringLiteral("abc"));
    box.setBackColor(QColor(10, 20, 30));
    box.selectAll();
    const QString rtf = box.SelRTF();
    QVERIFY2(!rtf.contains(QLatin1String("colortbl")) && !rtf.contains(QLatin1String("\\cb"))
                 && !rtf.contains(QLatin1String("\\highlight")),
             qPrintable(rtf));
}

void RtfWriterTest::saveAndLoad()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    writeFileBytes(path, "an older and longer file that the save replaces");

    RichTextBox box;
    box.setFontName(kGlyphFont);
    // Leaves out codes 0 to 31, so the text is the 224 codes from 32 to 255 with no line breaks or
    // other low control codes.
    box.setText(allBytes().mid(32));
    box.selectAll();
    box.setSelItalic(true);
    QString error;
    QVERIFY2(box.SaveFile(path, &error), qPrintable(error));

    RichTextBox loaded;
    // describe() fills gaps from the document's default font, so the second box gets the same font
    // as the first before loading.
    loaded.setFontName(kGlyphFont);
    QVERIFY(loaded.LoadFile(path, &error));
    QCOMPARE(describe(*loaded.document()), describe(*box.document()));
    // Saving over the existing file must leave one file under the same name, with no helper file
    // beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.TLO")});
}

void RtfWriterTest::failedSaveReports_data()
{
    QTest::addColumn<QString>("target"); // relative to a fresh directory holding "file" and "folder"
    // A regular file cannot hold other files, so there is nowhere to create the target. In the
    // next row the path exists but is a folder that a file must not replace.
    QTest::newRow("parent is a regular file") << "file/doc.TLO";
    QTest::newRow("target is a directory") << "folder";
}

// Checks three things after a refused save: the result is false, the message is useful, and the
// directory holds what it held before.
void RtfWriterTest::failedSaveReports()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    RichTextBox box;
    box.setText(QStringLiteral("text"));
    QString error;
    QVERIFY(!box.SaveFile(dir.filePath(target), &error));
    // The message must name the path and have more than 20 further characters, so that the bare
    // file name does not count as an explanation.
    QVERIFY2(error.contains(target) && error.size() > target.size() + 20, qPrintable(error));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("file"), QStringLiteral("folder")}));
}

// A save that breaks off while writing (here: the file size limit, as a full
// disk would) leaves the existing file as it was. Works as root too. A small
// document fails only when the buffered bytes are written out at the end.
void RtfWriterTest::failedSaveKeepsExistingFile_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("limit");
    // 100000 characters are far more than 4096 bytes, so the limit is hit while the content is
    // still being written.
    QTest::newRow("large document") << 100000 << 4096;
    // The RTF header alone is longer than 32 bytes, so ten characters are enough to pass the
    // limit, but the output is small enough to stay in the buffer until the end.
    QTest::newRow("small document, still buffered") << 10 << 32;
}

void RtfWriterTest::failedSaveKeepsExistingFile()
{
    QFETCH(int, characters);
    QFETCH(int, limit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    writeFileBytes(path, "old content");

    RichTextBox box;
    box.setText(QString(characters, QLatin1Char('x')));
    QString error;
    bool saved_ok = false;
    {
        // The inner block ends the life of sizeLimit right after the save, before the checks below
        // read files and report results. That is why the outcome is kept in a variable declared
        // outside.
        FileSizeLimit sizeLimit(static_cast<rlim_t>(limit));
        saved_ok = box.SaveFile(path, &error);
    }

    QVERIFY(!saved_ok);
    QVERIFY(!error.isEmpty());
    // The old bytes must be intact, which rules out truncating the target before the new content
    // is complete.
    QCOMPARE(readFileBytes(path), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("doc.TLO")});
}

// Supplies main() and the application object that fonts, documents and the box need. The moc
// include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(RtfWriterTest)
#include "test_rtf_writer.moc"
