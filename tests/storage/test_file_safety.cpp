// Reading and writing documents without losing or blocking anything: only
// regular files of a document's size are read, and a full disk says so.
#include "Form1.h"
#include "LoadMemory.h"
#include "RegularFileOpen.h"
#include "RichTextBox.h"
#include "RichTextBoxLoad.h"
#include "ScriptedInteraction.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QtTest>

#include <QTextDocument>

#include <atomic>
#include <new>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A pipe with no writer. Should a reader wait on it, a writer comes and
// goes after ten seconds, so a fault fails the test instead of hanging it.
class LonelyPipe
{
public:
    explicit LonelyPipe(const QString &path) : path_(QFile::encodeName(path))
    {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        watchdog_ = std::thread([this] {
            for (int i = 0; i < 100 && !done_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            while (!done_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    ~LonelyPipe()
    {
        done_ = true;
        watchdog_.join();
    }
    bool made() const { return made_; }

private:
    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> done_{false};
    std::thread watchdog_;
};

// Lets this process map only `more` bytes beyond what it maps now.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 more)
    {
        getrlimit(RLIMIT_AS, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = rlim_t(mappedNow() + more);
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &previous_); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    static qint64 mappedNow()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmSize:"))
                    return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
            }
        }
        return qint64(4) << 30;
    }
    rlimit previous_{};
};

// A file whose reading runs out of memory once `readable` bytes are read,
// as an allocation of the reader would.
class MemoryLosingFile : public QFile
{
public:
    MemoryLosingFile(const QString &path, qint64 readable) : QFile(path), left_(readable) {}

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (left_ <= 0)
            throw std::bad_alloc();
        const qint64 read = QFile::readData(data, qMin(maxSize, left_));
        left_ -= qMax<qint64>(0, read);
        return read;
    }

private:
    qint64 left_;
};

// A frame with one document window holding "kept text".
struct Workbench
{
    frmMain frame;
    ScriptedInteraction scripted;
    QTemporaryDir dir;
    Form1 *doc = nullptr;

    Workbench()
    {
        frame.menuItem(QStringLiteral("new"))->trigger();
        doc = frame.activeDocument();
        doc->T1->setText(QStringLiteral("kept text"));
    }
};

QByteArray longDocument()
{
    QByteArray body = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (int i = 0; i < 4000; ++i)
        body += "Paragraph " + QByteArray::number(i) + " of a long document.\\par ";
    return body + "}";
}

} // namespace

