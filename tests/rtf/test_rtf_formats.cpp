// Formats other word processors write: each small document is read, saved
// and read again, and both reads must hold the same characters with the same
// formats; the first read must hold the format the file gives.
#include "RichTextBox.h"
#include "TestSupport.h"
#include "Rtf.h"
#include "RtfFormats.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

namespace {

// Base format for the direct reads in this test, the same family and size the tests give their
// boxes. Text keeps it only where the file brings no font of its own: the document without a font
// table in programFilesReadAsBefore comes back at 15.75, while text under kHeader comes back as
// Times New Roman 12.
QTextCharFormat glyphBase()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Ombrita")});
    format.setFontPointSize(15.75);
    return format;
}

// Each call fills a fresh document that the caller owns, so two reads share no resources or
// formats and can be compared. The cursor points at the heap document, which stays where it is
// when the pointer is returned.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCursor cursor(document.get());
    rtf::insertRtf(cursor, rtf, glyphBase());
    return document;
}

// An absent brush gives an empty name. describeChar looks at hasProperty first, so a background
// that is set but holds no brush still shows as a bare "bg" and differs from a format without the
// property.
QString colorName(const QBrush &brush) { return brush.style() == Qt::NoBrush ? QString() : brush.color().name(); }

// The formats of one character that differ from a plain one, as text.
QString describeChar(const QTextDocument &document, const QTextCharFormat &f)
{
    QStringList parts;
    // Family and size lead even for plain text, so a plain character under kHeader reads "Times
    // New Roman 12". The parts after them have a fixed order, and expected strings must follow it
    // whatever order the RTF names the formats in.
    parts << f.fontFamilies().toStringList().value(0) << QString::number(f.fontPointSize());
    if (f.fontWeight() >= QFont::Bold)
        parts << QStringLiteral("bold");
    if (f.fontItalic())
        parts << QStringLiteral("italic");
    if (f.underlineStyle() != QTextCharFormat::NoUnderline)
        parts << QStringLiteral("underline%1").arg(int(f.underlineStyle()));
    if (f.hasProperty(rtf::UnderlineKindProperty))
        parts << QStringLiteral("kind%1").arg(f.intProperty(rtf::UnderlineKindProperty));
    // DoubleStrike only refines a strike-out that is on; set alone it would not be reported here.
    if (f.fontStrikeOut())
        parts << (f.boolProperty(rtf::DoubleStrike) ? QStringLiteral("strike2") : QStringLiteral("strike"));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("super");
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        parts << QStringLiteral("fg") + colorName(f.foreground());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts << QStringLiteral("bg") + colorName(f.background());
    // A hidden run is one object character whose format carries the words, so the text has to be
    // compared through the format and not through the characters.
    if (f.objectType() == rtf::kHiddenTextObject)
        parts << QStringLiteral("hidden[%1]").arg(f.stringProperty(rtf::HiddenText));
    if (f.isImageFormat()) {
        // Two sizes are reported: the pixels of the decoded data, and the size the format asks
        // for, which is 0x0 when the file gives none. The resource may be the encoded bytes or an
        // image already decoded, and both have to give the same description. Data that yields no
        // image counts as 0x0.
        const QTextImageFormat image = f.toImageFormat();
        const QVariant data = document.resource(QTextDocument::ImageResource, QUrl(image.name()));
        const QImage picture = data.userType() == QMetaType::QByteArray ? QImage::fromData(data.toByteArray())
                                                                         : data.value<QImage>();
        parts << QStringLiteral("picture %1x%2 shown %3x%4")
                     .arg(picture.width())
                     .arg(picture.height())
                     .arg(image.width())
                     .arg(image.height());
    }
    return parts.join(QLatin1Char(' '));
}

