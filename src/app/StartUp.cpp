#include "StartUp.h"

#include "ActiveGlyphMap.h"
#include "CommandLineOptions.h"
#include "ConvertCommand.h"
#include "RecoveryCopies.h"
#include "Resources.h"
#include "SingleInstance.h"
#include "MainFrameOpener.h"
#include "SpellingCheckCommand.h"
#include "ThumbnailCommand.h"
#include "frmMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <cstdio>

namespace {
// The converter's stderr carries one line per failed file and nothing else:
// Qt's own warnings (a missing runtime directory, fonts) are left out.
void keepOnlySeriousMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

QStringList startupFilePaths(const QStringList &arguments)
{
    QStringList paths;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument == QLatin1String("--glyph-map")) {
            ++i; // its value is the map, not a document
            continue;
        }
        if (argument.isEmpty() || (!optionsEnded && argument.startsWith(QLatin1Char('-'))))
            continue;
        paths << QFileInfo(argument).absoluteFilePath();
    }
    return paths;
}

QString startupGlyphMap(const QStringList &arguments)
{
    QString given;
    for (int i = 0; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--glyph-map") && i + 1 < arguments.size())
            given = arguments.at(++i);
        else if (argument.startsWith(QLatin1String("--glyph-map=")))
            given = argument.mid(int(sizeof("--glyph-map=")) - 1);
    }
    return given.isEmpty() ? given : QFileInfo(given).absoluteFilePath();
}

int runTulivo(int argc, char *argv[])
{
    QStringList arguments;
    int optionsEnd = argc; // Qt sees none of the names after "--" ("-reverse" may be a file)
    for (int i = 1; i < argc; ++i) {
        arguments.append(QString::fromLocal8Bit(argv[i]));
        if (optionsEnd == argc && arguments.last() == QLatin1String("--"))
            optionsEnd = i;
    }
    int qtArgc = optionsEnd;
    const QStringList afterOptions = arguments.mid(optionsEnd - 1);
    // Answered before Qt starts, so none of them needs a display. The
    // converter refuses what it does not know itself, with its own usage.
    const bool converting = isConvertInvocation(arguments) && !hasOption(arguments, "--help");
    if (const QString unknown = unknownOption(arguments); !unknown.isEmpty() && !converting)
        return refuseUnknownOption(unknown);
    if (hasOption(arguments, "--version")) {
        std::fputs(qPrintable(versionText()), stdout);
        return 0;
    }
    if (hasOption(arguments, "--help")) {
        std::fputs(qPrintable(helpText()), stdout);
        return 0;
    }
    if (isThumbnailInvocation(arguments)) {
        // File managers run it in the background: never a window, never a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(keepOnlySeriousMessages);
        QGuiApplication app(qtArgc, argv);
        return runThumbnailCommand(QGuiApplication::arguments().mid(1));
    }
    const bool checkSpelling = isSpellingCheckInvocation(arguments);
    if (checkSpelling || isConvertInvocation(arguments)) {
        // No display is needed for converting.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(keepOnlySeriousMessages);
        QApplication app(qtArgc, argv);
        QApplication::setApplicationName(QStringLiteral("Tulivo")); // its data folder is the program's
        const QStringList given = QApplication::arguments().mid(1) + afterOptions;
        return checkSpelling ? runSpellingCheck(given) : runConvertCommand(given);
    }
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("Tulivo"));
    QApplication::setDesktopFileName(QStringLiteral("org.moravel.Tulivo"));
    QStringList files = startupFilePaths(QApplication::arguments().mid(1) + afterOptions);
    unicode::ActiveGlyphMap::instance().setGivenMap(startupGlyphMap(QApplication::arguments().mid(1)));

    // A program already running for this user takes the files; this start
    // then ends before any window, and counts nothing.
    const bool newDocument = hasOption(arguments, "--new-document");
    SingleInstance instance;
    if (instance.handOver(files, newDocument))
        return 0;
    instance.listen();

    ensureResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tulivo.png")));
    setRecoveryCopiesEnabled(true);

    // Files handed over before the frame exists wait with the command line's.
    QPointer<frmMain> frame;
    QObject::connect(&instance, &SingleInstance::filesReceived, &app, [&](const QStringList &paths) {
        if (frame)
            frame->openHandedOverFiles(paths);
        else
            files += paths;
    });
    bool newDocumentWanted = newDocument;
    QObject::connect(&instance, &SingleInstance::newDocumentRequested, &app, [&] {
        if (frame)
            frame->requestNewDocumentWindow();
        else
            newDocumentWanted = true;
    });
    auto *splash = new frmSplash(mainFrameOpener([&](frmMain &created) {
        frame = &created;
        created.setStartupFiles(files);
        if (newDocumentWanted)
            created.requestNewDocumentWindow();
    }));
    splash->show();
    return app.exec();
}
