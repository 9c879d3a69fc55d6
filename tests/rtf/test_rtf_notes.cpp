// Footnotes, endnotes, annotations, bookmarks, headers and footers from
// other writers: kept at their place through a read and a save, shown and
// readable in the box, in the text conversion and in print.
#include "DocumentNotes.h"
#include "DocumentPrinter.h"
#include "RichTextBox.h"
#include "Rtf.h"
#include "RtfFormats.h"
#include "RtfNotes.h"

#include <QHelpEvent>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QToolTip>
#include <QtTest>

namespace {

// The format given to insertRtf as the base for text the file leaves unformatted. A first read and
// a reread must use the same one, or the byte comparison in savedBackAsNotes would not be fair.
QTextCharFormat glyphBase()
{
    QTextCharFormat base;
    base.setFontFamilies({QStringLiteral("Ombrita")});
    base.setFontPointSize(15.75);
    return base;
}

// Serves whole letters and also the RTF held in a DocumentNote, which must therefore be readable
// by itself, with its own font and colour tables.
void load(QTextDocument &document, const QByteArray &rtf)
{
    QTextCursor cursor(&document);
    rtf::insertRtf(cursor, rtf, glyphBase());
}

// As LibreOffice writes a footnote and an endnote, and Word an annotation.
const QByteArray kLetter =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
    "{\\header \\pard\\qc\\f1 Page {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {7}}} of the letter\\par}\n"
    "{\\footer \\pard Footer text\\par}\n"
    "\\pard\\f0 Body text{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} A {\\b bold} note.}"
    " more{\\super\\chftn}{\\footnote\\ftnalt\\pard\\plain{\\super\\chftn} The {\\f1\\cf1 endnote}.} and "
    "{\\*\\bkmkstart here}marked{\\*\\bkmkend here} text{\\*\\atnid JD}{\\*\\atnauthor John Doe}\\chatn"
    "{\\*\\annotation{\\*\\atnref 1}\\pard\\plain A comment.}.\\par\n}";

// Shows each embedded object as '#'. An object still takes exactly one character, so offsets in
// the expected strings are also cursor positions, which the tooltip test uses.
QString text(const QTextDocument &document)
{
    QString raw = document.toRawText();
    raw.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    return raw;
}

} // namespace

// The tests share no state beyond the constant kLetter: each one loads it into a new document or
// box. The expected strings all follow from that letter, so a change to it touches most of them.
class RtfNotesTest : public QObject
{
    Q_OBJECT

private slots:
    void notesStandAtTheirMarks()
    {
        QTextDocument document;
        load(document, kLetter);
        // Each note is one object after its mark; bookmarks' ends are objects too.
        QCOMPARE(text(document), QStringLiteral("Body text1# more2# and #marked# text#."));
        // The text has five objects but only three are notes; the two bookmark ends are left out
        // of the list.
        const QList<DocumentNote> notes = documentNotes(document);
        QCOMPARE(notes.size(), 3);
        QCOMPARE(notes[0].kind, int(rtf::Footnote));
        QCOMPARE(notes[1].kind, int(rtf::Endnote));
        QCOMPARE(notes[2].kind, int(rtf::Annotation));
        QCOMPARE(notes[0].number, 1);
        // Footnotes and endnotes are numbered in one run, so the endnote after footnote 1 is
        // number 2.
        QCOMPARE(notes[1].number, 2);
        QCOMPARE(notes[2].author, QStringLiteral("John Doe"));
        // The note's text in the file opens with its own \chftn mark and a space. Neither shows up
        // in the plain text.
        QCOMPARE(notePlainText(notes[0].rtf), QStringLiteral("A bold note."));
        QCOMPARE(notePlainText(notes[1].rtf), QStringLiteral("The endnote."));
        QCOMPARE(notePlainText(notes[2].rtf), QStringLiteral("A comment."));

        // The mark keeps the file's format: the number is raised.
        QTextCursor mark(&document);
        // charFormat describes the character before the cursor. Position 10 is just behind the
        // digit 1, so this reads the mark and not the note object that follows it.
        mark.setPosition(QStringLiteral("Body text1").size());
        QCOMPARE(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);

        // The note keeps its formats, and its fonts and colours by name and value.
        QTextDocument note;
        // The note is read alone, without the letter's tables. Arial and red can only come out if
        // the note's RTF brings its own entries for \f1 and \cf1.
        load(note, notes[1].rtf);
        const QTextBlock block = note.begin();
        bool sawRed = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A fragment ends where the format changes, so "endnote" stands apart from the words
            // and the full stop around it.
            if (it.fragment().text() == QLatin1String("endnote")) {
                sawRed = true;
                QCOMPARE(it.fragment().charFormat().foreground().color(), QColor(255, 0, 0));
                QCOMPARE(it.fragment().charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
            }
        }
        // Without this the test would pass when no fragment matched and the loop compared nothing.
        QVERIFY(sawRed);
    }

