#pragma once
// The real program run as a command, headless: no display of any kind, a
// private runtime folder as a desktop login gives (so Qt has nothing to warn
// about and stderr holds the program's own lines).
#include "TestSupport.h"

#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

struct HeadlessRun
{
    int status = -1; // -1: crashed or still running after the wait
    QByteArray out;
    QByteArray err;
    QList<QByteArray> errLines() const { return err.trimmed().isEmpty() ? QList<QByteArray>() : err.trimmed().split('\n'); }
};

inline HeadlessRun runHeadless(const QStringList &arguments, const QString &workingDir = QString(), int waitMs = 120000,
                               const QMap<QString, QString> &environment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    static const QTemporaryDir runtimeDir;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(tulivoBinary(), arguments);
    HeadlessRun run;
    if (!process.waitForFinished(waitMs)) {
        process.kill();
        process.waitForFinished();
        run.err = process.readAllStandardError();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
