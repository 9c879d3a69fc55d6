// Documents saved by the program open in LibreOffice with the same text and
// formatting. LibreOffice converts the saved file to flat ODF text (.fodt),
// whose styles and spans are read back here character by character.
#include "HeadlessRun.h"
#include "RichTextBox.h"
#include "Rtf.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QXmlStreamReader>
#include <QtTest>

#include <cmath>

namespace {

// The tests give this family to the boxes as base font and to single runs; glyphCodeOf undoes
// LibreOffice's private-use codes for it alone.
const QString glyphFamily = QStringLiteral("Ombrita");

// How a character looks, as far as the program can format it.
struct Look
{
    QString family;
    // The same size lookOf falls back to when LibreOffice states none.
    double points = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;

    // The tolerance is exactly a quarter point: 15.75 pt is 31.5 half points, so a file may hold
    // 31 or 32 of them, and both 15.5 and 16 still count as equal. The other members must match
    // exactly.
    bool operator==(const Look &other) const
    {
        // Half points are what RTF stores, so a size may come back rounded to one.
        return family == other.family && std::abs(points - other.points) <= 0.25 && bold == other.bold
               && italic == other.italic && underline == other.underline && color == other.color;
    }
    QString describe() const
    {
        // The last arg call fills %3 to %6 in one go. A bold 12 point look reads "DejaVu Sans 12pt
        // bold #000000"; styles that are off leave nothing behind.
        return QStringLiteral("%1 %2pt%3%4%5 %6")
            .arg(family)
            .arg(points)
            .arg(bold ? QStringLiteral(" bold") : QString(), italic ? QStringLiteral(" italic") : QString(),
                 underline ? QStringLiteral(" underline") : QString(), color.name());
    }
};

// A stretch of text in one look. compareParagraph spreads it out to one Look per character, so
// LibreOffice may split its spans elsewhere without failing a test.
struct Run
{
    QString text;
    Look look;
};

struct Paragraph
{
    int alignment = 0; // 0 left, 1 right, 2 centred, as SelAlignment counts
    QList<Run> runs;
};

// Both ends are included, so glyphCodes(0x41, 0x5a) gives the 26 capitals; a `from` above `to`
// gives an empty string.
QString glyphCodes(int from, int to)
{
    QString text;
    for (int code = from; code <= to; ++code)
        text += QChar(code);
    return text;
}

// The styles are single letters in any order: "bu" means bold and underlined, and an empty string
// means plain.
Look look(const QString &family, double points, const QString &styles = QString(), QColor color = Qt::black)
{
    Look result;
    result.family = family;
    result.points = points;
    result.bold = styles.contains(QLatin1Char('b'));
    result.italic = styles.contains(QLatin1Char('i'));
    result.underline = styles.contains(QLatin1Char('u'));
    result.color = color;
    return result;
}

// The document after the first paragraph, which is typed in the box's base font.
QList<Paragraph> formattedParagraphs()
{
    const QString sans = QStringLiteral("DejaVu Sans");
    const QString serif = QStringLiteral("DejaVu Serif");
    // Each entry is an alignment followed by its runs. Codes 33 to 255 take in the backslash and
    // braces, which RTF has to escape, and 9.5 points is 19 half points, so it can be stored
    // without rounding. Several tests build their document from this list and also compare against
    // it, so a change here alters both sides.
    return {
        {2, {{QStringLiteral("Plain "), look(sans, 12)},
             {QStringLiteral("bold"), look(sans, 12, QStringLiteral("b"))},
             {QStringLiteral(" italic"), look(sans, 12, QStringLiteral("i"))},
             {QStringLiteral(" underlined"), look(sans, 12, QStringLiteral("u"))},
             {QStringLiteral(" all three"), look(sans, 12, QStringLiteral("biu"))}}},
        {1, {{QStringLiteral("Red twenty"), look(serif, 20, QString(), QColor(0xc0, 0, 0))},
             {QStringLiteral(" blue nine and a half"), look(serif, 9.5, QStringLiteral("i"), QColor(0, 0, 0xff))}}},
        {0, {{glyphCodes(33, 255), look(glyphFamily, 18)}}},
        {2, {{glyphCodes(0xa1, 0xb0), look(glyphFamily, 24, QStringLiteral("bu"), QColor(0, 0x80, 0))},
             {QStringLiteral(" tail"), look(sans, 10)}}},
    };
}

// Sets each property, even those that are off or black, because insertText uses the format as
// given and whatever is left out would fall back to the document's defaults. lookAt reads the same
// properties back.
QTextCharFormat charFormat(const Look &look)
{
    QTextCharFormat format;
    format.setFontFamilies({look.family});
    format.setFontPointSize(look.points);
    format.setFontWeight(look.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(look.italic);
    format.setFontUnderline(look.underline);
    format.setForeground(look.color);
    return format;
}

Qt::Alignment qtAlignment(int alignment)
{
    // Indexed by Paragraph::alignment, which must be 0, 1 or 2. The 3 that alignmentOf returns for
    // justified text has no entry here.
    static const Qt::Alignment table[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    return table[alignment];
}

// One character of LibreOffice's text with how it looks there.
using Properties = QHash<QString, QString>;

struct StyledChar
{
    QChar ch;
    // Worked out by lookOf from the same properties as `text`, so a test can compare the whole
    // look or search for a single raw property.
    Look look;
    Properties text; // every text property LibreOffice gives the character
};

struct OdfParagraph
{
    int alignment = 0;
    Properties properties; // the paragraph's, with its tab stops as "tabs"
    QList<StyledChar> chars;
    // Gives one QChar per entry of `chars`, so an index found in this string is also the index
    // into `chars`. The property lookups in savedFormatsReachLibreOffice rely on that.
    QString text() const
    {
        QString result;
        for (const StyledChar &c : chars)
            result += c.ch;
        return result;
    }
};

// Reads the styles and the body text of a flat ODF text document.
class FlatOdfReader
{
public:
    // Makes a single pass. A paragraph is resolved as soon as it is met, against the fonts and
    // styles stored so far, which works because flat ODF places its font and style sections before
    // the body. `error` is set only when the result is false. Paragraphs are appended to the list,
    // so use a fresh reader for each file.
    bool read(const QString &path, QString *error)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = file.errorString();
            return false;
        }
        xml_.setDevice(&file);
        while (!xml_.atEnd()) {
            // Elements not handled below are simply entered, so paragraphs inside lists or table
            // cells are found too, at whatever depth, and come out in document order.
            if (xml_.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QStringView name = xml_.qualifiedName();
            // Styles refer to a font by the face's name, which need not be the family name, so
            // lookOf needs this table to get from one to the other.
            if (name == u"style:font-face")
                fontFaces_.insert(attribute("style:name"), unquoted(attribute("svg:font-family")));
            else if (name == u"style:style" || name == u"style:default-style")
                readStyle();
            else if (name == u"text:p" || name == u"text:h")
                readParagraph();
        }
        // atEnd() is also true after a parse error, so leaving the loop does not by itself mean
        // the document was read to its end.
        if (xml_.hasError()) {
            *error = xml_.errorString();
            return false;
        }
        return true;
    }
    const QList<OdfParagraph> &paragraphs() const { return paragraphs_; }

private:
    // Holds just what the style states itself. resolve adds what comes from the parents, and
    // `parent` is a bare name within the same style family.
    struct Style
    {
        QString parent;
        Properties text;
        Properties paragraph;
    };

    // Reads from the element the reader stands on, so it has to be called before the reader moves
    // on. A missing attribute comes back as an empty string.
    QString attribute(const char *name) const
    {
        return xml_.attributes().value(QLatin1String(name)).toString();
    }
    // Family names with spaces may be written in single quotes: 'DejaVu Sans' becomes DejaVu Sans.
    // The size check keeps a lone quote, which is both first and last character, from being cut.
    static QString unquoted(QString family)
    {
        if (family.size() >= 2 && family.startsWith(QLatin1Char('\'')) && family.endsWith(QLatin1Char('\'')))
            family = family.mid(1, family.size() - 2);
        return family;
    }
    // Keys keep their prefix as written, such as "fo:font-size", and the lookups elsewhere use
    // those spellings.
    static Properties attributesOf(const QXmlStreamAttributes &attributes)
    {
        Properties properties;
        for (const QXmlStreamAttribute &a : attributes)
            properties.insert(a.qualifiedName().toString(), a.value().toString());
        return properties;
    }

    void readStyle()
    {
        const bool isDefault = xml_.qualifiedName() == u"style:default-style";
        // The family is part of the key, since a paragraph style and a text style may share a
        // name: "paragraph/P1" and "text/P1" stay apart. A family's default gets an empty name,
        // "paragraph/", which is how resolve finds it.
        const QString key = attribute("style:family") + QLatin1Char('/')
                            + (isDefault ? QString() : attribute("style:name"));
        Style style;
        style.parent = attribute("style:parent-style-name");
        // The loop ends at the style's own end tag, provided each child is read through to its
        // end, either by skipCurrentElement or by readTabStops.
        while (xml_.readNextStartElement()) {
            if (xml_.qualifiedName() == u"style:text-properties")
                style.text = attributesOf(xml_.attributes());
            else if (xml_.qualifiedName() == u"style:paragraph-properties") {
                // The attributes must be copied before readTabStops moves the reader into the
                // children.
                style.paragraph = attributesOf(xml_.attributes());
                readTabStops(style.paragraph);
                // readTabStops has already reached the end tag of the paragraph properties.
                // Another skipCurrentElement from there would swallow the rest of the style.
                continue;
            }
            xml_.skipCurrentElement();
        }
        styles_.insert(key, style);
    }

    // style:tab-stops within paragraph properties, as "position type" pairs.
    void readTabStops(Properties &paragraph)
    {
        QStringList tabs;
        while (xml_.readNextStartElement()) {
            if (xml_.qualifiedName() == u"style:tab-stops") {
                while (xml_.readNextStartElement()) {
                    // A right tab at two inches becomes "2in right". A stop without a type keeps
                    // the trailing space and has an empty second word.
                    tabs << attribute("style:position") + QLatin1Char(' ')
                                + xml_.attributes().value(QLatin1String("style:type")).toString();
                    xml_.skipCurrentElement();
                }
            } else {
                xml_.skipCurrentElement();
            }
        }
        // With no stops the key is left out altogether, because an empty value would hide the
        // parent style's stops when resolve merges them.
        if (!tabs.isEmpty())
            paragraph.insert(QStringLiteral("tabs"), tabs.join(QLatin1Char(',')));
    }

    // Properties of a style with those of its parents and its family's default beneath.
    void resolve(const QString &family, const QString &name, Properties &text, Properties &paragraph) const
    {
        // Collects the styles with the most distant ancestor first, so that in the merge below a
        // nearer style overwrites a more distant one. If a parent sets 12pt and the style itself
        // 20pt, 20pt is inserted last and stays.
        QList<const Style *> chain;
        for (QString current = name; !current.isEmpty();) {
            const auto it = styles_.find(family + QLatin1Char('/') + current);
            // An unknown name ends the chain, and what was collected up to there still applies.
            // The same goes for an empty name, which leaves just the family's default.
            if (it == styles_.end())
                break;
            chain.prepend(&*it);
            current = it->parent;
        }
        const auto fallback = styles_.find(family + QLatin1Char('/'));
        if (fallback != styles_.end())
            chain.prepend(&*fallback);
        // `text` and `paragraph` are not cleared first. readRuns passes in the surrounding
        // properties, and those the span's styles do not mention remain.
        for (const Style *style : chain) {
            for (auto it = style->text.begin(); it != style->text.end(); ++it)
                text.insert(it.key(), it.value());
            for (auto it = style->paragraph.begin(); it != style->paragraph.end(); ++it)
                paragraph.insert(it.key(), it.value());
        }
    }

    Look lookOf(const Properties &p) const
    {
        Look look;
        const QString fontName = p.value(QStringLiteral("style:font-name"));
        // Tries the declared face first, then the family stated directly, and last the font name
        // itself, so an undeclared font still shows up by name in a failure message.
        look.family = fontFaces_.value(fontName, unquoted(p.value(QStringLiteral("fo:font-family"), fontName)));
        // "15.75pt" becomes 15.75. A size that is not a plain number of points turns into 0 and
        // fails the comparison with the expected size.
        look.points = p.value(QStringLiteral("fo:font-size"), QStringLiteral("12pt")).remove(QStringLiteral("pt")).toDouble();
        const QString weight = p.value(QStringLiteral("fo:font-weight"));
        // The weight is either a word or a number. toInt gives 0 for "normal" or a missing value,
        // so those are not bold, while "700" is.
        look.bold = weight == QLatin1String("bold") || weight.toInt() >= 600;
        const QString style = p.value(QStringLiteral("fo:font-style"));
        look.italic = style == QLatin1String("italic") || style == QLatin1String("oblique");
        const QString underline = p.value(QStringLiteral("style:text-underline-style"), QStringLiteral("none"));
        // Any line style counts, dotted and wavy ones included; which one it is can be read from
        // the raw properties.
        look.underline = underline != QLatin1String("none");
        // Without a stated colour the look keeps its default black, as lookAt does for a character
        // without a foreground.
        if (p.contains(QStringLiteral("fo:color")))
            look.color = QColor(p.value(QStringLiteral("fo:color")));
        return look;
    }

    // Uses the numbering of Paragraph::alignment, with "start", "left" and a missing value all
    // giving 0. Justified gets 3, which no expected paragraph has, so it is reported as a mismatch
    // instead of passing for left.
    static int alignmentOf(const Properties &paragraph)
    {
        const QString align = paragraph.value(QStringLiteral("fo:text-align"));
        if (align == QLatin1String("end") || align == QLatin1String("right"))
            return 1;
        if (align == QLatin1String("center"))
            return 2;
        if (align == QLatin1String("justify"))
            return 3;
        return 0;
    }

    void readParagraph()
    {
        Properties text;
        Properties paragraph;
        // Also fills `text` with the character properties of the paragraph style, which are the
        // starting point for the spans inside. The style name must be read here, before readRuns
        // moves the reader.
        resolve(QStringLiteral("paragraph"), attribute("text:style-name"), text, paragraph);
        OdfParagraph result;
        result.alignment = alignmentOf(paragraph);
        result.properties = paragraph;
        readRuns(text, result);
        paragraphs_.append(result);
    }

    // The content of the current element, spans nested to any depth.
    void readRuns(const Properties &inherited, OdfParagraph &paragraph)
    {
        // Entered with the reader on a start tag and left on the matching end tag. Text directly
        // inside this element shares one look, so it is worked out once.
        const Look current = lookOf(inherited);
        while (!xml_.atEnd()) {
            xml_.readNext();
            // Each child below is either skipped whole or read by a nested call, so an end tag
            // seen here belongs to the element this call was started for.
            if (xml_.isEndElement())
                return;
            if (xml_.isCharacters()) {
                for (QChar ch : xml_.text())
                    paragraph.chars.append({ch, current, inherited});
            } else if (xml_.isStartElement()) {
                // The name is a view into the reader's own data, so the branches finish using it
                // before they move the reader on.
                const QStringView name = xml_.qualifiedName();
                if (name == u"text:s") {
                    // ODF collapses repeated spaces in plain text and writes the further ones as
                    // text:s. Without a count it stands for one space: toInt gives 0 and qMax
                    // lifts it to 1; a text:c of 3 gives three.
                    const int count = qMax(1, attribute("text:c").toInt());
                    for (int i = 0; i < count; ++i)
                        paragraph.chars.append({QLatin1Char(' '), current, inherited});
                    xml_.skipCurrentElement();
                } else if (name == u"text:tab" || name == u"text:line-break") {
                    paragraph.chars.append(
                        {name == u"text:tab" ? QLatin1Char('\t') : QLatin1Char('\n'), current, inherited});
                    xml_.skipCurrentElement();
                } else if (name == u"draw:frame") {
                    // A picture: one object character with the frame's size.
                    Properties frame = inherited;
                    // The size goes into a copy of the properties, so the text after the picture
                    // does not carry it. Whatever the frame contains is skipped and adds no
                    // characters.
                    frame.insert(QStringLiteral("svg:width"), attribute("svg:width"));
                    frame.insert(QStringLiteral("svg:height"), attribute("svg:height"));
                    paragraph.chars.append({QChar::ObjectReplacementCharacter, current, frame});
                    xml_.skipCurrentElement();
                } else {
                    // A span's style is laid over a copy, so the outer properties apply again once
                    // the span ends. Other elements, such as links, pass on what they inherited,
                    // and their text still counts. `unused` is there because resolve also fills
                    // paragraph properties.
                    Properties text = inherited;
                    Properties unused;
                    if (name == u"text:span")
                        resolve(QStringLiteral("text"), attribute("text:style-name"), text, unused);
                    readRuns(text, paragraph);
                }
            }
        }
    }

    QXmlStreamReader xml_;
    QHash<QString, QString> fontFaces_;
    // Keyed "family/name", as readStyle builds it.
    QHash<QString, Style> styles_;
    QList<OdfParagraph> paragraphs_;
};

// A symbol-charset font's bytes come into LibreOffice as U+F000 + byte (its
// private-use mapping for symbol fonts), so for the glyph font a code of
// U+F000..U+F0FF stands for the byte itself.
QChar glyphCodeOf(const StyledChar &c)
{
    // U+F041 becomes 0x41. A code below U+F000 passes unchanged, so the text compares equal
    // whether or not LibreOffice has moved it to the private-use range.
    if (c.look.family == glyphFamily && c.ch.unicode() >= 0xF000 && c.ch.unicode() <= 0xF0FF)
        return QChar(c.ch.unicode() - 0xF000);
    return c.ch;
}

} // namespace

// Each test puts a document into dir_, has it converted, and checks what the other side reads.
// Converted files are named after their input, so the tests use different base names to keep from
// picking up each other's output.
class TestLibreOfficeInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        soffice_ = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        // A skip in initTestCase skips the tests that follow as well, so they can take soffice_ as
        // set.
        if (soffice_.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QVERIFY(dir_.isValid());
    }

