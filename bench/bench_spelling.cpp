// Spell checking a large document: how long the check itself takes, beside
// the hunspell program's own `hunspell -l` on the same text exported as
// Unicode, and how long input waits in a shown document window while the
// check runs through the document in slices.
//
//   bench_spelling generate MB FILE
//       writes a glyph-font RTF of about MB MiB: words of the installed ml_IN
//       dictionary that the sample glyph map can write, every twelfth one
//       misspelt, thirty to a paragraph
//   bench_spelling [--window-only] FILE [runs]
//       needs ml_IN (hunspell-ml) and the hunspell program; uses the sample map;
//       --window-only: only the input waits
//
// Each run loads the file into a shown, maximized document window with
// checking on, and posts inputs as the window system would deliver them (a
// key, a wheel turn, the scroll bar moved, Ctrl+End) every 20 ms until the
// check has been through the whole document; then the same with checking
// off. A wait runs from the posting until the input is handled and its
// repaint done.

#include "ActiveGlyphMap.h"
#include "ActiveSpelling.h"
#include "BenchSupport.h"
#include "BlockSpelling.h"
#include "DocumentUnicode.h"
#include "Form1.h"
#include "RichTextBox.h"
#include "SpellingMarks.h"
#include "UnicodeToGlyph.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QWheelEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#ifndef TULIVO_SAMPLE_MAP
#define TULIVO_SAMPLE_MAP ""
#endif

namespace {

const char dictionaryWords[] = "/usr/share/hunspell/ml_IN.dic";

QString sampleMap() { return QString::fromUtf8(TULIVO_SAMPLE_MAP); }

const unicode::GlyphMap *useSampleMap()
{
    unicode::ActiveGlyphMap::instance().setGivenMap(sampleMap());
    unicode::ActiveGlyphMap::instance().reload();
    return unicode::ActiveGlyphMap::instance().map();
}

QByteArray rtfText(const QString &glyphs)
{
    QByteArray out;
    out.reserve(glyphs.size() * 2);
    for (const QChar c : glyphs) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + char(u);
        else if (u > 127)
            out += "\\'" + QByteArray::number(u, 16);
        else
            out += char(u);
    }
    return out;
}

int generate(double megabytes, const QString &path)
{
    const unicode::GlyphMap *map = useSampleMap();
    QFile words(QString::fromLatin1(dictionaryWords));
    if (!map || !words.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "needs the sample map and %s\n", dictionaryWords);
        return 1;
    }
    const unicode::UnicodeToGlyph toGlyphs(*map);
    QStringList glyphWords;
    const QList<QByteArray> lines = words.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size() && glyphWords.size() < 20000; i += 7) {
        const QString word = QString::fromUtf8(lines.at(i)).section(QLatin1Char('/'), 0, 0);
        qint64 unexpressed = 0;
        const QString glyphs = toGlyphs.convertText(word, &unexpressed);
        if (!word.isEmpty() && unexpressed == 0)
            glyphWords << glyphs;
    }
    QFile out(path);
    if (glyphWords.isEmpty() || !out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    out.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Ombrita;}}\\f0\\fs32 ");
    const qint64 target = qint64(megabytes * 1024 * 1024);
    quint32 seed = 12345;
    qint64 count = 0;
    while (out.size() < target) {
        QString paragraph;
        for (int w = 0; w < 30; ++w, ++count) {
            seed = seed * 1103515245u + 12345u;
            QString word = glyphWords.at(int((seed >> 8) % quint32(glyphWords.size())));
            if (count % 12 == 11)
                word.insert(word.size() / 2, QLatin1Char('f')); // a stray vowel sign
            paragraph += word + (w % 9 == 8 ? QStringLiteral(", ") : QStringLiteral(" "));
        }
        out.write(rtfText(paragraph) + "\\par\n");
    }
    out.write("}\n");
    std::printf("wrote %s: %lld bytes, %lld words\n", qPrintable(path), qlonglong(out.size()), qlonglong(count));
    return 0;
}

class Marker : public QObject
{
public:
    bool arrived = false;
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        arrived = true;
        return true;
    }
};

double waitFor(const std::function<void()> &post)
{
    Marker marker;
    QElapsedTimer timer;
    timer.start();
    post();
    QCoreApplication::postEvent(&marker, new QEvent(QEvent::User));
    while (!marker.arrived)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    return timer.nsecsElapsed() / 1e6;
}

void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = QString())
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

void postWheel(QWidget *target, int steps)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QCoreApplication::postEvent(target, new QWheelEvent(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120 * steps),
                                                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}

using Waits = std::map<std::string, std::vector<double>>;

