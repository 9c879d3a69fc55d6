#include "UnicodeCommands.h"

#include "BusyCursor.h"
#include "DocumentOdt.h"
#include "Form1.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "SaveFileCommit.h"
#include "UnicodeConvert.h"
#include "frmMain.h"
#include "Rtf.h"
#include "ActiveGlyphMap.h"
#include "DocumentUnicode.h"
#include "GlyphMapLocation.h"

#include <QSaveFile>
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
    const QString problem = active.problem();
    tell(parent, problem.isEmpty() ? noGlyphMapText() : problem + QStringLiteral("\n\n") + noGlyphMapText(),
         problem.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
    return nullptr;
}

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

void exportAsUnicode(frmMain &frame)
{
    Form1 *document = frame.activeDocument();
    if (!document)
        return;
    const GlyphMap *map = mapOrAdvice(document);
    if (!map)
        return;
    const QString path = interaction().saveFileName(document, QStringLiteral("Export as Unicode"),
                                                    QStringLiteral("Unicode Malayalam (*.rtf *.txt *.odt)"));
    if (path.isEmpty())
        return;
    const bool asText = path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    qint64 unmapped = 0;
    QString error;
    bool written = false;
    {
        BusyCursor busy;
        const QTextDocument &source = *document->T1->document();
        if (asText) {
            written = writeBytes(path, unicodeTextWithNotes(source, *map, &unmapped).toUtf8(), &error);
        } else {
            // A copy, so the document in the window stays in the glyph font.
            std::unique_ptr<QTextDocument> copy(source.clone());
            copy->setUndoRedoEnabled(false);
            unmapped = convertGlyphRunsToUnicode(*copy, *map, defaultUnicodeFont());
            if (path.endsWith(QLatin1String(".odt"), Qt::CaseInsensitive)) {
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
    if (unmapped > 0)
        tell(document, QStringLiteral("%1 glyph code(s) have no entry in the glyph map and are kept as they are.")
                           .arg(unmapped));
}

void importUnicode(frmMain &frame)
{
    const GlyphMap *map = mapOrAdvice(&frame);
    if (!map)
        return;
    const QString path = interaction().openFileName(&frame, QStringLiteral("Import Unicode"),
                                                    QStringLiteral("Unicode Malayalam (*.txt *.rtf);;All Files (*)"));
    if (path.isEmpty())
        return;
    // Read first, so a file that cannot be read leaves no empty window behind.
    RichTextBox read;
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
        tell(&frame, QStringLiteral("%1: %2").arg(path, error), MsgIcon::Critical);
        return;
    }
    frame.runCommand(Command::NewDocument);
    Form1 *document = frame.activeDocument();
    if (!document)
        return;
    document->T1->setSelRTF(QString::fromLatin1(rtf::writeRtf(*read.document())));
    document->T1->moveCursor(QTextCursor::Start);
    if (kept > 0)
        tell(document, QStringLiteral("%1 Malayalam character(s) the glyph map cannot express are kept as Unicode.")
                           .arg(kept));
}

void chooseGlyphMap(frmMain &frame)
{
    const QString path = interaction().openFileName(&frame, QStringLiteral("Glyph Map"),
                                                    QStringLiteral("Glyph Maps (*.map *.txt);;All Files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!ActiveGlyphMap::instance().install(path, &error)) {
        tell(&frame, QStringLiteral("The glyph map cannot be used:\n%1").arg(error), MsgIcon::Exclamation);
        return;
    }
    tell(&frame, QStringLiteral("The glyph map is installed (%1 entries) and is used from now on.")
                     .arg(ActiveGlyphMap::instance().map()->entries().size()));
}
