#include "StartUp.h"

#include "ConvertCommand.h"
#include "RecoveryCopies.h"
#include "Resources.h"
#include "frmSplash.h"

#include <QApplication>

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

int runTulivo(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (isConvertInvocation(arguments)) {
        // No display is needed for converting.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(keepOnlySeriousMessages);
        QApplication app(argc, argv);
        return runConvertCommand(arguments);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tulivo"));
    ensureResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tulivo.png")));
    setRecoveryCopiesEnabled(true);
    auto *splash = new frmSplash;
    splash->show();
    return app.exec();
}
