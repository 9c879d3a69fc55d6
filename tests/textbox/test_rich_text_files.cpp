// The rich-text box's files: what counts as RTF, a load that fails part-way,
// what a load leaves the box with, and saving where no new file can be made.
#include "RichTextBox.h"
#include "RichTextBoxLoad.h"
#include "TestSupport.h"
#include "Rtf.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kDocument = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Ombrita;}}\\f0\\fs28 one \\b two\\b0\\par three}";
const QString kDocumentText = QStringLiteral("one two\nthree");

// Whether position `at` of the box's text is bold.
bool boldAt(const RichTextBox &box, int at)
{
    QTextCursor c(box.document());
    c.setPosition(at + 1);
    return c.charFormat().fontWeight() >= QFont::Bold;
}

QString wholeRtf(RichTextBox &box)
{
    const QTextCursor kept = box.textCursor();
    box.selectAll();
    const QString rtf = box.SelRTF();
    box.setTextCursor(kept);
    return rtf;
}

#ifdef Q_OS_UNIX
// A file whose reads fail once `goodBytes` have been read, as a disk that
// breaks under the reading would: the file's descriptor is turned into one
// that cannot be read, so the failure takes QFile's own error path.
class BreakingFile : public QFile
{
public:
    BreakingFile(const QString &path, qint64 goodBytes) : QFile(path), left_(goodBytes) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (left_ == 0 && !broken_) {
            const int unreadable = ::open("/dev/null", O_WRONLY);
            ::dup2(unreadable, handle());
            ::close(unreadable);
            broken_ = true;
        }
        const qint64 got = QFile::readData(data, broken_ ? maxSize : qMin(maxSize, left_));
        if (got > 0 && !broken_)
            left_ -= got;
        return got;
    }

private:
    qint64 left_;
    bool broken_ = false;
};
#endif

// A folder that takes no new files while the files in it stay writable:
// read-only permissions for a normal user; for root, whom permissions do not
// stop, the immutable attribute, where the file system has it.
class ClosedFolder
{
public:
    explicit ClosedFolder(const QString &path) : path_(path)
    {
#ifdef Q_OS_UNIX
        if (::geteuid() == 0)
            immutable_ = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
        else
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(path + QStringLiteral("/probe"));
        closed_ = !probe.open(QIODevice::WriteOnly);
        if (!closed_)
            probe.remove();
#endif
    }
    ~ClosedFolder()
    {
        if (immutable_)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path_});
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool isClosed() const { return closed_; }

private:
    QString path_;
    bool immutable_ = false;
    bool closed_ = false;
};

} // namespace

class RichTextFilesTest : public QObject
{
    Q_OBJECT
private slots:
    void oddHeaderStillRtf_data();
    void oddHeaderStillRtf();
    void readFailingPartWayKeepsWindow_data();
    void readFailingPartWayKeepsWindow();
    void loadLeavesWorkingBox();
    void saveInClosedFolder_data();
    void saveInClosedFolder();
};

void RichTextFilesTest::oddHeaderStillRtf_data()
{
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<bool>("isRtf");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") << true;
    QTest::newRow("blank line") << QByteArray("\r\n") << true;
    QTest::newRow("spaces and tabs") << QByteArray("  \t ") << true;
    QTest::newRow("mark and blank lines") << QByteArray("\xEF\xBB\xBF\n\n ") << true;
    QTest::newRow("white space past a read's look-ahead") << QByteArray(10000, ' ') << true;
    QTest::newRow("a mark after white space") << QByteArray(" \xEF\xBB\xBF") << false;
    QTest::newRow("a word") << QByteArray("x") << false;
}

