// Reading RTF into a document: text, destinations, code pages, formatting,
// paragraphs, and LoadFile.
#include "RichTextBox.h"
#include "TestSupport.h"
#include "TableText.h"
#include "Rtf.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// The family name and size are unlike those in the test files, so format_data can tell when the
// base shows through and when the file's own font or RTF's 12 points apply.
QTextCharFormat baseFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("BaseFamily")});
    format.setFontPointSize(9);
    return format;
}

// The document's text with a paragraph break as '\n', and tables as Text gives them.
QString plainText(const QTextDocument &document)
{
    QString text = document.toRawText();
    // This swaps one character for one, so offsets in the text still match document positions when
    // markTableText gets both.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    markTableText(document, text);
    return text;
}

// Returned by pointer because a QTextDocument, being a QObject, cannot be copied.
std::unique_ptr<QTextDocument> read(const QByteArray &data)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    rtf::insertRtf(cursor, data, baseFormat());
    return document;
}

// A cursor reports the format of the character before it, hence the step of one: position 0 asks
// about the first character. The const_cast is there because QTextCursor takes a non-const
// document; nothing is changed through it.
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Each paragraph's alignment as the box numbers it: 0 left, 1 right, 2 centred, 3 justified.
QList<int> alignments(const QTextDocument &document)
{
    QList<int> found;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const Qt::Alignment a = b.blockFormat().alignment();
        // Tests flags and not equality, since the value may also carry vertical bits. Whatever is
        // not right, centred or justified counts as left.
        found << (a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : a & Qt::AlignJustify ? 3 : 0);
    }
    return found;
}

QString u(const char16_t *text) { return QString::fromUtf16(text); }

} // namespace

class RtfReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void format_data();
    void format();
    void alignment();
    void insertsAtCursorReplacingSelection();
    void pastedParagraphFormats_data();
    void pastedParagraphFormats();
    void loadFileReplacesContent();
    void loadsRichEditGlyphDocument();
    void loadFileFailureLeavesBoxAlone_data();
    void loadFileFailureLeavesBoxAlone();
    void neverOpensLinkedFiles();
    void setSelRtfTakesPlainText();
};