    void savedDocumentKeepsTextAndFormatting()
    {
        // The first paragraph is typed into a document window's box: base font only.
        Paragraph typed{0, {{glyphCodes(0x41, 0x5a) + glyphCodes(0xe0, 0xee), look(glyphFamily, 15.75)}}};
        QList<Paragraph> expected = formattedParagraphs();
        expected.prepend(typed);

        RichTextBox box;
        box.setFontName(glyphFamily);
        box.setFontSize(15.75);
        box.setText(typed.runs.first().text);
        QTextCursor cursor(box.document());
        // A new cursor stands at the start of the document; without this move the formatted
        // paragraphs would land in front of the typed one.
        cursor.movePosition(QTextCursor::End);
        for (const Paragraph &paragraph : formattedParagraphs()) {
            QTextBlockFormat block;
            block.setAlignment(qtAlignment(paragraph.alignment));
            cursor.insertBlock(block);
            for (const Run &run : paragraph.runs)
                cursor.insertText(run.text, charFormat(run.look));
        }
        const QString saved = dir_.filePath(QStringLiteral("formatted.TLO"));
        QString error;
        QVERIFY2(box.SaveFile(saved, &error), qPrintable(error));

        compareWithLibreOffice(saved, expected);
    }

    // --convert-to odt (Qt's own OpenDocument writer) gives LibreOffice the
    // text, fonts, sizes, bold, italic, underline, colours and alignment of
    // every paragraph, and the table's rows and cells.
    void odtKeepsTextFormattingAndTables()
    {
        QList<Paragraph> expected = formattedParagraphs();
        RichTextBox box;
        box.setFontName(glyphFamily);
        box.setFontSize(15.75);
        QTextCursor cursor(box.document());
        for (int i = 0; i < expected.size(); ++i) {
            QTextBlockFormat block;
            block.setAlignment(qtAlignment(expected.at(i).alignment));
            // A new document already has one empty block. The first paragraph takes it over, since
            // inserting a block would leave an empty paragraph in front and upset the paragraph
            // count.
            if (i == 0)
                cursor.setBlockFormat(block);
            else
                cursor.insertBlock(block);
            for (const Run &run : expected.at(i).runs)
                cursor.insertText(run.text, charFormat(run.look));
        }
        const QString saved = dir_.filePath(QStringLiteral("for-odt.TLO"));
        QString error;
        QVERIFY2(box.SaveFile(saved, &error), qPrintable(error));
        const HeadlessRun run = runHeadless({QStringLiteral("--convert-to"), QStringLiteral("odt"), QStringLiteral("--outdir"),
                                             dir_.path(), saved});
        QVERIFY2(run.status == 0, run.err.constData());
        const QString odt = dir_.filePath(QStringLiteral("for-odt.odt"));
        QVERIFY(QFile::exists(odt));

        compareWithLibreOffice(odt, expected);
        // A failed check inside compareWithLibreOffice returns from that function only, so this
        // test has to ask whether it should stop.
        if (QTest::currentTestFailed())
            return;

        const QString table = dir_.filePath(QStringLiteral("table.TLO"));
        QFile file(table);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\pard before\\par"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\intbl north\\cell east\\cell\\row"
                   "\\trowd\\cellx2000\\cellx4000\\pard\\intbl south\\cell west\\cell\\row\\pard after\\par}");
        file.close();
        const HeadlessRun tableRun = runHeadless({QStringLiteral("--convert-to"), QStringLiteral("odt"),
                                                  QStringLiteral("--outdir"), dir_.path(), table});
        QVERIFY2(tableRun.status == 0, tableRun.err.constData());
        // HTML marks rows and cells with tags, while FlatOdfReader gives one flat list of
        // paragraphs that does not show where a cell ends.
        const QString html = convertWithLibreOffice(dir_.filePath(QStringLiteral("table.odt")), QStringLiteral("html"));
        QVERIFY(!html.isEmpty());
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        // simplified() turns line breaks into single spaces. The row pattern needs this, because
        // its dot does not match a line break.
        const QString page = QString::fromUtf8(htmlFile.readAll()).simplified();
        static const QRegularExpression rowRe(QStringLiteral("<tr[^>]*>(.*?)</tr>"));
        static const QRegularExpression tagRe(QStringLiteral("<[^>]*>"));
        QStringList rows;
        // The lazy pattern ends at the nearest </tr>, giving one match per row. With the tags
        // removed, the white space between the cells is what leaves "north east" as two words.
        for (auto m = rowRe.globalMatch(page); m.hasNext();)
            rows << m.next().captured(1).remove(tagRe).simplified();
        QCOMPARE(rows, QStringList({QStringLiteral("north east"), QStringLiteral("south west")}));
        QVERIFY(page.indexOf(QLatin1String("before")) < page.indexOf(QLatin1String("<table")));
        QVERIFY(page.indexOf(QLatin1String("after")) > page.indexOf(QLatin1String("</table>")));
    }

    // --convert-to odt --unicode: LibreOffice's text of the ODT is the
    // Unicode Malayalam of --convert-to txt --unicode.
    void unicodeOdtReadsAsTheTextExport()
    {
        const QString map = QStringLiteral(TULIVO_SOURCE_DIR) + QStringLiteral("/tests/data/unicode/sample-glyphs.map");
        const QString input = dir_.filePath(QStringLiteral("unicode-odt.TLO"));
        QFile glyphs(input);
        QVERIFY(glyphs.open(QIODevice::WriteOnly));
        // "കേരളം", a Latin word, a bold "ഡ്രൈ" and "മലയാളം" in the sample map's codes.
        glyphs.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Ombrita;}{\\f1 Arial;}}"
                     "\\f0\\fs32 EkrLM \\f1 Kerala \\f0\\b FXd\\b0\\par mlyfLM\\par}");
        glyphs.close();
        // The program's output needs a directory of its own: LibreOffice's text of the ODT is also
        // called unicode-odt.txt and goes to dir_, where the two would collide.
        const QString outdir = dir_.filePath(QStringLiteral("unicode-out"));
        QVERIFY(QDir().mkpath(outdir));
        for (const char *format : {"odt", "txt"}) {
            const HeadlessRun run = runHeadless({QStringLiteral("--convert-to"), QLatin1String(format), QStringLiteral("--unicode"),
                                                 QStringLiteral("--glyph-map"), map, QStringLiteral("--outdir"), outdir, input});
            QVERIFY2(run.status == 0, run.err.constData());
        }
        // The target names a filter and its encoding as well; convertWithLibreOffice takes the
        // part before the first colon, "txt", as the file's extension.
        const QString text = convertWithLibreOffice(QDir(outdir).filePath(QStringLiteral("unicode-odt.odt")),
                                                    QStringLiteral("txt:Text (encoded):UTF8"));
        QVERIFY(!text.isEmpty());
        QFile theirs(dir_.filePath(QStringLiteral("unicode-odt.txt")));
        QFile ours(QDir(outdir).filePath(QStringLiteral("unicode-odt.txt")));
        QVERIFY(theirs.open(QIODevice::ReadOnly) && ours.open(QIODevice::ReadOnly));
        QString theirText = QString::fromUtf8(theirs.readAll());
        // A leading byte order mark would make the first lines differ, and trimmed() does not
        // remove it.
        if (theirText.startsWith(QChar(0xFEFF)))
            theirText.remove(0, 1);
        const QString ourText = QString::fromUtf8(ours.readAll());
        // Two texts that agree but hold no Malayalam would pass the comparison below, so at least
        // one of the letters ka, na and ma has to be present.
        QVERIFY(ourText.contains(QChar(0x0D15)) || ourText.contains(QChar(0x0D28)) || ourText.contains(QChar(0x0D2E)));
        // Trimming disregards line ends at the end of the files, and splitting makes a failure
        // point to the line that differs.
        QCOMPARE(theirText.trimmed().split(QLatin1Char('\n')), ourText.trimmed().split(QLatin1Char('\n')));
    }

    // The formats read from other writers' files are saved so that
    // LibreOffice shows them: each is looked up in LibreOffice's properties.
    void savedFormatsReachLibreOffice()
    {
        // The picture is 8 by 4 pixels, but the RTF asks for 720 by 360 twips. The checks at the
        // end look for that requested size, not for one derived from the pixels.
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // The checks below address these paragraphs by position: 0 indents, 1 spacing, 2 tab stop,
        // 3 page break, 4 character formats, 5 picture. A paragraph added in between shifts the
        // later indexes. The colour table's first entry is empty, so \highlight1 means the yellow
        // after it.
        const QByteArray rtf =
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
            "{\\colortbl;\\red255\\green255\\blue0;}"
            "\\pard\\li720\\ri360\\fi-180 indented\\par"
            "\\pard\\sb120\\sa240\\sl360\\slmult1 spaced\\par"
            "\\pard\\tqr\\tx2880 a\\tab b\\par"
            "\\pard\\page after break\\par"
            "{\\highlight1 bg}{\\strike st}{\\super up}{\\sub dn}{\\uldb db}{\\uld dot}{\\ulwave wave}"
            "{\\ulw word}{\\v hid}end\\par"
            "{\\pict\\pngblip\\picwgoal720\\pichgoal360 " + png.toHex() + "}\\par}";
        RichTextBox box;
        box.setFontName(glyphFamily);
        QTextCursor cursor(box.document());
        rtf::insertRtf(cursor, rtf, QTextCharFormat());
        const QString saved = dir_.filePath(QStringLiteral("formats.TLO"));
        QString error;
        QVERIFY2(box.SaveFile(saved, &error), qPrintable(error));

        const QString converted = convertWithLibreOffice(saved, QStringLiteral("fodt"));
        QVERIFY(!converted.isEmpty());
        FlatOdfReader reader;
        QVERIFY2(reader.read(converted, &error), qPrintable(error));
        const QList<OdfParagraph> paragraphs = reader.paragraphs();
        // The indexes 0 to 5 are used below, and at() must not go past the end. More paragraphs
        // are allowed.
        QVERIFY(paragraphs.size() >= 6);
        const auto paragraph = [&](int i, const char *name) {
            return paragraphs.at(i).properties.value(QLatin1String(name));
        };
        QCOMPARE(paragraphs.at(0).text(), QStringLiteral("indented"));
        QCOMPARE(twips(paragraph(0, "fo:margin-left")), 720);
        QCOMPARE(twips(paragraph(0, "fo:margin-right")), 360);
        QCOMPARE(twips(paragraph(0, "fo:text-indent")), -180);
        QCOMPARE(twips(paragraph(1, "fo:margin-top")), 120);
        QCOMPARE(twips(paragraph(1, "fo:margin-bottom")), 240);
        // With \slmult1 the line spacing counts in 240ths of a line: 360 / 240 = 1.5, hence 150%.
        QCOMPARE(paragraph(1, "fo:line-height"), QStringLiteral("150%"));
        const QStringList tab = paragraph(2, "tabs").split(QLatin1Char(' '));
        // Exactly one stop gives two words. A second stop would be joined on with a comma and make
        // three.
        QCOMPARE(tab.size(), 2);
        QCOMPARE(twips(tab.at(0)), 2880);
        QCOMPARE(tab.at(1), QStringLiteral("right"));
        QCOMPARE(paragraphs.at(3).text(), QStringLiteral("after break"));
        // The \page before the text has to arrive as a property of the paragraph, and the text
        // check above shows that it left no character behind.
        QCOMPARE(paragraph(3, "fo:break-before"), QStringLiteral("page"));

        const OdfParagraph &runs = paragraphs.at(4);
        QCOMPARE(runs.text(), QStringLiteral("bgstupdndbdotwavewordhidend"));
        // Finds the first place where the word occurs and reads the properties of its first
        // character. The comparison above guarantees that the word is there; a new word in the RTF
        // must not also occur earlier in the joined text.
        const auto at = [&](const char *text, const char *name) {
            return runs.chars.at(runs.text().indexOf(QLatin1String(text))).text.value(QLatin1String(name));
        };
        QCOMPARE(at("bg", "fo:background-color"), QStringLiteral("#ffff00"));
        QCOMPARE(at("st", "style:text-line-through-style"), QStringLiteral("solid"));
        // The raised position may be given as a word or as a percentage; either form is accepted,
        // and likewise for the lowered text below.
        QVERIFY2(at("up", "style:text-position").startsWith(QLatin1String("super"))
                     || at("up", "style:text-position").startsWith(QLatin1String("33%")),
                 qPrintable(at("up", "style:text-position")));
        QVERIFY2(at("dn", "style:text-position").startsWith(QLatin1String("sub"))
                     || at("dn", "style:text-position").startsWith(QLatin1String("-33%")),
                 qPrintable(at("dn", "style:text-position")));
        QCOMPARE(at("db", "style:text-underline-type"), QStringLiteral("double"));
        QCOMPARE(at("dot", "style:text-underline-style"), QStringLiteral("dotted"));
        QCOMPARE(at("wave", "style:text-underline-style"), QStringLiteral("wave"));
        QCOMPARE(at("word", "style:text-underline-mode"), QStringLiteral("skip-white-space"));
        QCOMPARE(at("hid", "text:display"), QStringLiteral("none"));
        // The hidden format was set inside a group, so the text after its closing brace must be
        // visible again.
        QVERIFY(at("end", "text:display").isEmpty());

        QCOMPARE(paragraphs.at(5).text(), QString(QChar::ObjectReplacementCharacter));
        QCOMPARE(twips(paragraphs.at(5).chars.at(0).text.value(QStringLiteral("svg:width"))), 720);
        QCOMPARE(twips(paragraphs.at(5).chars.at(0).text.value(QStringLiteral("svg:height"))), 360);
    }

    // LibreOffice's own RTF of a saved document names a default font and
    // styles; read back, every character has the font, size and styles it had.
    void libreOfficeRtfReadsBack()
    {
        RichTextBox box;
        box.setFontName(glyphFamily);
        box.setFontSize(15.75);
        box.setText(glyphCodes(0x41, 0x5a));
        QTextCursor cursor(box.document());
        cursor.movePosition(QTextCursor::End);
        for (const Paragraph &paragraph : formattedParagraphs()) {
            QTextBlockFormat block;
            block.setAlignment(qtAlignment(paragraph.alignment));
            cursor.insertBlock(block);
            for (const Run &run : paragraph.runs)
                cursor.insertText(run.text, charFormat(run.look));
        }
        const QString saved = dir_.filePath(QStringLiteral("roundtrip.TLO"));
        QString error;
        QVERIFY2(box.SaveFile(saved, &error), qPrintable(error));
        const QString converted = convertWithLibreOffice(saved, QStringLiteral("rtf"));
        QVERIFY(!converted.isEmpty());

        RichTextBox opened;
        opened.setFontName(glyphFamily);
        opened.setFontSize(15.75);
        QVERIFY2(opened.LoadFile(converted, &error), qPrintable(error));
        QString text = opened.Text();
        // Line ends after the last paragraph are dropped. The original ends in " tail", so nothing
        // of its own text is lost by this.
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // Once the texts are equal, one index means the same character in both boxes, which the
        // loop below depends on.
        QCOMPARE(text, box.Text());
        for (int i = 0; i < text.size(); ++i) {
            // A line end separates two blocks and has no look worth comparing.
            if (text.at(i) == QLatin1Char('\n'))
                continue;
            const Look was = lookAt(box, i);
            const Look is = lookAt(opened, i);
            QVERIFY2(is == was, qPrintable(QStringLiteral("character %1: %2, read back %3")
                                               .arg(i)
                                               .arg(was.describe(), is.describe())));
        }
    }