QString describeParagraph(const QTextBlockFormat &b)
{
    QStringList parts;
    // The number is Qt's flag value: 17 is left (1) plus absolute (16), 4 is centred. The mask
    // drops any vertical flags.
    parts << QStringLiteral("align%1").arg(int(b.alignment() & Qt::AlignHorizontal_Mask));
    const struct { const char *name; double value; } margins[] = {
        {"li", b.leftMargin()}, {"ri", b.rightMargin()}, {"fi", b.textIndent()},
        {"sb", b.topMargin()},  {"sa", b.bottomMargin()},
    };
    // Zero margins are left out, so a paragraph after a plain \pard is just "align17" and a margin
    // that wrongly survives shows up as an extra part.
    for (const auto &m : margins) {
        if (m.value != 0)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(m.name)).arg(m.value);
    }
    // The type is Qt's: 1 is a percentage, 2 a fixed height, 3 a minimum. The value is a
    // percentage for type 1 and pixels for the other two.
    if (b.lineHeightType() != QTextBlockFormat::SingleHeight)
        parts << QStringLiteral("line%1=%2").arg(b.lineHeightType()).arg(b.lineHeight());
    // Types are Qt's too: 0 left, 1 right, 2 centre. Tabs are listed in the order the format holds
    // them, so the order is part of what is compared.
    for (const QTextOption::Tab &tab : b.tabPositions())
        parts << QStringLiteral("tab%1@%2").arg(int(tab.type)).arg(tab.position);
    if (b.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        parts << QStringLiteral("pagebreak");
    return parts.join(QLatin1Char(' '));
}

// Every character with its formats, every paragraph with its own.
QStringList describe(const QTextDocument &document)
{
    // Each block gets a line even when it is empty, so an added or lost paragraph shows.
    // Characters are listed singly because two documents may cut the same text into different
    // fragments; a list of fragments would then differ where the formats do not.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        lines << QStringLiteral("paragraph ") + describeParagraph(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString formats = describeChar(document, it.fragment().charFormat());
            for (const QChar ch : it.fragment().text())
                lines << QStringLiteral("U+%1 %2").arg(ch.unicode(), 4, 16, QLatin1Char('0')).arg(formats);
        }
    }
    return lines;
}

// A cursor reports the format of the character before it, hence the step past the one asked for.
// `position` must not be a paragraph break: the cursor would then stand at the start of the next
// paragraph and report that one's format. The cast only satisfies the cursor's constructor;
// nothing is changed.
QTextCharFormat formatOfChar(const QTextDocument &document, int position)
{
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Encodes the image as the hex digits that \pict data is written in, two per byte. An image that
// cannot be encoded gives an empty string, so the tests need Qt's writer for the format.
QByteArray hexOf(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toHex();
}

QImage testPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 40));
    return image;
}

// The empty entry before the first ';' of the colour table is colour 0, the automatic one, so the
// tests' numbers mean 1 red, 2 yellow, 3 blue. \deff0 makes Times New Roman the default, and the
// glyph font has to be asked for with \f1.
const QByteArray kHeader("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset2 Ombrita;}}"
                         "{\\colortbl;\\red255\\green0\\blue0;\\red255\\green255\\blue0;\\red0\\green0\\blue255;}");

// Adds the brace that closes the header's group, so the body must balance its own braces.
QByteArray doc(const QByteArray &body) { return kHeader + body + "}"; }

// The width the text of the first line takes.
qreal firstLineWidth(QTextDocument &document)
{
    // Wide enough that the short test lines do not wrap. The size() call below makes the layout
    // finish before its first line is read; naturalTextWidth is then the width of the text itself,
    // not the 10000 offered.
    document.setTextWidth(10000);
    document.documentLayout(); // lays the document out
    (void)document.size();
    return document.begin().layout()->lineAt(0).naturalTextWidth();
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row.
class RtfFormatsTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void paragraphs_data();
    void paragraphs();
    void wordDocumentKeepsItsDefaultFont();
    void programFilesReadAsBefore();
    void hiddenTextTakesNoRoom();
    void typingAfterHiddenTextIsShown();
    void picturesAreShownAndSaved();
    void shownJpegIsSavedAsJpeg();
    void readerWithoutUnicodeSeesCp1252();
};

