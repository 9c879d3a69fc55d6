// The status bar says when the glyph font is missing. Fontconfig reads its
// fonts when a process starts, so each case starts this executable again as
// the program, under a private fontconfig folder: one holding only an
// ordinary font, one holding also a stand-in font whose family is "Ombrita".
// The started copy builds the main frame, shows it and reports its panel.
#include "GlyphFont.h"
#include "StatusBar.h"
#include "frmMain.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cstdio>

namespace {

const char *const kProbeVariable = "TULIVO_GLYPH_PANEL_PROBE";

// In the started copy: the frame as the program shows it, and its panel.
int reportPanel(int argc, char **argv)
{
    QApplication app(argc, argv);
    frmMain frame;
    frame.show();
    QTest::qWait(50);
    QLabel *panel = frame.sbStatusBar->glyphFontPanel();
    // The restored frame is narrower than the bar's panels: the panel must
    // not widen the bar's least width, or a window manager no longer
    // maximizes the frame that grew past the size it was given.
    const int barWidth = frame.sbStatusBar->minimumSizeHint().width();
    const bool wasVisible = panel->isVisible();
    panel->hide();
    QApplication::processEvents();
    const int barWidthWithout = frame.sbStatusBar->minimumSizeHint().width();
    if (wasVisible)
        panel->show();
    QTextStream out(stdout);
    out << "installed=" << (glyphFontInstalled() ? 1 : 0) << '\n'
        << "visible=" << (wasVisible ? 1 : 0) << '\n'
        << "widensBar=" << (barWidth - barWidthWithout > 12 ? 1 : 0) << '\n'
        << "takesFocus=" << (panel->focusPolicy() != Qt::NoFocus || QApplication::focusWidget() == panel ? 1 : 0)
        << '\n'
        << "modal=" << (QApplication::activeModalWidget() ? 1 : 0) << '\n'
        << "text=" << panel->text() << '\n'
        << "tooltip=" << panel->toolTip() << '\n';
    return 0;
}

QString systemFontFile(const QString &family)
{
    QProcess p;
    p.start(QStringLiteral("fc-match"), {QStringLiteral("-f"), QStringLiteral("%{file}"), family});
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

class GlyphFontPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingFontIsShown();
    void installedFontLeavesPanelEmpty();

private:
    // Starts the program's frame with only the fonts in `fontFiles`; its report.
    QHash<QString, QString> startWithFonts(const QString &name, const QStringList &fontFiles);

    QTemporaryDir dir_;
    QString ordinaryFont_;
};

void GlyphFontPanelTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("fc-match")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("fontconfig's tools and python3 are needed");
    ordinaryFont_ = systemFontFile(QStringLiteral("Liberation Sans"));
    if (!ordinaryFont_.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive))
        QSKIP("no Liberation Sans TrueType file (fonts-liberation) to build on");
}

QHash<QString, QString> GlyphFontPanelTest::startWithFonts(const QString &name, const QStringList &fontFiles)
{
    const QString root = dir_.filePath(name);
    QDir().mkpath(root + QStringLiteral("/fonts"));
    QDir().mkpath(root + QStringLiteral("/cache"));
    for (const QString &file : fontFiles)
        QFile::copy(file, root + QStringLiteral("/fonts/") + QFileInfo(file).fileName());
    QFile conf(root + QStringLiteral("/fonts.conf"));
    if (!conf.open(QIODevice::WriteOnly))
        return {};
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                              "<fontconfig>\n  <dir>%1/fonts</dir>\n  <cachedir>%1/cache</cachedir>\n"
                              "</fontconfig>\n")
                   .arg(root)
                   .toUtf8());
    conf.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FONTCONFIG_FILE"), conf.fileName());
    env.insert(QString::fromLatin1(kProbeVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QCoreApplication::applicationFilePath(), {});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    QHash<QString, QString> report;
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            report.insert(line.left(equals), line.mid(equals + 1));
    }
    return report;
}

void GlyphFontPanelTest::missingFontIsShown()
{
    const QHash<QString, QString> report = startWithFonts(QStringLiteral("missing"), {ordinaryFont_});
    QCOMPARE(report.value(QStringLiteral("installed")), QStringLiteral("0"));
    QCOMPARE(report.value(QStringLiteral("visible")), QStringLiteral("1"));
    QCOMPARE(report.value(QStringLiteral("text")), QStringLiteral("No Ombrita font"));
    const QString tooltip = report.value(QStringLiteral("tooltip"));
    QVERIFY2(tooltip.contains(QLatin1String("\"Ombrita\"")) && tooltip.contains(QLatin1String("Latin letters"))
                 && tooltip.contains(QLatin1String("until it is installed")),
             qPrintable(tooltip));
    // It informs only: no focus, no question.
    QCOMPARE(report.value(QStringLiteral("takesFocus")), QStringLiteral("0"));
    QCOMPARE(report.value(QStringLiteral("modal")), QStringLiteral("0"));
    QCOMPARE(report.value(QStringLiteral("widensBar")), QStringLiteral("0"));
}

void GlyphFontPanelTest::installedFontLeavesPanelEmpty()
{
    const QString standIn = dir_.filePath(QStringLiteral("Ombrita.ttf"));
    const int made = QProcess::execute(QStringLiteral("python3"),
                                       {QStringLiteral(TULIVO_SOURCE_DIR "/tests/support/make_standin_font.py"),
                                        ordinaryFont_, standIn, glyphFontName()});
    QCOMPARE(made, 0);
    const QHash<QString, QString> report = startWithFonts(QStringLiteral("installed"), {ordinaryFont_, standIn});
    QCOMPARE(report.value(QStringLiteral("installed")), QStringLiteral("1"));
    QCOMPARE(report.value(QStringLiteral("text")), QString());
    QCOMPARE(report.value(QStringLiteral("tooltip")), QString());
    QCOMPARE(report.value(QStringLiteral("visible")), QStringLiteral("0"));
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kProbeVariable))
        return reportPanel(argc, argv);
    QApplication app(argc, argv);
    GlyphFontPanelTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_glyph_font_panel.moc"
