// The platform layer: the rich-text box's editing operations, the common
// dialog and the twips conversion.
#include "CommonDialog.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "Twips.h"

#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// `to` is an end position, not a length: 4 and 7 select the three characters 4, 5 and 6. The caret
// ends at `to`.
void select(RichTextBox &box, int from, int to)
{
    QTextCursor c = box.textCursor();
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
}
} // namespace

// Each test builds its own box or dialog, so the tests share no state and can run in any order.
class PlatformTest : public QObject
{
    Q_OBJECT
private slots:
    void textKeepsEveryCodeOnePositionEach();
    void setTextDropsFormatting();
    void selectionOperations();
    void stylesReadTrueOnlyWhenWholeSelectionHasThem();
    void alignmentOfSelectedParagraphs();
    void findSelectsMatchingCase();
    void backColorBelongsToTheBox();
    void cancelErrorRaises32755_data();
    void cancelErrorRaises32755();
    void cancelNeverReturnsEarlierName();
    void colourIsKeptBetweenUses();
    void filterBecomesQtFilter();
    void twipsAtScreenDpi();
};

// Fills the box with every code from 1 to 255 except the two line-break codes, 253 characters, and
// expects each back unchanged. Position and text index must agree, since callers use one as the
// other.
void PlatformTest::textKeepsEveryCodeOnePositionEach()
{
    RichTextBox box;
    QString all;
    // Line feed and carriage return are left out because they would split the text into paragraphs
    // instead of standing as characters.
    for (int code = 1; code < 256; ++code)
        if (code != '\n' && code != '\r')
            all += QChar(code);
    box.setText(all + "\nsecond");
    QCOMPARE(box.Text(), all + "\nsecond");
    QCOMPARE(box.TextLength(), box.Text().size());
    // QTextDocument's own plain-text conversion gives an ordinary blank for code 160, so Text()
    // cannot simply pass that result on.
    QVERIFY(box.Text().contains(QChar(160))); // not turned into a blank
    box.setSelStart(box.TextLength());
    QCOMPARE(box.SelStart(), box.Text().size());
    QCOMPARE(box.SelLength(), 0);
}

void PlatformTest::setTextDropsFormatting()
{
    RichTextBox box;
    // These set the box's base font; the setSel calls below change only the selected text. setText
    // must bring back the base size, 15.75, and not the 30 of the text it replaces.
    box.setFontName("Ombrita");
    box.setFontSize(15.75);
    box.setText("abc");
    box.selectAll();
    box.setSelBold(true);
    box.setSelFontSize(30);
    box.setText("xyz");
    box.selectAll();
    QVERIFY(!box.SelBold());
    // Reads the size from the document's first fragment, so the result does not depend on the
    // box's own SelFontSize.
    QCOMPARE(QTextCursor(box.document()).block().begin().fragment().charFormat().fontPointSize(), 15.75);
}

void PlatformTest::selectionOperations()
{
    RichTextBox box;
    box.setText("one two three");
    select(box, 4, 7);
    QCOMPARE(box.SelLength(), 3);
    QCOMPARE(box.SelText(), QString("two"));
    // Setting empty text deletes the selection; the blanks on both sides of "two" stay, hence the
    // double blank.
    box.setSelText("");
    QCOMPARE(box.Text(), QString("one  three"));
    select(box, 0, 3);
    box.setSelFontSize(20);
    box.setSelColor(QColor(10, 20, 30));
    QCOMPARE(box.SelFontSize(), 20.0);
    QCOMPARE(box.SelColor(), QColor(10, 20, 30));
    // With nothing selected, the size applies to what is typed next.
    box.setSelStart(box.TextLength());
    box.setSelFontSize(8);
    box.insertPlainText("z");
    // Selects just the "z" typed after the size was set, to read the size it was given.
    select(box, box.TextLength() - 1, box.TextLength());
    QCOMPARE(box.SelFontSize(), 8.0);
}