// Positions count characters from 0 after reading, without the RTF's control words: in
// "a{\highlight2 b}c" the b is at 1.
void RtfFormatsTest::roundTrip_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("position");   // of the character or paragraph looked at
    QTest::addColumn<QString>("expected"); // its formats after the first read

    const QString plain = QStringLiteral("Times New Roman 12");
    const auto row = [&](const char *name, const QByteArray &body, int position, const QString &formats) {
        QTest::newRow(name) << doc(body) << position << formats;
    };
    // \highlight, \chcbpat and \cb all end in the same background property; the number picks the
    // colour from kHeader's table.
    row("highlight", "a{\\highlight2 b}c", 1, plain + " bg#ffff00");
    row("character shading", "{\\chcbpat1 b}", 0, plain + " bg#ff0000");
    row("cb", "{\\cb3 b}", 0, plain + " bg#0000ff");
    // \highlight0 has to remove the background altogether. A property left behind with no brush
    // would add "bg" to the description and fail the row.
    row("highlight 0 is none", "{\\highlight2 a\\highlight0 b}", 1, plain);
    row("strike", "{\\strike b}", 0, plain + " strike");
    row("double strike", "{\\striked1 b}", 0, plain + " strike2");
    row("strike off", "{\\strike a\\strike0 b}", 1, plain);
    row("superscript", "a{\\super 2}", 1, plain + " super");
    row("subscript", "a{\\sub 2}", 1, plain + " sub");
    row("nosupersub", "{\\super a\\nosupersub b}", 1, plain);
    // Raised and lowered text comes back as plain superscript and subscript; the description has
    // no place for the amount.
    row("up", "a{\\up6 2}", 1, plain + " super");
    row("dn", "a{\\dn4 2}", 1, plain + " sub");
    row("double underline", "{\\uldb u}", 0, plain + " underline1 kind2");
    // Dotted, wave and dash have Qt styles of their own, 3, 6 and 2, and so need no kind.
    row("dotted underline", "{\\uld u}", 0, plain + " underline3");
    row("word underline", "{\\ulw u v}", 0, plain + " underline1 kind8");
    row("wave underline", "{\\ulwave u}", 0, plain + " underline6");
    row("dash underline", "{\\uldash u}", 0, plain + " underline2");
    row("underline kind ends with ulnone", "{\\ulwave u\\ulnone v}", 1, plain);
    // \fs counts half points, so \fs32 is 16 points. The expected parts stand in describeChar's
    // order, not in the order of the control words.
    row("glyph text with formats", "\\f1\\fs32{\\highlight1\\strike\\super\\uldb \\'e1\\'e2}", 0,
        "Ombrita 16 underline1 kind2 strike super bg#ff0000");
    // The six hidden letters take one position, so position 1 is the object character and b
    // follows at 2.
    row("hidden text", "a{\\v secret}b", 1, plain + " hidden[secret]");
    // In the glyph font a byte becomes the character with the same number: \'80 is U+0080, not the
    // euro sign that windows-1252 has there. No \fs is given, so the size is RTF's default of 12.
    row("hidden glyph text", "\\f1 a{\\v \\'e1\\'80}b", 1, "Ombrita 12 hidden[\u00e1\u0080]");
}

void RtfFormatsTest::roundTrip()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, position);
    QFETCH(QString, expected);

    const auto first = read(rtf);
    // Only this check ties the result to the file's meaning. The ones below compare the reader and
    // writer with each other, and would also pass for a format both of them lose.
    QCOMPARE(describeChar(*first, formatOfChar(*first, position)), expected);
    const QByteArray saved = rtf::writeRtf(*first);
    const auto second = read(saved);
    QCOMPARE(describe(*second), describe(*first));
    // Saving what was saved must give the same bytes, so repeated opening and saving cannot make a
    // document drift.
    QCOMPARE(rtf::writeRtf(*second), saved);
}

void RtfFormatsTest::paragraphs_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<int>("paragraph");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const QByteArray &body, int paragraph, const char *expected) {
        QTest::newRow(name) << doc(body) << paragraph << QString::fromLatin1(expected);
    };
    // Twips become the document's pixels, 15 to the pixel.
    row("indents", "\\pard\\li720\\ri360\\fi-180 a\\par", 0, "align17 li=48 ri=24 fi=-12");
    row("spacing", "\\pard\\sb120\\sa240 a\\par", 0, "align17 sb=8 sa=16");
    // With \slmult1 the value counts 240ths of a single line: 360 / 240 is 150 percent.
    row("line spacing in lines", "\\pard\\sl360\\slmult1 a\\par", 0, "align17 line1=150");
    // With \slmult0 the value is in twips, 300 / 15 = 20 pixels. A positive value is a minimum
    // height; the minus sign in the next row makes it exact.
    row("line spacing at least", "\\pard\\sl300\\slmult0 a\\par", 0, "align17 line3=20");
    row("line spacing exactly", "\\pard\\sl-300\\slmult0 a\\par", 0, "align17 line2=20");
    // \tqr and \tqc set the kind of the next \tx only, so the first tab is a left one. The file
    // names 720, 2880 and 1440 twips; they come back sorted by position as 48, 96 and 192 pixels.
    row("tab stops", "\\pard\\tx720\\tqr\\tx2880\\tqc\\tx1440 a\\tab b\\par", 0,
        "align17 tab0@48 tab2@96 tab1@192");
    row("tab stops end with pard", "\\pard\\tx720 a\\par\\pard b\\par", 1, "align17");
    // \page in the middle of a paragraph splits it, and the second part carries the break.
    row("page break", "a\\page b\\par", 1, "align17 pagebreak");
    // Straight after \par the break goes to the paragraph just begun. An empty paragraph in
    // between would push b to number 2 and leave number 1 without the break.
    row("page break after a paragraph mark", "a\\par\\page b\\par", 1, "align17 pagebreak");
    row("page break before", "a\\par\\pard\\pagebb b\\par", 1, "align17 pagebreak");
    row("centred with indents", "\\pard\\qc\\li1440 a\\par\\pard\\qr b\\par", 0, "align4 li=96");
    row("pard resets", "\\pard\\qc\\li1440\\sb60 a\\par\\pard b\\par", 1, "align17");
}