private:
    static Look lookAt(const RichTextBox &box, int position)
    {
        QTextCursor cursor(box.document());
        // charFormat() describes the character before the cursor, so the cursor goes one place
        // past the character asked for.
        cursor.setPosition(position + 1);
        const QTextCharFormat f = cursor.charFormat();
        Look look;
        look.family = f.fontFamilies().toStringList().value(0);
        look.points = f.fontPointSize();
        look.bold = f.fontWeight() >= QFont::Bold;
        look.italic = f.fontItalic();
        look.underline = f.fontUnderline();
        look.color = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(Qt::black);
        return look;
    }

    // An ODF length ("0.5in", "1.27cm", "12pt") in twips, rounded.
    static int twips(const QString &length)
    {
        // An inch is 1440 twips or 2.54 cm, so "1.27cm" gives 1.27 * 1440 / 2.54 = 720, the same
        // as "0.5in". Each unit has two letters, which is why chopped(2) leaves just the number.
        static const struct { const char *unit; double twips; } units[] = {
            {"in", 1440}, {"cm", 1440 / 2.54}, {"mm", 144 / 2.54}, {"pt", 20}};
        for (const auto &u : units) {
            if (length.endsWith(QLatin1String(u.unit)))
                return qRound(length.chopped(2).toDouble() * u.twips);
        }
        // A missing property counts as 0. An unknown unit gives a value that none of the expected
        // lengths has, so the comparison fails.
        return length.isEmpty() ? 0 : -99999;
    }

    // Returns the path of the converted file in dir_, or an empty string after a warning, which
    // callers must check for. The call blocks until soffice has ended or the time is up.
    QString convertWithLibreOffice(const QString &path, const QString &format)
    {
        // A private profile, so parallel runs and a user's own LibreOffice never meet.
        const QString profile = QUrl::fromLocalFile(dir_.filePath(QStringLiteral("lo-profile"))).toString();
        QProcess process;
        // Error output is merged in, so the warning below can show whatever soffice printed.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(soffice_, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                 QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), dir_.path(), path});
        if (!process.waitForFinished(120000)) {
            process.kill();
            // Waits for the killed process to end before the QProcess object is destroyed.
            process.waitForFinished();
            qWarning("soffice did not finish in 120 s");
            return QString();
        }
        // The name is the input's without its last suffix, plus the target's extension:
        // for-odt.odt converted to fodt gives for-odt.fodt.
        const QString output = dir_.filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.') + format.section(QLatin1Char(':'), 0, 0));
        // Success is judged by the file being there, so the name must not already exist from an
        // earlier conversion.
        if (!QFile::exists(output)) {
            qWarning("soffice wrote nothing: %s", process.readAll().constData());
            return QString();
        }
        return output;
    }

    // LibreOffice reads `file` as the paragraphs expected, each with its text
    // and its characters' looks (empty paragraphs at the end aside).
    void compareWithLibreOffice(const QString &file, const QList<Paragraph> &expected)
    {
        const QString converted = convertWithLibreOffice(file, QStringLiteral("fodt"));
        QVERIFY(!converted.isEmpty());
        FlatOdfReader reader;
        QString error;
        QVERIFY2(reader.read(converted, &error), qPrintable(error));
        QList<OdfParagraph> paragraphs = reader.paragraphs();
        while (!paragraphs.isEmpty() && paragraphs.last().chars.isEmpty())
            paragraphs.removeLast();
        // Must hold before the loop, which uses the same index in both lists.
        QCOMPARE(paragraphs.size(), expected.size());
        // A failed check in compareParagraph returns from that function only, so the later
        // paragraphs are still compared and reported.
        for (int i = 0; i < expected.size(); ++i)
            compareParagraph(i, expected.at(i), paragraphs.at(i));
    }

    static void compareParagraph(int index, const Paragraph &expected, const OdfParagraph &actual)
    {
        const QByteArray where = "paragraph " + QByteArray::number(index);
        QVERIFY2(actual.alignment == expected.alignment,
                 where + ": alignment " + QByteArray::number(actual.alignment));
        QString expectedText;
        QList<Look> expectedLooks;
        // Spreads the runs out to one look per character, so that position i in the text and in
        // the looks belong together.
        for (const Run &run : expected.runs) {
            expectedText += run.text;
            for (int i = 0; i < run.text.size(); ++i)
                expectedLooks.append(run.look);
        }
        QString actualText;
        for (const StyledChar &c : actual.chars)
            actualText += glyphCodeOf(c);
        // Equal texts have equal lengths, so the loop below cannot run past the end of
        // actual.chars.
        QCOMPARE(actualText, expectedText);
        for (int i = 0; i < expectedLooks.size(); ++i) {
            const Look &got = actual.chars.at(i).look;
            QVERIFY2(got == expectedLooks.at(i),
                     qPrintable(QStringLiteral("%1, character %2 (U+%3): expected %4, LibreOffice shows %5")
                                    .arg(QString::fromLatin1(where))
                                    .arg(i)
                                    .arg(expectedText.at(i).unicode(), 4, 16, QLatin1Char('0'))
                                    .arg(expectedLooks.at(i).describe(), got.describe())));
        }
    }

    QString soffice_;
    // Holds the saved and converted files as well as LibreOffice's profile, and is deleted with
    // its contents when the test object goes.
    QTemporaryDir dir_;
};

QTEST_MAIN(TestLibreOfficeInterop)
#include "test_libreoffice_interop.moc"