void PlatformTest::stylesReadTrueOnlyWhenWholeSelectionHasThem()
{
    RichTextBox box;
    box.setText("abcdef");
    select(box, 0, 3);
    box.setSelBold(true);
    box.setSelItalic(true);
    box.setSelUnderline(true);
    QVERIFY(box.SelBold() && box.SelItalic() && box.SelUnderline());
    // Covers "cde", of which only "c" was styled, so each style must read false.
    select(box, 2, 5); // partly styled
    QVERIFY(!box.SelBold());
    QVERIFY(!box.SelItalic());
    QVERIFY(!box.SelUnderline());
    // Toggling writes the negation: a mixed selection becomes all bold, then none.
    box.setSelBold(!box.SelBold());
    QVERIFY(box.SelBold());
    box.setSelBold(!box.SelBold());
    QVERIFY(!box.SelBold());
    // "ab" lay outside the second selection, so the toggling above must have left it bold.
    select(box, 0, 2);
    QVERIFY(box.SelBold());
}

void PlatformTest::alignmentOfSelectedParagraphs()
{
    RichTextBox box;
    box.setText("first\nsecond\nthird");
    // "first" fills positions 0 to 4, its break is 5, and "second" starts at 6. The range 2 to 8
    // covers neither paragraph fully, yet both must be aligned as wholes.
    select(box, 2, 8); // touches the first two paragraphs
    box.setSelAlignment(2);
    QCOMPARE(box.SelAlignment(), 2);
    QTextBlock block = box.document()->begin();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(block.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The third paragraph, which the selection does not reach, must keep its alignment.
    QVERIFY(!(block.next().next().blockFormat().alignment() & Qt::AlignHCenter));
    box.setSelAlignment(1);
    QCOMPARE(box.SelAlignment(), 1);
    box.setSelAlignment(0);
    QCOMPARE(box.SelAlignment(), 0);
}

void PlatformTest::findSelectsMatchingCase()
{
    // "a" and "A" are different glyphs, so letter case must match.
    RichTextBox box;
    box.setText("Kaka kaTal KATAL");
    box.setSelStart(0);
    // A search that ignored case would stop at "kaTal", position 5, before reaching "KATAL" at 11.
    QCOMPARE(box.Find("KATAL"), 11);
    QCOMPARE(box.SelText(), QString("KATAL"));
    // Back to the start, because the next word lies before the match just selected.
    box.setSelStart(0);
    QCOMPARE(box.Find("kaTal"), 5);
    QCOMPARE(box.SelText(), QString("kaTal"));
    QCOMPARE(box.Find("absent"), -1);
    QCOMPARE(box.SelText(), QString("kaTal")); // nothing found: the selection stays
}

// The background is the box's, not the document's: it is what the box
// paints whatever text it is given, and no file carries it.
void PlatformTest::backColorBelongsToTheBox()
{
    const QColor green(12, 200, 34);
    QTemporaryDir dir;
    const QString file = dir.filePath("letter.TLO");
    {
        QFile rtf(file);
        QVERIFY(rtf.open(QIODevice::WriteOnly));
        // A small RTF file that carries a text colour but no background, so loading it gives the
        // box no reason to change its own.
        rtf.write("{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\cf1 loaded\\par}");
    }
    RichTextBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText("abc");
    box.setBackColor(green);
    // A corner the few words never reach, as the box paints it.
    const auto painted = [&] {
        return box.viewport()->grab().toImage().pixelColor(box.viewport()->width() - 5,
                                                           box.viewport()->height() - 5);
    };
    QCOMPARE(painted(), green);

    // The background must survive each way the content can change here: new text, a loaded file
    // and typing.
    box.setText("new text");
    QCOMPARE(painted(), green);
    QString error;
    QVERIFY2(box.LoadFile(file, &error), qPrintable(error));
    QCOMPARE(box.Text(), QStringLiteral("loaded"));
    QCOMPARE(painted(), green);
    box.setFocus();
    // The letter lands in front of "loaded", which also shows that the caret is at the start after
    // a load.
    QTest::keyClick(&box, Qt::Key_A);
    QCOMPARE(box.Text(), QStringLiteral("aloaded"));
    QCOMPARE(painted(), green);
    QCOMPARE(box.BackColor(), green);

    const QString saved = dir.filePath("saved.TLO");
    QVERIFY2(box.SaveFile(saved, &error), qPrintable(error));
    QFile written(saved);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Looks for the colour as an RTF colour table entry, then for the control words that would
    // carry a page or paragraph background.
    QVERIFY2(!bytes.contains("\\red12\\green200\\blue34"), bytes.constData());
    QVERIFY2(!bytes.contains("\\background") && !bytes.contains("\\cbpat"), bytes.constData());
    // A second box reading the saved file must not take on the green, the same rule seen from the
    // reading side.
    RichTextBox reread;
    QVERIFY(reread.LoadFile(saved, &error));
    QVERIFY(reread.BackColor() != green);
}

void PlatformTest::cancelErrorRaises32755_data()
{
    QTest::addColumn<QString>("which");
    QTest::newRow("open") << "open";
    QTest::newRow("save") << "save";
    QTest::newRow("print") << "print";
    QTest::newRow("colour") << "colour";
}

// Each kind of dialog is shown and cancelled twice: with CancelError off the call must simply
// return, with it on it must throw a CommonDialogError.
void PlatformTest::cancelErrorRaises32755()
{
    QFETCH(QString, which);
    QWidget owner;
    CommonDialog cd1(&owner);
    ScriptedInteraction scripted; // answers every dialog with a cancel
    const auto show = [&] {
        if (which == "open") cd1.ShowOpen();
        else if (which == "save") cd1.ShowSave();
        else if (which == "print") cd1.ShowPrinter();
        else cd1.setAction(3);
    };
    cd1.CancelError = false;
    show(); // no error without CancelError
    cd1.CancelError = true;
    // Stays 0 if nothing is thrown, so a missing exception fails the comparison below.
    int number = 0;
    try {
        show();
    } catch (const CommonDialogError &error) {
        number = error.Number;
    }
    QCOMPARE(number, 32755);
    // Both calls must really have asked for a dialog; otherwise the silent first call could pass
    // by doing nothing.
    QCOMPARE(scripted.shown.size(), 2);
    QCOMPARE(scripted.shown.at(0).parent, &owner);
}

void PlatformTest::cancelNeverReturnsEarlierName()
{
    QWidget owner;
    CommonDialog cd1(&owner);
    ScriptedInteraction scripted;
    // The first request is answered with a name, the second with an empty one, which counts as a
    // cancel.
    scripted.fileAnswers << "/tmp/a.TLO" << "";
    cd1.ShowOpen();
    QCOMPARE(cd1.FileName, QString("/tmp/a.TLO"));
    cd1.ShowOpen();
    // The name from the first use must be cleared, so that a caller testing FileName after a
    // cancel does not act on the earlier file.
    QCOMPARE(cd1.FileName, QString());
}

void PlatformTest::colourIsKeptBetweenUses()
{
    QWidget owner;
    CommonDialog cd1(&owner);
    ScriptedInteraction scripted;
    QCOMPARE(cd1.Color, QColor(0, 0, 0)); // black until a colour is chosen
    // The second answer, nullopt, is the cancel. Unlike FileName, Color keeps its earlier value
    // then.
    scripted.colorAnswers << QColor(255, 0, 0) << std::nullopt;
    cd1.setAction(3);
    QCOMPARE(cd1.Color, QColor(255, 0, 0));
    cd1.setAction(3); // cancelled: the colour held before stays
    QCOMPARE(cd1.Color, QColor(255, 0, 0));
}

void PlatformTest::filterBecomesQtFilter()
{
    QWidget owner;
    CommonDialog cd1(&owner);
    // The filter alternates description and pattern, separated by bars. This description already
    // ends in its pattern in brackets, so the pattern must not be added again.
    cd1.Filter = "Tulivo Files (*.TLO)|*.TLO";
    QCOMPARE(cd1.qtNameFilter(), QString("Tulivo Files (*.TLO)"));
    // "Text" lacks its patterns, so they are added in brackets, with blanks in place of
    // semicolons; the pairs are then joined by Qt's double semicolon.
    cd1.Filter = "Text|*.txt;*.text|All (*.*)|*.*";
    QCOMPARE(cd1.qtNameFilter(), QString("Text (*.txt *.text);;All (*.*)"));
}

void PlatformTest::twipsAtScreenDpi()
{
    const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
    // An inch is 1440 twips, so this many twips must give the screen's dots per inch.
    QCOMPARE(twipsToPixels(1440), qRound(dpi));
    // Exact pixel numbers hold only at 96 dots per inch, where a pixel is 1440 / 96 = 15 twips:
    // 240 gives 16 and 495 gives 33.
    if (qFuzzyCompare(dpi, 96.0)) {
        QCOMPARE(twipsToPixels(15), 1);
        QCOMPARE(twipsRect(240, 240, 495, 495), QRect(16, 16, 33, 33));
    }
}

QTEST_MAIN(PlatformTest)
#include "test_platform.moc"