void RtfFormatsTest::paragraphs()
{
    QFETCH(QByteArray, rtf);
    QFETCH(int, paragraph);
    QFETCH(QString, expected);

    const auto first = read(rtf);
    // One paragraph is held against the file's meaning; the comparisons below cover the whole
    // document, characters included.
    QCOMPARE(describeParagraph(first->findBlockByNumber(paragraph).blockFormat()), expected);
    const QByteArray saved = rtf::writeRtf(*first);
    const auto second = read(saved);
    QCOMPARE(describe(*second), describe(*first));
    QCOMPARE(rtf::writeRtf(*second), saved);
}

void RtfFormatsTest::wordDocumentKeepsItsDefaultFont()
{
    // As Word writes: \deff names the default font, runs restate \plain
    // without naming a font, and many give no size.
    const QByteArray word =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}{\\stylesheet{\\ql \\f0\\fs24 Normal;}}"
        "\\pard\\plain Latin text \\'e9\\par \\pard\\plain {\\b bold} and {\\fs28 larger}\\par "
        "{\\f1 Arial }\\plain back\\par}";
    // The box's font differs from the file's default in both family and size, so any run that
    // wrongly falls back on it is noticed.
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("word.rtf"));
    writeFileBytes(path, word);
    QString error;
    QVERIFY2(box.LoadFile(path, &error), qPrintable(error));
    QCOMPARE(box.Text(), QString::fromUtf16(u"Latin text \u00e9\nbold and larger\nArial back"));
    const auto familyAt = [&](int i) {
        return formatOfChar(*box.document(), i).fontFamilies().toStringList().value(0);
    };
    const QString text = box.Text();
    const int arial = int(text.indexOf(QLatin1String("Arial")));
    for (int i = 0; i < text.size(); ++i) {
        // A paragraph break has no character format of its own to check, and formatOfChar must not
        // be asked for one.
        if (text[i] == QLatin1Char('\n'))
            continue;
        // The Arial run is six characters long because the space inside its group belongs to it;
        // \plain then returns to the default font.
        const QString expected = i >= arial && i < arial + 6 ? QStringLiteral("Arial") : QStringLiteral("Times New Roman");
        QVERIFY2(familyAt(i) == expected, qPrintable(QStringLiteral("%1 at %2").arg(familyAt(i)).arg(i)));
    }
    // No size is given here, so RTF's default of 24 half points applies, not the box's 15.75.
    // \fs28 below makes 14 points.
    QCOMPARE(formatOfChar(*box.document(), 0).fontPointSize(), 12.0);
    QCOMPARE(formatOfChar(*box.document(), int(text.indexOf(QLatin1String("larger")))).fontPointSize(), 14.0);

    // Saved and opened again, it is still in Times New Roman.
    const QString saved = dir.filePath(QStringLiteral("saved.TLO"));
    QVERIFY(box.SaveFile(saved, &error));
    RichTextBox again;
    // Only the family is set here, not the size: the formats compared below should come from the
    // saved file, not from the box.
    again.setFontName(QStringLiteral("Ombrita"));
    QVERIFY(again.LoadFile(saved, &error));
    QCOMPARE(describe(*again.document()), describe(*box.document()));
}

