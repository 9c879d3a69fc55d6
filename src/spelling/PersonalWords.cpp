/*
 * Keeps the user's words in a plain text file that is read whole and written whole. Reading turns
 * lines into a set for quick membership tests; adding reads the raw bytes again, appends one line
 * and replaces the file, so the existing lines keep their bytes and order. Nothing is cached here,
 * so a caller holding a set must add the new word to it as well.
 */
#include "PersonalWords.h"

#include "Normalisation.h"
#include "RegularFileOpen.h"
#include "SaveFileCommit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace spelling {

namespace {
constexpr qint64 kMaxListBytes = qint64(64) << 20;

// The list's bytes; empty when there is none. *reason is set when a list
// is there but cannot be read.
QByteArray readList(const QString &path, QString *reason = nullptr)
{
    // *reason is left untouched on this path, so the caller has to pass in an empty string.
    if (!QFileInfo::exists(path))
        return QByteArray();
    QFile file(path);
    QString problem = openRegularFileForReading(file, kMaxListBytes);
    QByteArray bytes;
    if (problem.isEmpty()) {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
    }
    if (reason)
        *reason = problem;
    return bytes;
}
} // namespace

QString personalWordsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tulivo/words.txt");
}

QSet<QString> readPersonalWords(const QString &path)
{
    QSet<QString> words;
    const QString text = QString::fromUtf8(readList(path));
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        // trimmed() does not take U+FEFF for a blank, so a byte order mark would otherwise become
        // part of the word.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1);
        // Normalised because lookups compare exact strings with words in the conversion's form.
        if (!line.isEmpty())
            words.insert(unicode::normalise(line));
    }
    return words;
}

bool addPersonalWord(const QString &path, const QString &word, QString *error)
{
    QString reason;
    QByteArray bytes = readList(path, &reason);
    if (!reason.isEmpty()) { // never written over with the new word alone
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    // Without this a list ending in "ab" with no newline would run together with a new word "cd"
    // as "abcd".
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    bytes += word.toUtf8() + '\n';
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // QSaveFile writes to a temporary file, so leaving early on a failure drops that and keeps the
    // old list.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file)) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    return true;
}

} // namespace spelling