// Each row pairs an input with its text as plainText gives it. The last two rows are not RTF at
// all and take the reader's other path.
void RtfReaderTest::text_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("{\\rtf1\\ansi Hello world}") << u(u"Hello world");
    // Line ends in the file are only layout: the \r\n after b and after \par add nothing, and the
    // two \par words make the two breaks.
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 a\\par b\r\n\\par\r\nc}") << u(u"a\nb\nc");
    QTest::newRow("final par ends the last paragraph") << QByteArray("{\\rtf1 a\\par}") << u(u"a");
    // The first \par starts an empty paragraph and the second only ends it, so one break remains.
    QTest::newRow("empty last paragraph") << QByteArray("{\\rtf1 a\\par\\par }") << u(u"a\n");
    QTest::newRow("backslash newline is a paragraph") << QByteArray("{\\rtf1 a\\\nb}") << u(u"a\nb");
    QTest::newRow("line and tab") << QByteArray("{\\rtf1 a\\line b\\tab c}") << u(u"a\u2028b\tc");
    QTest::newRow("control symbols")
        << QByteArray("{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}") << u(u"a\u00a0b\u00adc\u2011d\\{}");
    QTest::newRow("named characters")
        << QByteArray("{\\rtf1 \\lquote x\\rquote \\ldblquote y\\rdblquote \\emdash\\endash\\bullet}")
        << u(u"\u2018x\u2019\u201cy\u201d\u2014\u2013\u2022");
    // One space belongs to the control word. The second is text.
    QTest::newRow("space after control word is its delimiter") << QByteArray("{\\rtf1\\b  two}") << u(u" two");
    QTest::newRow("hex in windows-1252") << QByteArray("{\\rtf1\\ansi caf\\'e9 \\'80}") << u(u"café €");
    QTest::newRow("ansicpg") << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}") << u(u"Пр");
    QTest::newRow("fcharset over ansicpg")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset238 Arial;}}\\f0 \\'b9}") << u(u"ą");
    // Each character takes two escapes, so \'82 must be held until \'a0 arrives and the two are
    // decoded together.
    QTest::newRow("multi-byte code page")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 \\'82\\'a0\\'82\\'a2}") << u(u"あい");
    QTest::newRow("deff decides text without font")
        << QByteArray("{\\rtf1\\deff1{\\fonttbl{\\f1\\fcharset204 Arial;}}\\'cf}") << u(u"П");
    // The font's name decides here, as its charset is 0. Under windows-1252 the byte 80 would
    // become the euro sign, as in the row further up; for this font it stays U+0080.
    QTest::newRow("glyph font keeps bytes")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil\\fcharset0 Ombrita;}}\\f0 \\'80\\'81\\'e9A}")
        << QString(QChar(0x80)) + QChar(0x81) + QChar(0xe9) + u(u"A");
    QTest::newRow("symbol charset keeps bytes")
        << QByteArray("{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}\\f3 \\'80\\'b7}")
        << QString(QChar(0x80)) + QChar(0xb7);
    // -3913 stands for 65536 - 3913 = 61623, which is U+F0B7. For a symbol font the low byte B7 is
    // the character.
    QTest::newRow("symbol private-use code is the byte")
        << QByteArray("{\\rtf1{\\fonttbl{\\f3\\fcharset2 Symbol;}}\\f3\\u-3913?}") << QString(QChar(0xb7));
    QTest::newRow("unicode with fallback") << QByteArray("{\\rtf1 \\u1087?\\uc2\\u1088\\'3f\\'3fx}") << u(u"прx");
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u1087 x}") << u(u"пx");
    QTest::newRow("uc is scoped to its group") << QByteArray("{\\rtf1{\\uc2\\u1087}ab}") << u(u"пab");
    QTest::newRow("fallback ends at a brace") << QByteArray("{\\rtf1\\uc3\\u1087{}ab}") << u(u"пab");
    // Values above 32767 are written as negatives: adding 65536 gives F020, D83D and DE00. The
    // last two are a surrogate pair and form one character.
    QTest::newRow("negative and surrogates") << QByteArray("{\\rtf1 \\u-4064?\\u-10179?\\u-8704?}")
                                             << u(u"\uf020\U0001F600");
    QTest::newRow("unicode fallback is a code page byte pair")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0\\uc2\\u12354\\'82\\'a0 x}") << u(u"あ x");
    // The five bytes after the delimiter are "}}{}" and a backslash. Parsed as markup they would
    // upset the group depth; skipped by count, the next brace closes the group and b is read.
    QTest::newRow("bin data skipped")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin5 }}{}\\}b}") << u(u"ab");
    QTest::newRow("destinations without text")
        << QByteArray("{\\rtf1{\\info{\\title T}{\\author A}}{\\stylesheet{\\s0 Normal;}}{\\*\\generator W;}"
                      "{\\header H}{\\footer F}{\\pict\\wmetafile8 0101ff}{\\object{\\objdata 01}}x}")
        << u(u"x");
    // The star decides: an unknown group with \* is dropped with all that is nested in it, while
    // an unknown group without it gives up its text.
    QTest::newRow("unknown words ignored, unknown starred groups skipped")
        << QByteArray("{\\rtf1\\madeupword12 a{\\*\\madeupdest junk{nested}}{\\otherunknown b}}") << u(u"ab");
    QTest::newRow("field result kept")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst{ HYPERLINK \"http://x.org\"}}{\\fldrslt{\\ul link}}} end}")
        << u(u"link end");
    // \cell gives a tab between cells and \row a line end. The second row's last cell is empty,
    // which leaves "c" followed by its tab.
    QTest::newRow("table cells and rows")
        << QByteArray("{\\rtf1\\trowd\\cellx100\\cellx200\\intbl a\\cell b\\cell\\row\\trowd\\intbl c\\cell\\cell\\row\\pard z}")
        << u(u"\na\tb\nc\t\nz"); // Qt keeps a paragraph before a table that begins the document
    QTest::newRow("list numbers")
        << QByteArray("{\\rtf1{\\listtext 1.\\tab}one\\par{\\pntext\\'b7\\tab}two}") << u(u"1.\tone\n\u00b7\ttwo");
    QTest::newRow("upr reads its unicode part")
        << QByteArray("{\\rtf1{\\upr{x?}{\\*\\ud{\\u1087?}}}}") << u(u"п");
    QTest::newRow("highlight and cb dropped")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\highlight1\\cb1 x}") << u(u"x");
    // Without inner groups the entries are told apart only by the semicolon that ends each name.
    QTest::newRow("font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1 Times;}\\f1 x}") << u(u"x");
    QTest::newRow("font table stray text") << QByteArray("{\\rtf1{\\fonttbl{\\f0 A;} junk}x}") << u(u"x");
    // A surplus brace does not end the reading, so the paragraph and the group after it are kept.
    // Plain text after the brace that closes the document, in the next row, is dropped.
    QTest::newRow("extra closing brace") << QByteArray("{\\rtf1 a}}\\par{\\b b}}") << u(u"a\nb");
    QTest::newRow("text after the document's end") << QByteArray("{\\rtf1 a}\r\n @tail\r\n") << u(u"a");
    QTest::newRow("missing closing braces") << QByteArray("{\\rtf1 {\\b a{\\i b") << u(u"ab");
    QTest::newRow("cut in a hex escape") << QByteArray("{\\rtf1 ab\\'e") << u(u"ab");
    QTest::newRow("cut after backslash") << QByteArray("{\\rtf1 ab\\") << u(u"ab");
    // The length 11 is given because a QByteArray made from the bare literal would end at the NUL.
    QTest::newRow("NUL bytes ignored") << QByteArray("{\\rtf1 a\0b}", 11) << u(u"ab");
    // \r\n, \r and \n each make a single break, and each other byte becomes the character of the
    // same code.
    QTest::newRow("not rtf: bytes as glyph codes")
        << QByteArray("ab\r\ncd\re\nf\xe9") << u(u"ab\ncd\ne\nf") + QChar(0xe9);
    // Here the final line end is kept as an empty paragraph, unlike a final \par.
    QTest::newRow("not rtf: final line end") << QByteArray("ab\r\n") << u(u"ab\n");
}

