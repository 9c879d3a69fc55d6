#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QFile>
#include <QString>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

// Where the shared RTF corpus is: beside the repository, or where
// TULIVO_CORPUS_DIR says (a worktree or a clone kept elsewhere); and the source tree.
inline QString corpusDir() { return qEnvironmentVariable("TULIVO_CORPUS_DIR", QStringLiteral(TULIVO_CORPUS_DIR)); }
// A plain clone has no corpus beside it: the tests over it skip then.
inline bool corpusPresent()
{
    QDirIterator files(corpusDir(), {QStringLiteral("*.rtf")}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext();
}
inline QByteArray noCorpusMessage()
{
    return QStringLiteral("no RTF corpus at %1 (set TULIVO_CORPUS_DIR to use one elsewhere)")
        .arg(QDir::toNativeSeparators(corpusDir()))
        .toLocal8Bit();
}
inline QString sourceDir() { return QStringLiteral(TULIVO_SOURCE_DIR); }
inline QString tulivoBinary() { return QStringLiteral(TULIVO_BINARY); }

// A file's bytes, or nothing when it cannot be read.
inline QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `count` words of filler text; `seed` varies their order, so that
// paragraphs differ in length and line breaks.
inline QString words(int count, int seed)
{
    static const char *const vocabulary[] = {"lorem", "ipsum", "dolor", "sit", "amet", "elit", "sed", "do",
                                              "eiusmod", "tempor", "labore", "magna", "aliqua", "veniam"};
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char(' ');
        text += QLatin1String(vocabulary[(i * 7 + seed * 3) % 14]);
    }
    return text;
}

// The first place where two texts differ (the shorter one's length when one
// begins the other), for failure messages that show the place.
template <typename Text>
qsizetype firstDifference(const Text &a, const Text &b)
{
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// A failure message for two outputs that should be the same bytes: where
// they part, with the text around that place in each.
inline QString byteDifference(const QByteArray &written, const QByteArray &expected)
{
    const qsizetype at = firstDifference(written, expected);
    const qsizetype from = qMax<qsizetype>(0, at - 60);
    return QStringLiteral("differs at byte %1:\n%2\n---\n%3")
        .arg(at)
        .arg(QString::fromUtf8(written.mid(from, 160)), QString::fromUtf8(expected.mid(from, 160)));
}

inline void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file given to a reader, named for the test row it becomes.
struct InputFile
{
    QString name;
    QByteArray bytes;
};

// Every file below `dir` in name order, named `prefix` and its path there,
// but those whose names end in one of `skipped` (notes, licences, maps).
inline QList<InputFile> inputFilesUnder(const QString &dir, const QString &prefix, const QStringList &skipped)
{
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    QList<InputFile> files;
    for (const QString &path : paths) {
        const bool skip = std::any_of(skipped.begin(), skipped.end(),
                                      [&](const QString &ending) { return path.endsWith(ending); });
        if (!skip)
            files.append({prefix + QDir(dir).relativeFilePath(path), readFileBytes(path)});
    }
    return files;
}

// A small RTF document with a PNG picture and hidden text between plain
// words: what a document holds beyond text and formats.
inline QByteArray rtfWithPictureAndHiddenText()
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 before "
           "{\\pict\\pngblip\\picwgoal90\\pichgoal60 " + png.data().toHex() + "}"
           " after {\\v hidden words} end\\par}";
}

// Limits how large a file this process may write while it lives, so a save
// breaks off part-way as on a full disk; permission bits would not stop the
// root user the tests may run as.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};