    void savedBackAsNotes()
    {
        QTextDocument document;
        load(document, kLetter);
        const QByteArray written = rtf::writeRtf(document);
        // These are pieces of the exact output, so they fix the writer's form as well as the
        // content. The page field comes back with the result 1, although the letter stored 7: the
        // old result is not kept.
        for (const char *part :
             {"\\super\\chftn\\nosupersub{\\footnote\\pard\\plain ", "{\\footnote\\ftnalt\\pard\\plain ",
              "{\\*\\bkmkstart here}marked{\\*\\bkmkend here}", "{\\*\\atnid JD}{\\*\\atnauthor John Doe}\\chatn",
              "{\\*\\annotation", "{\\header\\pard\\plain ", "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}",
              "{\\footer\\pard\\plain "})
            QVERIFY2(written.contains(part), part);
        // The endnote's font and colour are in the tables of the file written.
        QVERIFY(written.contains("{\\f1\\fnil\\fcharset0 Arial;}"));
        QVERIFY(written.contains("\\red255\\green0\\blue0;"));

        QTextDocument reread;
        load(reread, written);
        QCOMPARE(text(reread), text(document));
        // Writing what was just read back gives the same bytes, so repeated saving neither loses
        // nor piles up anything.
        QCOMPARE(rtf::writeRtf(reread), written);
        QCOMPARE(notePlainText(documentNotes(reread).at(1).rtf), QStringLiteral("The endnote."));
    }

    // A note's own colour numbers differ from the document's: a table in a
    // note keeps its cells' shading and border colours through a save.
    void aTableInANoteKeepsItsColours()
    {
        QTextDocument document;
        load(document,
             "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
             "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}"
             "\\pard{\\cf1 Red} body{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note"
             "\\par\\trowd\\clcbpat3\\clbrdrb\\brdrs\\brdrw20\\brdrcf2\\cellx2000\\pard\\intbl Cell\\cell\\row}"
             " more.\\par}");
        // The table passes through the reader, the writer and the reader again before the note is
        // taken out, so a colour number that was not carried over correctly would show as a wrong
        // colour below.
        QTextDocument reread;
        load(reread, rtf::writeRtf(document));
        const QList<DocumentNote> notes = documentNotes(reread);
        QCOMPARE(notes.size(), 1);
        QTextDocument note;
        load(note, notes.at(0).rtf);
        const QList<QTextFrame *> frames = note.rootFrame()->childFrames();
        QCOMPARE(frames.size(), 1);
        // A table is one kind of QTextFrame, so the cast gives null if the note held some other
        // frame.
        const auto *table = qobject_cast<QTextTable *>(frames.at(0));
        QVERIFY(table);
        const QTextTableCellFormat cell = table->cellAt(0, 0).format().toTableCellFormat();
        // The cell names colours 3 and 2 of the original table, blue and green, while the body
        // uses only colour 1. Comparing colours instead of numbers leaves the writer free to
        // renumber them.
        QCOMPARE(cell.background().color(), QColor(0, 0, 255));
        QCOMPARE(cell.bottomBorderBrush().color(), QColor(0, 128, 0));
    }