void RtfReaderTest::text()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QCOMPARE(plainText(*read(rtf)), expected);
}

// The position picks the character whose format is checked, often the second one, so that a row
// can show what a reset or a closed group leaves behind.
void RtfReaderTest::format_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("color"); // empty: none set

    const QByteArray fonts("{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}");
    const QByteArray colors("{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}");
    // No font table, so the size also comes from the base: 9 points and not 12.
    QTest::newRow("base format where nothing is said")
        << QByteArray("{\\rtf1 x}") << 0 << "BaseFamily" << 9.0 << false << false << false << "";
    // \fs counts half points: 30 gives 15.
    QTest::newRow("font, size, styles")
        << "{\\rtf1" + fonts + "\\f1\\fs30\\b\\i\\ul x}" << 0 << "Courier New" << 15.0 << true << true << true << "";
    // With a font table, a size not given is RTF's 12 points.
    QTest::newRow("off forms") << "{\\rtf1" + fonts + "\\f0\\b\\i\\ul a\\b0\\i0\\ulnone b}" << 1 << "Arial" << 12.0
                               << false << false << false << "";
    QTest::newRow("ul0 and uldb") << QByteArray("{\\rtf1\\uldb a\\ul0 b}") << 0 << "BaseFamily" << 9.0 << false
                                  << false << true << "";
    // Without \deff there is no default font to return to, so the family is the base's, but the
    // size is 12 because a font table is present.
    QTest::newRow("plain resets") << "{\\rtf1" + fonts + "\\f1\\fs40\\b\\i\\ul a\\plain b}" << 1 << "BaseFamily"
                                  << 12.0 << false << false << false << "";
    // The b stands after the inner group has closed, so it is back in Arial and not bold.
    QTest::newRow("group restores") << "{\\rtf1" + fonts + "\\f0{\\f1\\b a}b}" << 1 << "Arial" << 12.0 << false
                                    << false << false << "";
    QTest::newRow("odd half points") << QByteArray("{\\rtf1\\fs23 x}") << 0 << "BaseFamily" << 11.5 << false
                                     << false << false << "";
    // The table opens with a bare semicolon, which is entry 0, the automatic colour. \cf2 is
    // therefore the second colour spelled out, blue.
    QTest::newRow("colour") << "{\\rtf1" + colors + "\\cf2 a\\cf0 b}" << 0 << "BaseFamily" << 9.0 << false
                            << false << false << "#0000ff";
    QTest::newRow("colour 0 is automatic") << "{\\rtf1" + colors + "\\cf2 a\\cf0 b}" << 1 << "BaseFamily" << 9.0
                                           << false << false << false << "";
    QTest::newRow("colour past the table") << "{\\rtf1" + colors + "\\cf9 a}" << 0 << "BaseFamily" << 9.0 << false
                                           << false << false << "";
    QTest::newRow("unknown font number") << QByteArray("{\\rtf1\\f7 x}") << 0 << "BaseFamily" << 9.0 << false
                                         << false << false << "";
    // Only the text directly in the font's group is its name; the nested \panose and \falt groups
    // must not be joined to it.
    QTest::newRow("font name with panose and falt")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\froman{\\*\\panose 02020603}Liberation Serif{\\*\\falt Times};}}\\f0 x}")
        << 0 << "Liberation Serif" << 12.0 << false << false << false << "";
    // The default is font 1, the second entry, so a reader that simply took the first would give
    // Arial and fail these rows.
    const QByteArray deff("\\deff1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}");
    QTest::newRow("default font where none is named")
        << "{\\rtf1" + deff + " x}" << 0 << "Times New Roman" << 12.0 << false << false << false << "";
    QTest::newRow("plain goes back to the default font")
        << "{\\rtf1" + deff + "\\f0\\fs20 a\\plain b}" << 1 << "Times New Roman" << 12.0 << false << false
        << false << "";
    QTest::newRow("unknown font number shows the default font")
        << "{\\rtf1" + deff + "\\f9 x}" << 0 << "Times New Roman" << 12.0 << false << false << false << "";
    // The two fallbacks are independent: a default number missing from the table gives the base
    // family, while the table itself still brings in 12 points.
    QTest::newRow("default font with no table entry")
        << QByteArray("{\\rtf1\\deff3{\\fonttbl{\\f0 Arial;}} x}") << 0 << "BaseFamily" << 12.0 << false
        << false << false << "";
    // The name's escapes go through the font's own code page, where 82 6c and 82 72 are the
    // full-width letters M and S.
    QTest::newRow("font name in its code page")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 Mincho;}}\\f0 x}") << 0
        << QString::fromUtf16(u"ＭＳ Mincho") << 12.0 << false << false << false << "";
}

