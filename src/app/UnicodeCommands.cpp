/*
 * Carries out the menu commands that turn glyph-font text into Unicode and back, with file dialogs
 * and messages going through interaction(). Each conversion first gets its map or map set from the
 * shared ActiveGlyphMap and stops after giving advice when there is none; chooseGlyphMap is the
 * command that replaces that map. Export and copy leave the window's document alone: they read it
 * and change only a clone or a fragment. Import fills a scratch box and hands the result over as
 * RTF to a window opened once the read has succeeded.
 */
#include "UnicodeCommands.h"

#include "BusyCursor.h"
#include "DocumentOdt.h"
#include "Form1.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "SaveFileCommit.h"
#include "UnicodeConvert.h"
#include "FrameContext.h"
#include "Rtf.h"
#include "ActiveGlyphMap.h"
#include "DocumentUnicode.h"
#include "GlyphMapLocation.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QSaveFile>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using namespace unicode;

namespace {

void tell(QWidget *parent, const QString &text, MsgIcon icon = MsgIcon::Information)
{
    interaction().messageBox(parent, text, programTitle(), icon, MsgButtons::OK);
}

// The map, or nullptr after telling the user how to get one.
const GlyphMap *mapOrAdvice(QWidget *parent)
{
    ActiveGlyphMap &active = ActiveGlyphMap::instance();
    if (const GlyphMap *map = active.map())
        return map;
    // An empty problem means there is simply no map, which gets the plain advice. Otherwise the
    // reason comes first, the same advice after it, under a warning icon.
    const QString problem = active.problem();
    tell(parent, problem.isEmpty() ? noGlyphMapText() : problem + QStringLiteral("\n\n") + noGlyphMapText(),
         problem.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
    return nullptr;
}

// The maps for a conversion to Unicode, or nullptr after telling the user
// how to get one: the glyph font's map, or a map for another legacy font.
const GlyphMapSet *mapsOrAdvice(QWidget *parent)
{
    ActiveGlyphMap &active = ActiveGlyphMap::instance();
    // One map for another legacy font is enough to go on without the glyph font's own. Runs in
    // fonts that have no map are then kept, and exportAsUnicode names those fonts.
    if (active.map() || active.maps().hasFontMaps())
        return &active.maps();
    // Called for its message only: map() was null just above, so there is no map to hand on.
    mapOrAdvice(parent);
    return nullptr;
}

// The lines of the export message for fonts whose runs were kept.
QString fontsWithoutMapText(const QStringList &fonts)
{
    QStringList lines;
    for (const QString &font : fonts)
        lines << QStringLiteral("There is no glyph map for the font \"%1\": its text is kept as it is.").arg(font);
    return lines.join(QLatin1Char('\n'));
}

// QSaveFile writes to a temporary file and replaces the target at commit, so a failed open or a
// short write leaves an existing file at path as it was. The conditions stop at the first failure,
// which is the one errorString() then describes.
bool writeBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !commitWhole(file)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

void exportAsUnicode(FrameContext &frame)
{
    Form1 *document = frame.activeDocument();
    if (!document)
        return;
    const GlyphMapSet *maps = mapsOrAdvice(document);
    if (!maps)
        return;
    const QString path = interaction().saveFileName(document, QStringLiteral("Export as Unicode"),
                                                    QStringLiteral("Unicode Malayalam (*.rtf *.txt *.odt)"));
    if (path.isEmpty())
        return;
    // The extension alone picks the format: .txt gives UTF-8 text, .odt an ODT, and anything else,
    // even no extension, RTF.
    const bool asText = path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    UnmappedCodes unmapped;
    QStringList fontsWithoutMap;
    QString error;
    bool written = false;
    {
        // The enclosing braces end the busy cursor before any message box below is shown.
        BusyCursor busy;
        const QTextDocument &source = *document->T1->document();
        if (asText) {
            // Text needs no copy: the document is only read, through a const reference, and the
            // two lists are filled on the way.
            written = writeBytes(path, unicodeTextWithNotes(source, *maps, &unmapped, &fontsWithoutMap).toUtf8(),
                                 &error);
        } else {
            // A copy, so the document in the window stays in the glyph font.
            std::unique_ptr<QTextDocument> copy(source.clone());
            // Nobody can undo in a copy that is thrown away, so the replacements need not be
            // recorded.
            copy->setUndoRedoEnabled(false);
            unmapped = convertGlyphRunsToUnicode(*copy, *maps, defaultUnicodeFont(), &fontsWithoutMap);
            if (path.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive)) {
                // writeBytes puts the path in its message itself; for writeOdt it is added here,
                // so that both failures read alike.
                written = writeOdt(*copy, path, &error);
                if (!written)
                    error = QStringLiteral("%1: %2").arg(path, error);
            } else {
                written = writeBytes(path, rtf::writeRtf(*copy), &error);
            }
        }
    }
    if (!written) {
        tell(document, error, MsgIcon::Critical);
        return;
    }
    // The file is written by now. These are remarks on what was kept, gathered into one box, and
    // with nothing to remark on no box appears.
    QStringList said;
    if (!fontsWithoutMap.isEmpty())
        said << fontsWithoutMapText(fontsWithoutMap);
    if (!unmapped.isEmpty())
        said << unmapped.message();
    if (const QStringList problems = maps->problems(); !problems.isEmpty())
        said << problems.join(QLatin1Char('\n'));
    if (!said.isEmpty())
        tell(document, said.join(QStringLiteral("\n\n")));
}

void importUnicode(FrameContext &frame)
{
    // Import produces text in the glyph font, so only that font's own map will do; mapsOrAdvice
    // would also accept a set that has only maps for other fonts.
    const GlyphMap *map = mapOrAdvice(frame.frameWindow());
    if (!map)
        return;
    const QString path = interaction().openFileName(frame.frameWindow(), QStringLiteral("Import Unicode"),
                                                    QStringLiteral("Unicode Malayalam (*.txt *.rtf);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Read first, so a file that cannot be read leaves no empty window behind.
    RichTextBox read;
    // The font is set before the load, because loadUnicodeFile inserts converted text in the box's
    // base format.
    read.setFontName(QStringLiteral("Ombrita"));
    read.setFontSize(15.75);
    qint64 kept = 0;
    QString error;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = loadUnicodeFile(read, path, *map, defaultUnicodeFont(), &kept, &error);
    }
    if (!loaded) {
        tell(frame.frameWindow(), QStringLiteral("%1: %2").arg(path, error), MsgIcon::Critical);
        return;
    }
    frame.runCommand(Command::NewDocument);
    Form1 *document = frame.activeDocument();
    if (!document)
        return;
    // fromLatin1 turns each byte of the RTF into the character of the same number, so the bytes
    // pass through the QString without being reinterpreted.
    document->T1->setSelRTF(QString::fromLatin1(rtf::writeRtf(*read.document())));
    document->T1->moveCursor(QTextCursor::Start);
    if (kept > 0)
        tell(document, QStringLiteral("%1 Malayalam character(s) the glyph map cannot express are kept as Unicode:\n%2")
                           .arg(kept)
                           .arg(keptMalayalam(*read.document()).join(QLatin1Char('\n'))));
}

void chooseGlyphMap(FrameContext &frame)
{
    const QString path = interaction().openFileName(frame.frameWindow(), QStringLiteral("Glyph Map"),
                                                    QStringLiteral("Glyph Maps (*.map *.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    // Checked before anything is asked: a map that cannot be used replaces nothing.
    if (!GlyphMap::readFile(path, &error)) {
        tell(frame.frameWindow(), QStringLiteral("The glyph map cannot be used:\n%1").arg(error), MsgIcon::Exclamation);
        return;
    }
    const QString installed = userGlyphMapPath();
    // Canonical paths resolve links and relative parts, so picking the installed file itself under
    // another spelling asks nothing and goes straight on to install(). The question comes last in
    // the chain: it needs both an installed map and a different file. Any answer but Yes ends the
    // command with the old map in place.
    if (QFileInfo::exists(installed) && QFileInfo(path).canonicalFilePath() != QFileInfo(installed).canonicalFilePath()
        && interaction().messageBox(frame.frameWindow(),
                                    QStringLiteral("A glyph map is already installed (%1). Replace it? The one "
                                                   "installed now is kept as glyphs.map.bak.")
                                        .arg(QDir::toNativeSeparators(installed)),
                                    programTitle(), MsgIcon::Exclamation, MsgButtons::YesNo)
               != MsgAnswer::Yes)
        return;
    if (!ActiveGlyphMap::instance().install(path, &error)) {
        tell(frame.frameWindow(), QStringLiteral("The glyph map cannot be used:\n%1").arg(error), MsgIcon::Exclamation);
        return;
    }
    // Dereferenced without a check, which relies on install() leaving a map active whenever it
    // returns true.
    const GlyphMap &map = *ActiveGlyphMap::instance().map();
    QString text = QStringLiteral("The glyph map is installed (%1 entries) and is used from now on.")
                       .arg(map.entries().size());
    if (const QStringList older = map.chillusInOlderForm(); !older.isEmpty())
        text += QStringLiteral("\n\nIt writes chillu as consonant and virama (%1), not as the chillu letters "
                               "U+0D7A to U+0D7F: its chillu will export in that older form.")
                    .arg(older.join(QStringLiteral(", ")));
    tell(frame.frameWindow(), text);
}

void reportGlyphMapProblem(QStatusBar &bar)
{
    // Said once, at start, over the status panel (whose text the menu-state
    // timer rewrites): a map that is there but cannot be read.
    const QString problem = ActiveGlyphMap::instance().problem();
    // The status bar has room for one line, so section() takes the text before the first newline,
    // or all of it when there is none. It stays for 30000 ms, half a minute.
    if (!problem.isEmpty())
        bar.showMessage(QStringLiteral("The glyph map cannot be used: %1")
                                           .arg(problem.section(QLatin1Char('\n'), 0, 0)),
                                       30000);
}

void copyAsUnicode(FrameContext &frame)
{
    Form1 *document = frame.activeDocument();
    // With nothing selected the clipboard keeps what it holds, and no message is shown.
    if (!document || !document->T1->textCursor().hasSelection())
        return;
    const GlyphMapSet *maps = mapsOrAdvice(document);
    if (!maps)
        return;
    const QTextCursor selection = document->T1->textCursor();
    QTextDocument part;
    part.setUndoRedoEnabled(false);
    QTextCursor into(&part);
    // The selection goes through RTF so that its runs arrive with their fonts, by which the
    // conversion tells what to convert.
    rtf::insertRtf(into, rtf::writeRtf(*document->T1->document(), selection.selectionStart(), selection.selectionEnd()),
                   document->T1->baseCharFormat());
    // The plain text has to be taken first, while part still holds glyph codes; the next call
    // rewrites them in place for the HTML. With nullptr for both lists, codes and fonts without a
    // map are not reported for a copy.
    const QString text = unicodeText(part, *maps, nullptr, nullptr);
    convertGlyphRunsToUnicode(part, *maps, defaultUnicodeFont(), nullptr);
    auto *data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    data->setText(text);
    data->setHtml(part.toHtml());
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}
