// Places and sizes given in twips follow the screen's density: on a 200 %
// screen every place and size takes twice the device pixels, and fonts keep
// their sizes in points (so they grow with it). Each density is set up the
// way users do, through Qt's environment, in a child process of this test.
#include "Form1.h"
#include "frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QProcess>
#include <QtTest>

#include "RichTextBox.h"

namespace {
// One line: device pixel ratio, T1's place and size, the font box's width,
// the document window font's size in points and in pixels.
int measure(int argc, char **argv)
{
    QApplication app(argc, argv);
    frmMain frame;
    Form1 form;
    const QRect box = form.T1->geometry();
    const QFont font = form.font();
    std::printf("%g %d %d %d %d %d %g %d\n", form.devicePixelRatioF(), box.x(), box.y(), box.width(),
                box.height(), frame.Combo1->width(), font.pointSizeF(), QFontInfo(font).pixelSize());
    return 0;
}
} // namespace

class TwipsScalingTest : public QObject
{
    Q_OBJECT
private slots:
    void doublesAtTwoHundredPercent_data();
    void doublesAtTwoHundredPercent();
};

void TwipsScalingTest::doublesAtTwoHundredPercent_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("factor");

    QTest::newRow("100 %") << QStringList{} << 1;
    QTest::newRow("200 %, QT_SCALE_FACTOR") << QStringList{"QT_SCALE_FACTOR=2"} << 2;
    QTest::newRow("200 %, QT_SCREEN_SCALE_FACTORS") << QStringList{"QT_SCREEN_SCALE_FACTORS=2"} << 2;
    QTest::newRow("200 %, a 192 dpi screen") << QStringList{"QT_FONT_DPI=192"} << 2;
    QTest::newRow("200 %, a 192 dpi screen, Qt's scaling off")
        << QStringList{"QT_FONT_DPI=192", "QT_ENABLE_HIGHDPI_SCALING=0"} << 2;
    QTest::newRow("300 %, QT_SCALE_FACTOR") << QStringList{"QT_SCALE_FACTOR=3"} << 3;
}

void TwipsScalingTest::doublesAtTwoHundredPercent()
{
    QFETCH(QStringList, environment);
    QFETCH(int, factor);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_ENABLE_HIGHDPI_SCALING", "QT_USE_PHYSICAL_DPI"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QString &setting : environment)
        env.insert(setting.section('=', 0, 0), setting.section('=', 1));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--measure"});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList values = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
    QCOMPARE(values.size(), 8);
    const double ratio = values[0].toDouble();
    const auto devicePixels = [&](int i) { return qRound(values[i].toInt() * ratio); };

    // T1 lies at 120, 3360 twips, 11655 x 4095; the font box is 1815 twips
    // wide: at 100 % 15 twips a pixel.
    const int expected[] = {8, 224, 777, 273, 121};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(qAbs(devicePixels(i + 1) - expected[i] * factor) <= factor,
                 qPrintable(QString("value %1: %2 device pixels, not %3")
                                .arg(i + 1).arg(devicePixels(i + 1)).arg(expected[i] * factor)));
    // The document window's font: 11.25 points, 15 pixels at 100 %.
    QCOMPARE(values[6].toDouble(), 11.25);
    QVERIFY2(qAbs(devicePixels(7) - 15 * factor) <= factor, qPrintable(values.join(' ')));
}

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--measure") == 0)
        return measure(argc, argv);
    QApplication app(argc, argv);
    TwipsScalingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_twips_scaling.moc"