void RtfReaderTest::format()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, position);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QString, color);

    const auto document = read(rtf);
    const QTextCharFormat f = formatAt(*document, position);
    // Reads the stored list directly. If no family is set, value(0) gives an empty string and the
    // comparison fails with a clear message.
    QCOMPARE(f.property(QTextFormat::FontFamilies).toStringList().value(0), family);
    QCOMPARE(f.fontPointSize(), points);
    QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    // An unset foreground and an explicit black would look much alike as brushes. Asking for the
    // property keeps "none set" apart, shown as the empty string.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString(), color);
    QVERIFY(!f.hasProperty(QTextFormat::BackgroundBrush));
}

void RtfReaderTest::alignment()
{
    const auto document = read("{\\rtf1\\qc a\\par\\pard b\\par\\qr c\\par\\qj d\\par\\ql e\\par}");
    // a is centred. \pard takes that back, so b is left; c, d and e follow their own words without
    // a \pard between. The closing \par adds no sixth paragraph.
    QCOMPARE(alignments(*document), (QList<int>{2, 0, 1, 3, 0}));
}

void RtfReaderTest::insertsAtCursorReplacingSelection()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("x--y"));
    // Selects the two dashes, positions 1 to 3, which the insert must replace.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    rtf::insertRtf(cursor, "{\\rtf1 a\\par b}", baseFormat());
    QCOMPARE(plainText(document), QStringLiteral("xa\nby"));
    // x, a, the paragraph break and b take positions 0 to 3, so the cursor ends at 4, behind the
    // pasted text and before y.
    QCOMPARE(cursor.position(), 4);
}