// The program's own files name font and size on every run: what a window
// typed reads back in the glyph font at the size saved (in half points),
// not at RTF's defaults.
void RtfFormatsTest::programFilesReadAsBefore()
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    // Each byte becomes the character with the same number, the range the glyph font uses. U+00A0
    // and U+0080 are the ones easily lost to space handling or to a windows-1252 conversion.
    box.setText(QString::fromLatin1("\xe1\xe2 \xa0\x80"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    QString error;
    QVERIFY(box.SaveFile(path, &error));
    RichTextBox opened;
    QVERIFY(opened.LoadFile(path, &error));
    QCOMPARE(opened.Text(), box.Text());
    for (int i = 0; i < opened.Text().size(); ++i) {
        const QTextCharFormat f = formatOfChar(*opened.document(), i);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Ombrita"));
        // RTF holds whole half points: 15.75 points are 31.5 of them, saved as 32 and read back as
        // 16.
        QCOMPARE(f.fontPointSize(), 16.0);
    }
    // A file with no font table keeps the base font too.
    const auto bare = read("{\\rtf1 \\'e1\\'80}");
    QCOMPARE(bare->toRawText(), QString::fromLatin1("\xe1\x80"));
    QCOMPARE(formatOfChar(*bare, 1).fontFamilies().toStringList().value(0), QStringLiteral("Ombrita"));
    // With no \fs in the file the base size is never turned into half points, so it stays exactly
    // 15.75.
    QCOMPARE(formatOfChar(*bare, 1).fontPointSize(), 15.75);
}

void RtfFormatsTest::hiddenTextTakesNoRoom()
{
    // The same two visible letters with nothing, a short run and a long run between them, so that
    // a difference in width can only come from the hidden text.
    const auto shown = read(doc("ab"));
    const auto hidden = read(doc("a{\\v hidden words}b"));
    const auto longer = read(doc("a{\\v many more hidden words than that}b"));
    QCOMPARE(hidden->toRawText(), QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("b"));
    // However long, hidden text takes no room: at most the kerning of "ab" is lost.
    QCOMPARE(firstLineWidth(*longer), firstLineWidth(*hidden));
    // Half a pixel is the allowance for the kerning between a and b that the object character
    // interrupts.
    QVERIFY(firstLineWidth(*hidden) <= firstLineWidth(*shown) + 0.5);
    const QByteArray saved = rtf::writeRtf(*hidden);
    QVERIFY2(saved.contains("{\\v hidden words}"), saved.constData());
}

// What the user types right after hidden text or a picture is ordinary text.
void RtfFormatsTest::typingAfterHiddenTextIsShown()
{
    const QByteArray png = hexOf(testPicture(4, 4), "PNG");
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setSelRTF(QString::fromLatin1(doc("a{\\v hidden}{\\pict\\pngblip " + png + "}")));
    // This cursor is separate from the box's own, so moving it has no effect on typing until
    // setTextCursor hands it over. It ends right after the picture, where new text would normally
    // take over the picture's format.
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    box.setTextCursor(end);
    // Typed as key events and not inserted through a cursor, so the box's own key handling is what
    // gets tested.
    QTest::keyClicks(&box, QStringLiteral("xy"));
    QCOMPARE(box.Text(), QStringLiteral("a") + QChar::ObjectReplacementCharacter + QChar::ObjectReplacementCharacter
                             + QStringLiteral("xy"));
    // Position 3 is the x: a is at 0, the hidden text at 1 and the picture at 2.
    const QTextCharFormat typed = formatOfChar(*box.document(), 3);
    QCOMPARE(typed.objectType(), int(QTextFormat::NoObject));
    const QByteArray saved = rtf::writeRtf(*box.document());
    QVERIFY2(saved.contains("{\\v hidden}") && saved.contains("xy"), saved.constData());
    const auto again = read(saved);
    QCOMPARE(again->toRawText(), box.Text());
}

void RtfFormatsTest::picturesAreShownAndSaved()
{
    // Without a JPEG writer hexOf would return nothing and the JPEG case would fail for a reason
    // unrelated to the reader.
    QVERIFY(QImageWriter::supportedImageFormats().contains("jpeg"));
    const QByteArray png = hexOf(testPicture(8, 4), "PNG");
    const QByteArray jpeg = hexOf(testPicture(6, 6), "JPEG");
    struct Case
    {
        const char *name;
        QByteArray body;
        QString expected; // the formats of the character at 1; empty: no picture there
    };
    const Case cases[] = {
        {"png at its goal size", "a{\\pict\\pngblip\\picw8\\pich4\\picwgoal1200\\pichgoal600 " + png + "}b",
         "Times New Roman 12 picture 8x4 shown 80x40"},
        {"jpeg scaled", "a{\\pict\\jpegblip\\picwgoal900\\pichgoal900\\picscalex50\\picscaley200\r\n" + jpeg + "}b",
         "Times New Roman 12 picture 6x6 shown 30x120"},
        {"png as binary", "a{\\pict\\pngblip\\bin" + QByteArray::number(png.size() / 2) + " "
                              + QByteArray::fromHex(png) + "}b",
         "Times New Roman 12 picture 8x4 shown 0x0"},
        {"a shape's picture, not its metafile",
         "a{\\*\\shppict{\\pict\\pngblip\\picwgoal120\\pichgoal60 " + png + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}b",
         "Times New Roman 12 picture 8x4 shown 8x4"},
        {"an object's result picture",
         "a{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 0102}{\\result{\\pict\\pngblip " + png + "}}}b",
         "Times New Roman 12 picture 8x4 shown 0x0"},
        {"a metafile alone is dropped", "a{\\pict\\wmetafile8\\picwgoal120\\pichgoal60 0102}b", QString()},
        {"damaged data is dropped", "a{\\pict\\pngblip 89504e47}b", QString()},
    };
    for (const Case &c : cases) {
        const auto first = read(doc(c.body));
        const QString text = first->toRawText();
        // Dropped pictures must leave no trace: neither an object character nor their hex digits
        // as text.
        if (c.expected.isEmpty()) {
            QVERIFY2(text == QLatin1String("ab"), c.name);
            continue;
        }
        QVERIFY2(text == QStringLiteral("a") + QChar::ObjectReplacementCharacter + QStringLiteral("b"), c.name);
        QCOMPARE(describeChar(*first, formatOfChar(*first, 1)), c.expected);
        const QByteArray saved = rtf::writeRtf(*first);
        QVERIFY2(saved.contains("\\pict"), c.name);
        const auto second = read(saved);
        // A picture shown at its own size is saved with that size.
        QString again = describeChar(*second, formatOfChar(*second, 1));
        QString expected = c.expected;
        // Read without a size, the picture is saved with its own pixel size, so the second read
        // reports that in place of 0x0. This is the one expected difference between the two reads.
        if (expected.endsWith(QLatin1String("shown 0x0")))
            expected.replace(QLatin1String("shown 0x0"), QStringLiteral("shown %1").arg(
                                                              expected.contains(QLatin1String("8x4")) ? "8x4" : "6x6"));
        QVERIFY2(again == expected, qPrintable(QLatin1String(c.name) + QLatin1String(": ") + again));
        QCOMPARE(rtf::writeRtf(*second), saved);
    }
}