    void headersBelongToTheDocument()
    {
        QTextDocument document;
        load(document, kLetter);
        const QVariantMap parts = document.property(rtf::kPagePartsProperty).toMap();
        // A QVariantMap returns its keys sorted, so footer comes before header whatever their
        // order in the file.
        QCOMPARE(parts.keys(), (QStringList{QStringLiteral("footer"), QStringLiteral("header")}));
        QCOMPARE(notePlainText(parts.value(QStringLiteral("footer")).toByteArray()), QStringLiteral("Footer text"));
        // The page field is held as a placeholder character, not as its stored result 7, so that
        // printing can put in each page's number.
        QCOMPARE(notePlainText(parts.value(QStringLiteral("header")).toByteArray()),
                 QStringLiteral("Page %1 of the letter").arg(QChar(rtf::kPageNumberCharacter)));

        // A selection is no whole document: it carries no headers.
        QVERIFY(!rtf::writeRtf(document, 0, 4).contains("\\header"));
        // Nor does a paste take them into a document that has text.
        QTextDocument target;
        target.setPlainText(QStringLiteral("held"));
        QTextCursor end(&target);
        // The target already has text when the letter arrives. That is what separates this from
        // load, where the document is empty and takes the headers.
        end.movePosition(QTextCursor::End);
        rtf::insertRtf(end, kLetter, glyphBase());
        QVERIFY(!target.property(rtf::kPagePartsProperty).isValid());
    }

