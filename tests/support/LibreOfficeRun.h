#pragma once
// Runs LibreOffice headless on a conversion (`--convert-to` and what follows
// it), writing into `workDir` unless the arguments name an --outdir. A
// private profile and home in `workDir` keep parallel runs and a user's own
// LibreOffice apart. False when it fails or takes more than three minutes.
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

inline bool runLibreOfficeConversion(const QString &soffice, const QString &workDir, QStringList arguments)
{
    arguments.prepend(QStringLiteral("--convert-to"));
    if (!arguments.contains(QStringLiteral("--outdir")))
        arguments << QStringLiteral("--outdir") << workDir;
    arguments.prepend(QStringLiteral("--headless"));
    arguments.prepend(QStringLiteral("-env:UserInstallation=")
                      + QUrl::fromLocalFile(QDir(workDir).filePath(QStringLiteral("lo-profile"))).toString());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), workDir);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(soffice, arguments);
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        qWarning("soffice did not finish in 180 s");
        return false;
    }
    return process.exitCode() == 0;
}