void RtfReaderTest::pastedParagraphFormats_data()
{
    QTest::addColumn<int>("position"); // in the centred paragraph "xy"
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("expected"); // alignments

    // The final \par makes no break in the middle of a paragraph, and its left alignment is
    // ignored too.
    QTest::newRow("text within a paragraph keeps its format")
        << 1 << QByteArray("{\\rtf1\\pard abc\\par}") << "xabcy" << QList<int>{2};
    // The break after e splits the paragraph: the first half takes the pasted right alignment, and
    // "t" joins the y and stays centred.
    QTest::newRow("a pasted paragraph mark carries its format")
        << 1 << QByteArray("{\\rtf1\\pard\\qr e\\par\\pard t\\par}") << "xe\nty" << QList<int>{1, 2};
    // Nothing follows the paste, so the last mark ends the paragraph and its format wins, even
    // over the x and y already there.
    QTest::newRow("at the end the last mark gives the format")
        << 2 << QByteArray("{\\rtf1\\pard\\qr e\\par}") << "xye" << QList<int>{1};
}

void RtfReaderTest::pastedParagraphFormats()
{
    QFETCH(int, position);
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QList<int>, expected);

    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // The format is set on the empty paragraph first, so the text typed next is already centred
    // when the paste happens.
    cursor.setBlockFormat(centred);
    cursor.insertText(QStringLiteral("xy"));
    cursor.setPosition(position);
    rtf::insertRtf(cursor, rtf, baseFormat());
    QCOMPARE(plainText(document), text);
    QCOMPARE(alignments(document), expected);
}

void RtfReaderTest::loadFileReplacesContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}}\\f0\\fs28 \\'e1\\'e2\\par \\b x\\par}");
    file.close();

    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setText(QStringLiteral("old text"));
    // Starts with text in it to show that a successful load clears the message.
    QString error = QStringLiteral("stale");
    QVERIFY(box.LoadFile(path, &error));
    QVERIFY(error.isEmpty());
    QCOMPARE(box.Text(), QString(QChar(0xe1)) + QChar(0xe2) + QStringLiteral("\nx"));
    // A loaded file cannot be undone back to the old text, but undo must be switched on again for
    // later edits.
    QVERIFY(!box.document()->isUndoAvailable());
    QVERIFY(box.document()->isUndoRedoEnabled());
}

// A document as the RichEdit control writes it: every run restates its
// format after \\plain, the colour table starts with a real colour, and the
// glyph font carries no charset.
void RtfReaderTest::loadsRichEditGlyphDocument()
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    QString error;
    QVERIFY2(box.LoadFile(sourceDir() + QStringLiteral("/tests/data/rtf/richedit-glyph.tlo"), &error),
             qPrintable(error));
    // One character per byte, so the positions used below index this string: 4 is \xd4, 7 is \x80,
    // and 10 is \xee, the first character of the second paragraph.
    const QString bytes = QString::fromLatin1("\xe1\xe2\xa0\xc5\xd4\xd5 \x80\x81\n\xee\t\xa1\n");
    QCOMPARE(box.Text(), bytes);

    const QTextDocument &doc = *box.document();
    const QTextCharFormat plain = formatAt(doc, 0);
    QCOMPARE(plain.property(QTextFormat::FontFamilies).toStringList().value(0), QStringLiteral("Ombrita"));
    QCOMPARE(plain.fontPointSize(), 14.0);
    QVERIFY(formatAt(doc, 4).fontWeight() >= QFont::Bold);
    QVERIFY(formatAt(doc, 6).fontWeight() < QFont::Bold);
    const QTextCharFormat marked = formatAt(doc, 7);
    QVERIFY(marked.fontItalic() && marked.fontUnderline());
    QCOMPARE(marked.foreground().color(), QColor(Qt::red));
    QCOMPARE(formatAt(doc, 10).fontPointSize(), 18.0);
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Two line breaks make three blocks, the last of them empty.
    QCOMPARE(doc.blockCount(), 3);
}