    void openAndSaveKeepThem()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("letter.rtf"));
        const QString output = dir.filePath(QStringLiteral("saved.TLO"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kLetter);
        // Closing writes out what is buffered; the box opens the file by its name next.
        file.close();
        RichTextBox box;
        QString error;
        QVERIFY2(box.LoadFile(input, &error), qPrintable(error));
        QVERIFY2(box.SaveFile(output, &error), qPrintable(error));
        QFile saved(output);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray rtf = saved.readAll();
        for (const char *part : {"{\\header", "{\\footer", "{\\footnote", "\\ftnalt", "{\\*\\annotation",
                                 "{\\*\\bkmkstart here}"})
            QVERIFY2(rtf.contains(part), part);
    }

    void textConversionListsTheNotesAfterTheBody()
    {
        QTextDocument document;
        load(document, kLetter);
        // The list starts with a blank line to set it off from the body. The annotation is not in
        // it, only the footnote and the endnote are.
        QCOMPARE(notesAfterBody(document), QStringLiteral("\n\n1. A bold note.\n2. The endnote."));
        QTextDocument plain;
        load(plain, "{\\rtf1 no notes{\\*\\annotation only a comment}\\par}");
        // A document with nothing to list gives an empty string, without the two line breaks that
        // would otherwise trail the body.
        QCOMPARE(notesAfterBody(plain), QString());
    }

    void convertToTxtWritesTheNotes()
    {
        QTemporaryDir dir;
        const QString input = dir.filePath(QStringLiteral("letter.rtf"));
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kLetter);
        file.close();
        QProcess convert;
        convert.start(QStringLiteral(TULIVO_BINARY), {QStringLiteral("--convert-to"), QStringLiteral("txt"), input});
        QVERIFY(convert.waitForFinished(60000));
        QCOMPARE(convert.exitCode(), 0);
        // The converter gets no output folder, and the result is expected beside the input under
        // the same base name.
        QFile txt(dir.filePath(QStringLiteral("letter.txt")));
        QVERIFY(txt.open(QIODevice::ReadOnly));
        // The digits of the marks stay in the body, while the object characters of notes and
        // bookmarks are gone.
        QCOMPARE(QString::fromUtf8(txt.readAll()),
                 QStringLiteral("Body text1 more2 and marked text.\n\n1. A bold note.\n2. The endnote."));
    }

    void printsHeadersWithPageNumbersAndTheNotesAtTheEnd()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // Takes off the letter's closing brace so that 120 more paragraphs, enough to run past one
        // page, can be added inside the same group. The brace is put back after the loop.
        QByteArray rtf = kLetter.chopped(1);
        for (int i = 0; i < 120; ++i)
            rtf += "\\pard Line of text number " + QByteArray::number(i) + ".\\par\n";
        rtf += '}';
        RichTextBox box;
        QTextCursor cursor(box.document());
        // The local variable rtf hides nothing here: in front of "::" only namespaces and types
        // are looked up.
        rtf::insertRtf(cursor, rtf, glyphBase());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
        {
            // The printer lives in its own block because the PDF must be finished, which its
            // destruction ensures, before pdftotext opens it.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printTextDocument(*box.document(), &printer);
        }
        QProcess extract;
        extract.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(extract.waitForFinished(60000));
        const QStringList pages = QString::fromUtf8(extract.readAllStandardOutput()).split(QLatin1Char('\f'));
        int printed = 0;
        for (const QString &page : pages) {
            // pdftotext puts a form feed after each page, so the split leaves an empty last entry
            // that is no page.
            if (page.trimmed().isEmpty())
                continue;
            ++printed;
            const QStringList lines = page.trimmed().split(QLatin1Char('\n'));
            // The header is the first printed line of each page and the footer the last. The
            // number must follow the page, so a fixed result from the file would fail on the
            // second one.
            QCOMPARE(lines.first().trimmed(), QStringLiteral("Page %1 of the letter").arg(printed));
            QCOMPARE(lines.last().trimmed(), QStringLiteral("Footer text"));
        }
        // Shows that the text did spill over; on a single page the numbering would hardly be
        // tested.
        QVERIFY(printed >= 2);
        const QString last = pages.at(printed - 1);
        QVERIFY(last.contains(QLatin1String("1. A bold note.")));
        QVERIFY(last.indexOf(QLatin1String("2. The endnote.")) > last.indexOf(QLatin1String("Line of text number 119.")));
    }

    void tooltipOverTheMarkShowsTheNote()
    {
        RichTextBox box;
        box.resize(600, 300);
        box.show();
        // The caret rectangles and the tooltip depend on a window that is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTextCursor cursor(box.document());
        rtf::insertRtf(cursor, kLetter, glyphBase());
        // The position is that of the character under the mouse. For the first case it is 9, the
        // digit 1; for the annotation it is the last letter of "text", just before its object.
        struct Case { int position; QString shown; };
        const QList<Case> cases = {
            {int(QStringLiteral("Body text").size()), QStringLiteral("A bold note.")},
            {int(QStringLiteral("Body text1# more").size()), QStringLiteral("The endnote.")},
            {int(QStringLiteral("Body text1# more2# and #marked# tex").size()), QStringLiteral("John Doe: A comment.")},
            {2, QString()},
        };
        for (const Case &c : cases) {
            QTextCursor at(box.document());
            at.setPosition(c.position);
            const QRect caret = box.cursorRect(at);
            // One pixel to the right of the caret lies within the character that follows the
            // position.
            const QPoint point(caret.left() + 1, caret.center().y());
            // The event is made by hand to avoid waiting for the hover delay. It goes to the
            // viewport, which is where a scroll area gets its mouse and help events.
            QHelpEvent help(QEvent::ToolTip, point, box.viewport()->mapToGlobal(point));
            QCoreApplication::sendEvent(box.viewport(), &help);
            if (c.shown.isEmpty()) {
                QVERIFY(!help.isAccepted()); // no note there: nothing is shown
            } else {
                QVERIFY(QToolTip::isVisible());
                // An annotation is shown with its author in front; numbered notes appear with
                // their text alone.
                QCOMPARE(QToolTip::text(), c.shown);
            }
            QToolTip::hideText();
        }
    }
};

// Supplies the main function with the application object that widgets and printing need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(RtfNotesTest)
#include "test_rtf_notes.moc"