// Inputs every 20 ms until the check is through (or `limitMs` with checking off).
double probe(Form1 &form, bool checking, int limitMs, Waits &waits)
{
    RichTextBox *box = form.T1;
    SpellingMarks *marks = SpellingMarks::of(box);
    QElapsedTimer elapsed;
    elapsed.start();
    int turn = 0;
    const char *phase = checking ? "checking on: " : "checking off: ";
    auto record = [&](const char *name, const std::function<void()> &post) {
        const double wait = waitFor(post);
        waits[std::string(phase) + name].push_back(wait);
        if (wait > 30) // the long ones, with when they came
            std::printf("  %s%s waited %.1f ms, %.2f s after the load\n", phase, name, wait, elapsed.elapsed() / 1000.0);
    };
    while (checking ? !marks->isDone() : elapsed.elapsed() < limitMs) {
        switch (turn++ % 5) {
        case 0: record("key", [&] { postKey(box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); }); break;
        case 1: record("wheel", [&] { postWheel(box->viewport(), (turn % 2) ? 3 : -3); }); break;
        case 2:
            record("scroll bar", [&] {
                QMetaObject::invokeMethod(box, [box, turn] {
                    QScrollBar *bar = box->verticalScrollBar();
                    bar->setValue(bar->maximum() / 8 * (turn % 8));
                }, Qt::QueuedConnection);
            });
            break;
        case 3: record("Ctrl+End", [&] { postKey(box, Qt::Key_End, Qt::ControlModifier); }); break;
        case 4: record("Ctrl+Home", [&] { postKey(box, Qt::Key_Home, Qt::ControlModifier); }); break;
        }
        QElapsedTimer gap;
        gap.start();
        while (gap.elapsed() < 20)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return elapsed.nsecsElapsed() / 1e9;
}

double longest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The check alone: every paragraph of the loaded document, no window.
double checkAlone(const QString &path, qint64 *words, qint64 *misspelt, QString *unicodeText)
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    box.LoadFile(path);
    spelling::ActiveSpelling &active = spelling::ActiveSpelling::instance();
    QElapsedTimer timer;
    timer.start();
    spelling::BlockSpelling check(*box.document(), *active.map(), *active.checker());
    *words = *misspelt = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        for (const spelling::CheckedWord &word : check.words(block)) {
            ++*words;
            *misspelt += word.correct ? 0 : 1;
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    qint64 unmapped = 0;
    *unicodeText = unicode::unicodeText(*box.document(), *active.map(), &unmapped);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir data; // no user's word list
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    if (argc >= 4 && std::strcmp(argv[1], "generate") == 0)
        return generate(std::atof(argv[2]), QString::fromLocal8Bit(argv[3]));
    bool windowOnly = false;
    if (argc > 1 && std::strcmp(argv[1], "--window-only") == 0) {
        windowOnly = true;
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_spelling generate MB FILE | bench_spelling [--window-only] FILE [runs]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    if (!useSampleMap() || !spelling::ActiveSpelling::instance().available()) {
        std::fprintf(stderr, "%s\n", qPrintable(spelling::ActiveSpelling::instance().missing()));
        return 1;
    }

    // The check's own time beside hunspell -l on the exported text.
    std::vector<double> ours, theirs;
    qint64 words = 0, misspelt = 0;
    for (int run = 0; run < runs && !windowOnly; ++run) {
        QString text;
        ours.push_back(checkAlone(path, &words, &misspelt, &text));
        const QString exported = data.filePath(QStringLiteral("exported.txt"));
        QFile file(exported);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        file.close();
        QProcess hunspell;
        hunspell.setStandardInputFile(exported);
        hunspell.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        hunspell.start(QStringLiteral("hunspell"), {QStringLiteral("-d"), QStringLiteral("ml_IN"), QStringLiteral("-l"),
                                                    QStringLiteral("-i"), QStringLiteral("utf-8")});
        if (!hunspell.waitForFinished(600000) || hunspell.exitCode() != 0) {
            std::fprintf(stderr, "hunspell -l failed: %s\n", qPrintable(hunspell.errorString()));
            return 1;
        }
        theirs.push_back(timer.nsecsElapsed() / 1e9);
    }
    if (!windowOnly) {
        std::printf("%s: %lld words checked, %lld misspelt\n", qPrintable(path), qlonglong(words), qlonglong(misspelt));
        std::printf("the check alone %.2f s (median of %d), hunspell -l on the exported Unicode text %.2f s: "
                    "ratio %.2f\n",
                    median(ours), runs, median(theirs), median(ours) / median(theirs));
    }

    // Input waits in a shown window while the check runs, then with it off.
    Form1 form;
    form.showMaximized();
    form.activateWindow();
    form.T1->SetFocus();
    QApplication::processEvents();
    Waits waits;
    std::vector<double> sweeps;
    for (int run = 0; run < runs; ++run) {
        spelling::ActiveSpelling::instance().setWanted(true);
        form.T1->LoadFile(path);
        sweeps.push_back(probe(form, true, 0, waits));
        spelling::ActiveSpelling::instance().setWanted(false);
        form.T1->LoadFile(path);
        probe(form, false, int(sweeps.back() * 1000), waits);
    }
    std::printf("%s: the window's check through the document in %.2f s (median)\n",
                qPrintable(QGuiApplication::platformName()), median(sweeps));
    std::printf("%-30s %12s %12s %8s\n", "input", "median (ms)", "longest (ms)", "count");
    double worst[2] = {0, 0};
    for (const auto &[name, values] : waits) {
        std::printf("%-30s %12.1f %12.1f %8zu\n", name.c_str(), median(values), longest(values), values.size());
        const int on = name.rfind("checking on", 0) == 0 ? 1 : 0;
        worst[on] = std::max(worst[on], longest(values));
    }
    std::printf("longest wait of any input: %.1f ms while checking, %.1f ms with checking off\n", worst[1], worst[0]);
    return 0;
}
