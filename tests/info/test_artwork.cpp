// The pictures in resources/ are exactly what tools/make_artwork.py draws, so
// the script stays the one way to change them.
#include "TestSupport.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class ArtworkTest : public QObject
{
    Q_OBJECT
private slots:
    void scriptDrawsTheStoredPictures();
};

void ArtworkTest::scriptDrawsTheStoredPictures()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir out;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(python, {sourceDir() + QStringLiteral("/tools/make_artwork.py"), out.path()});
    QVERIFY2(process.waitForFinished(600000), "the script did not finish");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAll().constData());
    // Pixels, not bytes: another zlib may pack the same picture differently.
    for (const char *name : {"logo.png", "face.png", "title.png"}) {
        const QImage drawn(QDir(out.path()).filePath(QLatin1String(name)));
        const QImage stored(sourceDir() + QStringLiteral("/resources/pictures/") + QLatin1String(name));
        QVERIFY2(!drawn.isNull() && !stored.isNull(), name);
        QVERIFY2(drawn == stored, name);
    }
}

QTEST_MAIN(ArtworkTest)
#include "test_artwork.moc"
