// RTF reading and writing speed and memory on large documents.
//   bench_rtf generate MB FILE   writes a RichEdit-style glyph-font document of about MB MiB
//   bench_rtf generate-tables MB FILE   the same text in tables, as Word and LibreOffice write them
//   bench_rtf measure FILE       loads FILE into a rich-text box, saves it, prints the figures
//   bench_rtf qt-insert FILE     Qt's share alone: the runs and paragraphs that FILE gives,
//                                inserted into a new document the way the reader inserts them
// Run each size in its own process so the peak memory is that size's own.
#include "RichTextBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

namespace {

// A fixed generator, so every run of a size reads the same bytes.
class Random
{
public:
    uint32_t next(uint32_t bound)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33) % bound;
    }

private:
    uint64_t state_ = 0x5eed;
};

const char header[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
    "{\\fonttbl{\\f0\\fnil\\fcharset2 Ombrita;}{\\f1\\fnil\\fcharset0 MS Sans Serif;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs32 ";

// The formatting a run can switch; the writer names each with its control word.
struct Toggle
{
    const char *on;
    const char *off;
};
const Toggle toggles[] = {{"\\b", "\\b0"}, {"\\i", "\\i0"}, {"\\ul", "\\ulnone"}};
const int sizes[] = {20, 24, 28, 32, 36, 48};

void appendGlyph(QByteArray &out, uint8_t code)
{
    if (code == '\\' || code == '{' || code == '}') {
        out += '\\';
        out += char(code);
    } else if (code >= 128) {
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[code >> 4];
        out += hex[code & 15];
    } else {
        out += char(code);
    }
}

// Words of glyph codes 33..255 in runs of changing formatting, a paragraph
// about every 80 bytes, as the rich-text control of the old program wrote them.
int generate(double megabytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 target = qint64(megabytes * 1024 * 1024);
    Random random;
    bool on[3] = {false, false, false};
    QByteArray chunk(header);
    qint64 written = 0;
    int lineBytes = 0;
    while (written + chunk.size() < target) {
        if (random.next(5) == 0) {
            QByteArray word;
            switch (random.next(5)) {
            case 0:
            case 1:
            case 2: {
                const int which = int(random.next(3));
                on[which] = !on[which];
                word = on[which] ? toggles[which].on : toggles[which].off;
                break;
            }
            case 3:
                word = "\\cf" + QByteArray::number(random.next(4));
                break;
            default:
                word = "\\fs" + QByteArray::number(sizes[random.next(6)]);
                break;
            }
            chunk += word;
            chunk += ' ';
            lineBytes += int(word.size()) + 1;
        }
        const int length = 2 + int(random.next(8));
        const int before = int(chunk.size());
        for (int i = 0; i < length; ++i)
            appendGlyph(chunk, uint8_t(33 + random.next(223)));
        lineBytes += int(chunk.size()) - before;
        if (lineBytes >= 80) {
            chunk += "\\par\r\n";
            lineBytes = 0;
        } else {
            chunk += ' ';
            ++lineBytes;
        }
        if (chunk.size() > (1 << 16)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "\\par\r\n}\r\n";
    written += file.write(chunk);
    return file.flush() ? 0 : 1;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

int measure(const QString &path)
{
    RichTextBox box;
    // As a document window sets up its box before a file is opened into it.
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);

    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!box.LoadFile(path, &error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    const double loadSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double loadPeak = peakMegabytes();

    timer.restart();
    const qsizetype characters = box.Text().size();
    const double textSeconds = double(timer.nsecsElapsed()) / 1e9;

    const QString savedPath = path + QStringLiteral(".saved.rtf");
    timer.restart();
    if (!box.SaveFile(savedPath, &error)) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(savedPath), qPrintable(error));
        return 1;
    }
    const double saveSeconds = double(timer.nsecsElapsed()) / 1e9;

    std::printf("file=%s bytes=%lld chars=%lld load_s=%.3f text_s=%.3f save_s=%.3f saved_bytes=%lld load_peak_mb=%.1f peak_mb=%.1f\n",
                qPrintable(QFileInfo(path).fileName()), QFileInfo(path).size(), (long long)characters,
                loadSeconds, textSeconds, saveSeconds, QFileInfo(savedPath).size(), loadPeak, peakMegabytes());
    QFile::remove(savedPath);
    return 0;
}

// The time Qt's text document takes for the insertions alone, with no RTF
// read, for telling the reader's cost from the document's.
int measureQtInsert(const QString &path)
{
    RichTextBox box;
    QString error;
    if (!box.LoadFile(path, &error)) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), qPrintable(error));
        return 1;
    }
    std::vector<std::pair<QString, QTextCharFormat>> runs;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.emplace_back(it.fragment().text(), it.fragment().charFormat());
        if (block.next().isValid() && !runs.empty())
            runs.back().first += QLatin1Char('\n'); // the reader puts a break into its run
    }
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QElapsedTimer timer;
    timer.start();
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const auto &run : runs)
        cursor.insertText(run.first, run.second);
    cursor.endEditBlock();
    std::printf("file=%s runs=%zu insert_s=%.3f\n", qPrintable(QFileInfo(path).fileName()), runs.size(),
                double(timer.nsecsElapsed()) / 1e9);
    return 0;
}

// The same kind of glyph words, made of tables: rows of four bordered cells
// of a few words each, 40 rows to a table, a paragraph between tables.
int generateTables(double megabytes, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const qint64 target = qint64(megabytes * 1024 * 1024);
    Random random;
    QByteArray row = "\\trowd\\trgaph108\\trleft-108";
    for (int cell = 1; cell <= 4; ++cell)
        row += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\cellx"
            + QByteArray::number(cell * 2160);
    row += "\r\n\\pard\\intbl ";
    QByteArray chunk(header);
    chunk += "\\par\r\n";
    qint64 written = 0;
    int rows = 0;
    while (written + chunk.size() < target) {
        chunk += row;
        for (int cell = 0; cell < 4; ++cell) {
            const int words = 1 + int(random.next(4));
            for (int w = 0; w < words; ++w) {
                if (random.next(4) == 0)
                    chunk += random.next(2) ? "\\b " : "\\b0 ";
                const int length = 2 + int(random.next(8));
                for (int i = 0; i < length; ++i)
                    appendGlyph(chunk, uint8_t(33 + random.next(223)));
                chunk += ' ';
            }
            chunk += "\\cell ";
        }
        chunk += "\\row\r\n";
        if (++rows % 40 == 0)
            chunk += "\\pard between\\par\r\n";
        if (chunk.size() > (1 << 16)) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "\\pard\\par\r\n}\r\n";
    written += file.write(chunk);
    return file.flush() ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_rtf generate MB FILE | bench_rtf generate-tables MB FILE | bench_rtf measure FILE | bench_rtf qt-insert FILE\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 4 && QByteArray(argv[1]) == "generate")
        return generate(QByteArray(argv[2]).toDouble(), QString::fromLocal8Bit(argv[3]));
    if (argc == 4 && QByteArray(argv[1]) == "generate-tables")
        return generateTables(QByteArray(argv[2]).toDouble(), QString::fromLocal8Bit(argv[3]));
    const QByteArray command = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    if (command != "measure" && command != "qt-insert")
        return usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[2]);
    return command == "measure" ? measure(path) : measureQtInsert(path);
}
