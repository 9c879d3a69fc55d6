/*
 * Copies the help page from the program's resources to a file in the user's cache folder and has
 * that file opened. writeHelpPage settles the folder first, then clears whatever unsuitable thing
 * stands in the page's place, then saves; showHelpPage goes on only with a non-empty path.
 */
#include "HelpPage.h"
#include "SaveFileCommit.h"

#include "Interaction.h"
#include "Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// Returns false so a check can report and leave in one statement. The error pointer may be null,
// as it is when showHelpPage calls.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// The page's folder, made for the user alone: no other user may put a file
// or a link where the browser will look.
bool preparePrivateFolder(const QString &folder, QString *error)
{
    QFileInfo info(folder);
    if (!info.exists()) {
        const QString parent = info.absolutePath();
        // Missing parents get ordinary permissions; just the last folder is made private. mkdir
        // also fails if the name has appeared since the check.
        if (!QDir().mkpath(parent) || !QDir().mkdir(folder, ownerOnly))
            return fail(error, QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        // QFileInfo caches its answers, so without this the new folder could still read as missing
        // below.
        info.refresh();
    }
    if (!info.isDir())
        return fail(error, QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder)));
#ifdef Q_OS_UNIX
    // The owner of a folder can change its permissions and replace its files, so the permission
    // check below means little unless this user owns it.
    if (info.ownerId() != ::geteuid())
        return fail(error, QStringLiteral("%1 belongs to another user").arg(QDir::toNativeSeparators(folder)));
#endif
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // A folder with mode 755 has group and other bits and is cut to 700; one already at 700 is
    // left alone.
    if ((info.permissions() & others) && !QFile::setPermissions(folder, ownerOnly))
        return fail(error, QStringLiteral("cannot make %1 private").arg(QDir::toNativeSeparators(folder)));
    return true;
}

} // namespace

QString writeHelpPage(QString *error)
{
    ensureResources();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (folder.isEmpty()) {
        fail(error, QStringLiteral("there is no cache folder"));
        return QString();
    }
    if (!preparePrivateFolder(folder, error))
        return QString();

    QFile page(QStringLiteral(":/Help.htm"));
    if (!page.open(QIODevice::ReadOnly)) {
        fail(error, QStringLiteral("the program carries no help page"));
        return QString();
    }
    const QByteArray bytes = page.readAll();

    // A link in the page's place is removed, not followed: the save below
    // would write through it.
    const QString path = folder + QStringLiteral("/Help.htm");
    const QFileInfo existing(path);
    // The link test comes first because exists() follows links and says false for a dangling one.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile()))
        QFile::remove(path);
    QSaveFile out(path);
    // Evaluation stops at the first failure, so commitWhole is reached only after every byte was
    // accepted.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !commitWhole(out)) {
        fail(error, QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
        return QString();
    }
    if (error)
        error->clear();
    return path;
}

bool showHelpPage()
{
    const QString path = writeHelpPage();
    return !path.isEmpty() && interaction().openUrl(QUrl::fromLocalFile(path));
}