// Drawing a picture decodes it; the file still gets the bytes it came with.
void RtfFormatsTest::shownJpegIsSavedAsJpeg()
{
    const QByteArray jpeg = hexOf(testPicture(16, 16), "JPEG");
    RichTextBox box;
    box.resize(300, 200);
    // 240 twips are 16 pixels, the picture's own size, so it is painted unscaled.
    box.setSelRTF(QString::fromLatin1(doc("{\\pict\\jpegblip\\picwgoal240\\pichgoal240 " + jpeg + "}")));
    (void)box.grab(); // paints the picture
    const QByteArray saved = rtf::writeRtf(*box.document());
    QVERIFY2(saved.contains("\\jpegblip"), saved.left(400).constData());
    // JPEG loses detail each time it is encoded, so the data must be the original. The 64 digits
    // compared are its first 32 bytes.
    QVERIFY(saved.contains(jpeg.left(64)));
}

// Characters outside the glyph font carry their windows-1252 byte as the
// fallback, which is what a reader that ignores \uN shows.
void RtfFormatsTest::readerWithoutUnicodeSeesCp1252()
{
    // Windows-1252 has each of these characters in the range 80 to 9f hex, where Latin-1 has only
    // control characters; a fallback written as Latin-1 would not give them back.
    const QString text = QString::fromUtf16(u"\u201cquoted\u201d \u2014 \u20ac");
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat arial;
    arial.setFontFamilies({QStringLiteral("Arial")});
    cursor.insertText(text, arial);
    // What such a reader sees: each \uN dropped, the byte after it kept.
    QString withoutUnicode = QString::fromLatin1(rtf::writeRtf(document));
    withoutUnicode.remove(QRegularExpression(QStringLiteral("\\\\u-?[0-9]+")));
    const auto reread = read(withoutUnicode.toLatin1());
    QCOMPARE(reread->toRawText(), text);
}

QTEST_MAIN(RtfFormatsTest)
#include "test_rtf_formats.moc"
