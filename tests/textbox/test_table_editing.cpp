// A document with a table in a document window: typed text goes into the
// cell that holds the caret, the on-screen keys append after the table as
// anywhere else, Text gives the rows as tab-separated lines whose indexes
// are caret positions, Find finds text in cells, and a recovery copy keeps
// the table.
#include "DocumentSnapshot.h"
#include "DocumentStructure.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "Rtf.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTextTable>
#include <QtTest>

namespace {

// Two rows of two cells between two plain paragraphs. The last cell holds two paragraphs, D and E,
// so a line break in Text can come from inside a cell as well as from the end of a row.
const QByteArray kTable = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 top\\par"
                          "\\trowd\\cellx1500\\cellx3000\\intbl A\\cell B\\cell\\row"
                          "\\trowd\\cellx1500\\cellx3000\\intbl C\\cell D\\par E\\cell\\row\\pard end\\par}";

} // namespace

// init opens a new form for each test, loads kTable into its box T1 and looks up the table;
// cleanup deletes the form. The tests can therefore edit freely without affecting one another.
class TestTableEditing : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        form = new Form1;
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("table.tlo"));
        // The same path is written again before each test, so each load starts from the unedited
        // table.
        writeFileBytes(path, kTable);
        QVERIFY(form->T1->LoadFile(path)); // as Open reads it
        // A table is a child frame of the document's root frame. An empty list gives a null
        // pointer, so a load that lost the table fails at the check below instead of crashing.
        table = form->T1->textCursor().document()->rootFrame()->childFrames().isEmpty()
            ? nullptr
            : qobject_cast<QTextTable *>(form->T1->document()->rootFrame()->childFrames().first());
        QVERIFY(table);
    }
    void cleanup()
    {
        delete form;
        form = nullptr;
    }

    // The expected text has 4 + 4 + 4 + 2 + 3 = 17 characters, a tab between cells and a newline
    // after a row or paragraph. Other tests here pass an index from Text to setSelStart, which
    // works only while both counts agree.
    void textGivesRowsAsLines()
    {
        const QString text = form->T1->Text();
        QCOMPARE(text, QStringLiteral("top\nA\tB\nC\tD\nE\nend"));
        QCOMPARE(text.size(), form->T1->TextLength()); // one character per caret position
    }

    // Puts the caret after B and sends real key events to the box. The cell is read through the
    // table and then through Text, so a letter that landed beside the table, or a Backspace that
    // broke its grid, would show.
    void typingGoesIntoTheCell()
    {
        RichTextBox *box = form->T1;
        QTextCursor cursor = table->cellAt(0, 1).lastCursorPosition();
        box->setTextCursor(cursor);
        QTest::keyClicks(box, QStringLiteral("xy"));
        QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Bxy"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Bx"));
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(box->Text(), QStringLiteral("top\nA\tBx\nC\tD\nE\nend"));
    }

    void onScreenKeysAppendAfterTheTable()
    {
        RichTextBox *box = form->T1;
        // If the button typed at the caret, the k would go into the cell with A; the last check
        // makes sure that cell is untouched.
        box->setTextCursor(table->cellAt(0, 0).firstCursorPosition()); // the caret in a cell
        QTest::mouseClick(form->button(QStringLiteral("Command9")), Qt::LeftButton); // types 'k' at the end
        QCOMPARE(box->Text(), QStringLiteral("top\nA\tB\nC\tD\nE\nendk"));
        QCOMPARE(box->SelStart(), box->TextLength());
        QCOMPARE(table->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("A"));
    }

    // Paste goes through the reader whole: into a cell, and a table into a paragraph.
    void pasteIntoACellAndATableIntoAParagraph()
    {
        RichTextBox *box = form->T1;
        box->setTextCursor(table->cellAt(1, 0).lastCursorPosition());
        // The \par in the pasted text splits the cell into two paragraphs, Cxy and z. It must not
        // end the row, so the table still has two rows.
        box->setSelRTF(QStringLiteral("{\\rtf1\\ansi x{\\b y}\\par z}"));
        QCOMPARE(box->Text(), QStringLiteral("top\nA\tB\nCxy\nz\tD\nE\nend"));
        QCOMPARE(table->rows(), 2);

        const QString before = box->Text();
        // "end" now starts at 18, so the caret goes to 19, between e and nd. The table has to
        // split that paragraph: e stays before it and nd follows it.
        box->setSelStart(box->Text().indexOf(QStringLiteral("end")) + 1);
        box->setSelRTF(QStringLiteral("{\\rtf1\\ansi\\trowd\\cellx900\\cellx1800\\intbl p\\cell q\\cell\\row}"));
        QCOMPARE(box->Text(), before.chopped(3) + QStringLiteral("e\np\tq\nnd"));
        QCOMPARE(box->document()->rootFrame()->childFrames().size(), 2);
        // One undo has to take back the table and the split paragraph together, and leave the
        // earlier paste into the cell in place, since before was read after it.
        box->undo();
        QCOMPARE(box->Text(), before);
        QCOMPARE(box->document()->rootFrame()->childFrames().size(), 1);
    }

    void findFindsTextInCells()
    {
        RichTextBox *box = form->T1;
        box->setSelStart(0);
        const int found = box->Find(QStringLiteral("D"));
        QVERIFY(found > 0);
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("D"));
        // cellAt with a single number takes a document position, here the start of the selected
        // match, and D stands in the second column.
        QCOMPARE(table->cellAt(box->textCursor().selectionStart()).column(), 1);
        // The search goes on from the selected D, past the table. The index returned must be the
        // one in Text, 14, although cells lie before it.
        QCOMPARE(box->Find(QStringLiteral("end")), box->Text().indexOf(QStringLiteral("end")));
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("end"));
    }

    // Takes a snapshot, builds a second document from it and compares the two twice: by structure,
    // and by the RTF each one writes.
    void recoveryCopyKeepsTheTable()
    {
        QTextDocument *document = form->T1->document();
        const std::unique_ptr<DocumentSnapshot> snapshot = takeSnapshot(*document);
        QTextDocument rebuilt;
        QVERIFY(rebuildDocument(*snapshot, rebuilt));
        QCOMPARE(documentStructure(rebuilt), documentStructure(*document));
        QCOMPARE(rtf::writeRtf(rebuilt), rtf::writeRtf(*document));
    }

    // Merged cells, a nested table and a list: all of it comes back.
    void recoveryCopyKeepsMergesAndNesting()
    {
        // clvmgf in the first row and clvmrg in the second merge the first column downwards, itap2
        // puts a table inside a cell, and the third row has one cell as wide as both columns.
        const QByteArray rtf =
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list{\\listlevel\\levelnfc4}\\listid1}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
            "\\trowd\\clvmgf\\cellx1500\\cellx3000\\intbl tall\\cell x\\par"
            "\\pard\\intbl\\itap2 in\\nestcell{\\*\\nesttableprops\\trowd\\cellx900\\nestrow}"
            "\\pard\\intbl\\cell\\row\\trowd\\clvmrg\\cellx1500\\cellx3000\\intbl\\cell y\\cell\\row"
            "\\trowd\\cellx3000\\intbl wide\\cell\\row\\pard\\ls1 item\\par item\\par}";
        QTextDocument document;
        QTextCursor cursor(&document);
        rtf::insertRtf(cursor, rtf, QTextCharFormat());
        const QString structure = documentStructure(document);
        // Checks the source document before any copy is made. If the reader had dropped the merges
        // or the inner table, both documents would lack them and the comparisons below would still
        // pass. The text gives nesting level, row, column and span: T1[0,0 2x1] is a cell two rows
        // high, T1[2,0 1x2] one two columns wide.
        QVERIFY2(structure.contains(QLatin1String("T2[0,0 1x1] \"in\"")), qPrintable(structure));
        QVERIFY2(structure.contains(QLatin1String("T1[0,0 2x1] \"tall\"")), qPrintable(structure));
        QVERIFY2(structure.contains(QLatin1String("T1[2,0 1x2] \"wide\"")), qPrintable(structure));
        const std::unique_ptr<DocumentSnapshot> snapshot = takeSnapshot(document);
        QTextDocument rebuilt;
        QVERIFY(rebuildDocument(*snapshot, rebuilt));
        QCOMPARE(documentStructure(rebuilt), structure);
        QCOMPARE(rtf::writeRtf(rebuilt), rtf::writeRtf(document));
    }

private:
    ScriptedInteraction interaction;
    QTemporaryDir dir;
    Form1 *form = nullptr;
    // Belongs to the document in the box, so it is valid only as long as that document; init looks
    // it up anew.
    QTextTable *table = nullptr;
};

QTEST_MAIN(TestTableEditing)
#include "test_table_editing.moc"