// A file, and the same as text handed to setSelRTF (as a paste does).
void RichTextFilesTest::oddHeaderStillRtf()
{
    QFETCH(QByteArray, lead);
    QFETCH(bool, isRtf);
    const QByteArray bytes = lead + kDocument;
    const QString asBytes = QString::fromLatin1(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    writeFileBytes(path, bytes);

    RichTextBox loaded;
    QString error;
    QVERIFY2(loaded.LoadFile(path, &error), qPrintable(error));
    RichTextBox pasted;
    pasted.setSelRTF(asBytes);
    // Text decoded from UTF-8 holds the byte-order mark as one character.
    RichTextBox decoded;
    const QString asText = QString::fromUtf8(bytes);
    decoded.setSelRTF(asText);
    for (RichTextBox *box : {&loaded, &pasted, &decoded}) {
        const QString source = box == &decoded ? asText : asBytes;
        if (isRtf) {
            QCOMPARE(box->Text(), kDocumentText);
            QVERIFY(boldAt(*box, 4) && !boldAt(*box, 0));
        } else {
            // No RTF: every byte is a glyph code, white space and markup too.
            QCOMPARE(box->Text(), source);
        }
    }
    QCOMPARE(rtf::isRtf(bytes), isRtf);
}

// A read that breaks off, in one pass or on the second thread of a large
// file, plain or RTF: the window keeps its text, formats, caret and undo.
void RichTextFilesTest::readFailingPartWayKeepsWindow_data()
{
#ifndef Q_OS_UNIX
    QSKIP("needs a file descriptor to break");
#endif
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("goodBytes");
    QByteArray large = "{\\rtf1{\\fonttbl{\\f0 Ombrita;}}\\f0 ";
    while (large.size() < 3 * 1024 * 1024)
        large += "\\b bold\\b0  plain \\'e1\\'e2\\par\n";
    large += '}';
    QTest::newRow("RTF, early") << kDocument << qint64(20);
    QTest::newRow("RTF, past the header") << (kDocument.left(kDocument.size() - 1) + QByteArray(20000, 'x') + '}')
                                          << qint64(10000);
    QTest::newRow("large RTF, past the first megabyte") << large << qint64(1500 * 1024);
    QTest::newRow("plain text") << QByteArray(100000, 'p') << qint64(50000);
}

void RichTextFilesTest::readFailingPartWayKeepsWindow()
{
#ifdef Q_OS_UNIX
    QFETCH(QByteArray, content);
    QFETCH(qint64, goodBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("breaking.TLO"));
    writeFileBytes(path, content);

    RichTextBox box;
    box.setSelRTF(QStringLiteral("{\\rtf1\\qc\\b kept\\b0  words\\par still}"));
    box.textCursor().insertText(QStringLiteral(" typed")); // an edit to undo
    QTextCursor caret = box.textCursor();
    caret.setPosition(2);
    caret.setPosition(7, QTextCursor::KeepAnchor);
    box.setTextCursor(caret);
    const QString textBefore = box.Text();
    const QString rtfBefore = wholeRtf(box);
    const QTextDocument *document = box.document();
    QVERIFY(document->isUndoAvailable());

    BreakingFile file(path, goodBytes);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString error = loadIntoBox(box, file);
    QVERIFY2(!error.isEmpty(), "a broken read reports its error");

    QCOMPARE(box.document(), document);
    QCOMPARE(box.Text(), textBefore);
    QCOMPARE(wholeRtf(box), rtfBefore);
    QCOMPARE(box.SelStart(), 2);
    QCOMPARE(box.SelLength(), 5);
    QCOMPARE(box.document()->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    QVERIFY(box.document()->isUndoAvailable());
    box.undo();
    QCOMPARE(box.Text(), QStringLiteral("kept words\nstill"));
#endif
}

// After a load the box is the one it was: its font, its signals, undo for
// what is typed next, and the old document freed.
void RichTextFilesTest::loadLeavesWorkingBox()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.TLO"));
    writeFileBytes(path, kDocument);

    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    box.textCursor().insertText(QStringLiteral("before"));
    QPointer<QTextDocument> old(box.document());
    const QFont defaultFont = box.document()->defaultFont();
    QSignalSpy textChanged(&box, &QTextEdit::textChanged);
    QSignalSpy undoAvailable(&box, &QTextEdit::undoAvailable);

    QString error;
    QVERIFY2(box.LoadFile(path, &error), qPrintable(error));
    QVERIFY(old.isNull());
    QCOMPARE(box.Text(), kDocumentText);
    QVERIFY(textChanged.count() > 0);
    QVERIFY(!undoAvailable.isEmpty() && !undoAvailable.last().at(0).toBool());
    QCOMPARE(box.document()->defaultFont(), defaultFont);
    QVERIFY(!box.document()->isUndoAvailable());
    QVERIFY(!box.document()->isModified());
    QCOMPARE(box.SelStart(), 0);
    QCOMPARE(box.currentCharFormat().fontFamilies().toStringList().value(0), QStringLiteral("Ombrita"));

    textChanged.clear();
    box.moveCursor(QTextCursor::End);
    box.textCursor().insertText(QStringLiteral("!"));
    QCOMPARE(textChanged.count(), 1);
    QVERIFY(box.document()->isUndoAvailable());
    QVERIFY(box.document()->isModified());
    box.undo();
    QCOMPARE(box.Text(), kDocumentText);
}

void RichTextFilesTest::saveInClosedFolder_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<qint64>("sizeLimit"); // 0: none
    QTest::addColumn<bool>("saved");
    QTest::newRow("existing file") << true << qint64(0) << true;
    QTest::newRow("new file") << false << qint64(0) << false;
    QTest::newRow("existing file, write breaks off") << true << qint64(4096) << false;
}

// In a folder that takes no new file, a file that is there is written in
// place; a write that breaks off leaves the old content.
void RichTextFilesTest::saveInClosedFolder()
{
    QFETCH(bool, exists);
    QFETCH(qint64, sizeLimit);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("closed"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/doc.TLO");
    const QByteArray old = "old content, longer than some saves: " + QByteArray(2000, 'o');
    if (exists)
        writeFileBytes(path, old);

    ClosedFolder closed(folder);
    if (!closed.isClosed())
        QSKIP("cannot close a folder to new files here (no chattr +i for root)");

    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setText(sizeLimit ? QString(100000, QLatin1Char('y')) : QStringLiteral("short"));
    box.selectAll();
    box.setSelBold(true);
    QString error;
    bool ok = false;
    if (sizeLimit) {
        FileSizeLimit limit(static_cast<rlim_t>(sizeLimit));
        ok = box.SaveFile(path, &error);
    } else {
        ok = box.SaveFile(path, &error);
    }
    QCOMPARE(ok, saved);
    QCOMPARE(error.isEmpty(), saved);
    if (!saved)
        QVERIFY2(error.contains(QLatin1String("doc.TLO")), qPrintable(error));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             exists ? QStringList{QStringLiteral("doc.TLO")} : QStringList());
    if (saved) {
        RichTextBox back;
        QVERIFY(back.LoadFile(path, &error));
        QCOMPARE(back.Text(), QStringLiteral("short"));
        QVERIFY(boldAt(back, 0));
        const QByteArray bytes = readFileBytes(path);
        QVERIFY2(bytes.endsWith("}") || bytes.endsWith("}\r\n") || bytes.endsWith("}\n"),
                 "the old file's longer tail is cut off");
    } else if (exists) {
        QCOMPARE(readFileBytes(path), old);
    }
}

QTEST_MAIN(RichTextFilesTest)
#include "test_rich_text_files.moc"
