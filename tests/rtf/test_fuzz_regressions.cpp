// Inputs the fuzzer once crashed, hung or failed its round trip on: each
// must now load, be written and load again to the same document.
#include "DocumentStructure.h"
#include "TestSupport.h"
#include "Rtf.h"
#include "RtfReader.h"

#include <QBuffer>

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

class TestFuzzRegressions : public QObject
{
    Q_OBJECT

private slots:
    void survives_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(sourceDir() + QStringLiteral("/fuzz/regressions"));
        const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        int rows = 0;
        for (const QFileInfo &file : files) {
            if (file.fileName() == QLatin1String("README.md"))
                continue;
            QTest::newRow(qPrintable(file.fileName())) << file.absoluteFilePath();
            ++rows;
        }
        if (rows == 0)
            QTest::newRow("none") << QString();
    }
    void survives()
    {
        QFETCH(QString, path);
        if (path.isEmpty())
            QSKIP("fuzz/regressions holds no inputs");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();

        QTextCharFormat base;
        base.setFontFamilies({QStringLiteral("Ombrita")});
        base.setFontPointSize(15.75);
        QTextDocument document;
        QTextCursor cursor(&document);
        rtf::insertRtf(cursor, input, base);
        const QByteArray written = rtf::writeRtf(document);
        QVERIFY(written.startsWith("{\\rtf"));

        // Reading is stable: what a saved document reads back as, saving
        // and reading again gives once more, characters and formats alike.
        QTextDocument reread;
        QTextCursor rereadCursor(&reread);
        rtf::insertRtf(rereadCursor, written, base);
        QCOMPARE(reread.toRawText(), document.toRawText());
        QCOMPARE(documentStructure(reread), documentStructure(document)); // tables and lists
        QCOMPARE(rtf::writeRtf(reread), written);

        // Open streams the file through a window, on one thread or two: it
        // must give the very document the whole read gives, whatever the
        // window's size and wherever its edges fall.
        if (!rtf::isRtf(input))
            return;
        for (const rtf::ReadMode mode : {rtf::ReadMode::OneThread, rtf::ReadMode::TwoThreads}) {
            for (qsizetype chunk = 1; chunk <= 11; ++chunk) {
                QBuffer buffer;
                buffer.setData(input);
                QVERIFY(buffer.open(QIODevice::ReadOnly));
                QTextDocument streamed;
                QTextCursor streamedCursor(&streamed);
                const rtf::StreamWindow window{qsizetype(4 + chunk % 5), chunk};
                rtf::readRtf(streamedCursor, buffer, base, mode, window);
                QCOMPARE(streamed.toRawText(), document.toRawText());
                QCOMPARE(rtf::writeRtf(streamed), written);
            }
        }
    }
};

QTEST_MAIN(TestFuzzRegressions)
#include "test_fuzz_regressions.moc"