class FileSafetyTest : public QObject
{
    Q_OBJECT
private slots:
    // File > Open, the command line and a hand-over all read through the
    // one load: a pipe gets its error message at once, and nothing waits.
    void pipeIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the box's load") << "load";
        QTest::newRow("File > Open") << "open";
        QTest::newRow("the command line") << "startup";
        QTest::newRow("a hand-over") << "handover";
    }
    void pipeIsRefusedAtOnce()
    {
        QFETCH(QString, how);
        Workbench w;
        const QString fifo = w.dir.filePath(QStringLiteral("pipe.TLO"));
        LonelyPipe pipe(fifo);
        QVERIFY(pipe.made());
        QElapsedTimer clock;
        clock.start();
        if (how == "load") {
            QString error;
            QVERIFY(!w.doc->T1->LoadFile(fifo, &error));
            QVERIFY2(error.startsWith("Cannot read") && error.contains("pipe.TLO") && error.contains("not a regular file"),
                     qPrintable(error));
        } else {
            w.scripted.messageAnswers << MsgAnswer::OK;
            if (how == "open") {
                w.scripted.fileAnswers << fifo;
                w.frame.menuItem(QStringLiteral("open"))->trigger();
            } else if (how == "startup") {
                w.frame.setStartupFiles({fifo});
                QVERIFY(w.frame.loadAndShow());
            } else {
                QVERIFY(w.frame.loadAndShow());
                w.frame.openHandedOverFiles({fifo});
            }
            QCOMPARE(w.scripted.messages().size(), 1);
            QCOMPARE(w.scripted.messages().at(0).icon, MsgIcon::Critical);
            QVERIFY(w.scripted.messages().at(0).text.startsWith("Cannot read"));
            QCOMPARE(w.frame.workspace()->subWindowList().size(), 1); // no window for the pipe
        }
        QVERIFY2(clock.elapsed() < 5000, "the load waited on the pipe");
        QCOMPARE(w.doc->T1->Text(), QString("kept text"));
        QCOMPARE(w.scripted.unscripted, 0);
    }

    void deviceIsRefused()
    {
        RichTextBox box;
        box.setText(QStringLiteral("kept text"));
        QString error;
        QVERIFY(!box.LoadFile(QStringLiteral("/dev/zero"), &error)); // would never end
        QVERIFY2(error.contains("not a regular file"), qPrintable(error));
        QCOMPARE(box.Text(), QString("kept text"));
    }

    // Refused before a byte is read: a sparse file takes no room at all.
    void oversizedFileIsRefusedUpFront()
    {
        QTemporaryDir dir;
        const QString huge = dir.filePath(QStringLiteral("huge.TLO"));
        QFile file(huge);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(kMaxDocumentFileBytes + 1));
        file.close();
        RichTextBox box;
        box.setText(QStringLiteral("kept text"));
        QString error;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!box.LoadFile(huge, &error));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY2(error.contains("too large") && error.contains("256 MB"), qPrintable(error));
        QCOMPARE(box.Text(), QString("kept text"));

        // At the limit itself the file is opened.
        QFile limit(huge);
        QVERIFY(limit.open(QIODevice::ReadWrite));
        QVERIFY(limit.resize(kMaxDocumentFileBytes));
        limit.close();
        QFile opened(huge);
        QCOMPARE(openRegularFileForReading(opened), QString());
        QVERIFY(opened.isOpen());
    }

    // Open of a file the memory cannot hold: the window keeps what it had,
    // and the user is told.
    void outOfMemoryLeavesTheWindowAsItWas()
    {
        Workbench w;
        const QString big = w.dir.filePath(QStringLiteral("big.TLO"));
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(200) << 20));
        file.close();
        w.scripted.fileAnswers << big;
        w.scripted.messageAnswers << MsgAnswer::OK;
        {
            AddressSpaceLimit limit(qint64(400) << 20);
            w.frame.menuItem(QStringLiteral("open"))->trigger();
        }
        QCOMPARE(w.scripted.messages().size(), 1);
        QVERIFY2(w.scripted.messages().at(0).text.contains("not enough memory"), qPrintable(w.scripted.messages().at(0).text));
        QCOMPARE(w.doc->T1->Text(), QString("kept text"));
        QTest::keyClicks(w.doc->T1, QStringLiteral("!"));
        QCOMPARE(w.doc->T1->Text().size(), 10);
    }

    // Out of memory part-way, on the one reading thread of a small file or
    // on either thread of a large one: the box keeps its document.
    void outOfMemoryPartWayKeepsTheBox_data()
    {
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("one thread") << 200;
        QTest::newRow("two threads") << 40000;
    }
    void outOfMemoryPartWayKeepsTheBox()
    {
        QFETCH(int, paragraphs);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.TLO"));
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < paragraphs; ++i)
            rtf += "a paragraph of words {\\b in bold}\\par ";
        writeFileBytes(path, rtf + "}");
        RichTextBox box;
        QTest::keyClicks(&box, QStringLiteral("kept"));
        QTextDocument *before = box.document();
        MemoryLosingFile file(path, rtf.size() / 2);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(loadIntoBox(box, file), notEnoughMemoryToLoad());
        QCOMPARE(box.document(), before);
        QCOMPARE(box.Text(), QString("kept"));
        QVERIFY(box.document()->isUndoAvailable());
    }

    // A file the memory cannot take is refused before the load begins, as
    // the text document would not survive running out part-way.
    void memoryIsReckonedUpFront()
    {
        QVERIFY(memoryEnoughToLoad(1 << 20));
        {
            AddressSpaceLimit limit(qint64(100) << 20);
            QVERIFY(!memoryEnoughToLoad(qint64(50) << 20));
            QVERIFY(memoryEnoughToLoad(qint64(1) << 20));
        }
        QVERIFY(memoryToLoad(qint64(50) << 20) > qint64(182) << 20); // the peak measured for 50 MB
    }

    // A full disk is named as such, and the file the save would replace
    // keeps its old bytes: through a file beside it, and written in place
    // where the disk has no room left for another file.
    void fullDiskSaysSoAndKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<int>("room"); // bytes left: room for part of a write is what Qt has no words for
        QTest::newRow("beside, no room") << false << 0;
        QTest::newRow("beside, room for a part") << false << 8192;
        QTest::newRow("in place, no room") << true << 0;
        QTest::newRow("in place, room for a part") << true << 8192;
    }
    void fullDiskSaysSoAndKeepsTheOldFile()
    {
        QFETCH(bool, inPlace);
        QFETCH(int, room);
        SmallDisk disk(256, inPlace ? 3 : 0);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString target = disk.filePath(QStringLiteral("letter.TLO"));
        writeFileBytes(target, "the old file");
        disk.fill(room);
        RichTextBox box;
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("long.TLO"));
        writeFileBytes(source, longDocument());
        QVERIFY(box.LoadFile(source));
        QString error;
        QVERIFY(!box.SaveFile(target, &error));
        QVERIFY2(error.contains("No space left on device") || error.contains("disk is full"), qPrintable(error));
        QVERIFY2(!error.contains("Unknown error"), qPrintable(error));
        QCOMPARE(readFileBytes(target), QByteArray("the old file"));
    }
};

QTEST_MAIN(FileSafetyTest)
#include "test_file_safety.moc"