// The reason is only a part of the message, so its wording may change around it.
void RtfReaderTest::loadFileFailureLeavesBoxAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.TLO" << "does not exist";
    QTest::newRow("directory") << "folder.TLO" << "folder";
#ifdef Q_OS_LINUX
    // Opens, then fails on the first read: the box must not have been emptied.
    QTest::newRow("read error") << "/proc/self/mem" << "Cannot read";
#endif
}

void RtfReaderTest::loadFileFailureLeavesBoxAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.TLO")));

    RichTextBox box;
    // The content has alignment, bold and two paragraphs, so a load that fails after clearing or
    // resetting any of that shows up in the RTF comparison.
    box.setSelRTF(QStringLiteral("{\\rtf1\\qc\\b kept\\par still}"));
    const QString textBefore = box.Text();
    // The comma puts selectAll before SelRTF, which covers only the selection.
    const QString rtfBefore = (box.selectAll(), box.SelRTF());

    QString error;
    QVERIFY(!box.LoadFile(QDir(dir.path()).filePath(name), &error)); // an absolute name stays as it is
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY(error.contains(name));
    QCOMPARE(box.Text(), textBefore);
    box.selectAll();
    QCOMPARE(box.SelRTF(), rtfBefore);
}

// A field that names a file shows its stored result, never the file.
void RtfReaderTest::neverOpensLinkedFiles()
{
    QTemporaryDir dir;
    const QString linked = dir.filePath(QStringLiteral("secret.txt"));
    // The linked file really exists with known content, so that any reading of it would be visible
    // in the text.
    writeFileBytes(linked, "SECRET");
    // Each slash becomes two backslashes, which is how RTF writes one.
    const QByteArray path = linked.toLatin1().replace('/', "\\\\");
    const QByteArray rtf = "{\\rtf1{\\field{\\*\\fldinst INCLUDETEXT \"" + path + "\"}{\\fldrslt shown}}"
                           "{\\field{\\fldinst{INCLUDEPICTURE \"" + path + "\" \\\\d}}{\\fldrslt }}"
                           "{\\object\\objlink{\\*\\objclass Package}{\\*\\objdata 0102}{\\result pic}}}";
    const QString text = plainText(*read(rtf));
    QVERIFY2(!text.contains(QLatin1String("SECRET")), qPrintable(text));
    // Only the first field's result is text. The second field's is empty, and the object's "pic"
    // is left out as well.
    QCOMPARE(text, QStringLiteral("shown"));
}

void RtfReaderTest::setSelRtfTakesPlainText()
{
    RichTextBox box;
    box.setText(QStringLiteral("[]"));
    box.setSelStart(1);
    // Input without the RTF opening is taken as it stands: \r\n becomes one break, the Cyrillic
    // survives, and the backslash and brace are ordinary characters.
    box.setSelRTF(QString::fromUtf16(u"plain\r\nпр\\{"));
    QCOMPARE(box.Text(), QString::fromUtf16(u"[plain\nпр\\{]"));
    box.setSelStart(0);
    box.setSelRTF(QString::fromUtf16(u"{\\rtf1 \u0dea!}"));
    QCOMPARE(box.Text().left(2), QString::fromUtf16(u"\u0dea!"));
}

// RichTextBox is a widget, so these tests need the application object that this macro creates
// before any of them runs.
QTEST_MAIN(RtfReaderTest)
#include "test_rtf_reader.moc"
