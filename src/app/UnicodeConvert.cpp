/*
 * Converts files between glyph-font text and Unicode for the command line, and supplies the file
 * reader that the import command uses too. takeUnicodeOption collects the options one argument at
 * a time; prepareUnicodeConversion must then check them and read the map before anything is
 * loaded, because loadForUnicode dereferences options.map for --from-unicode. Text output goes
 * through convertToUnicodeText, which hands convertToText a filter, while rtf and pdf are
 * converted inside a RichTextBox. What has no entry in a map is kept, counted and reported on
 * stderr afterwards, and does not make a conversion fail.
 */
#include "UnicodeConvert.h"
#include "CheckedFileRead.h"

#include "GlyphFont.h"
#include "RichTextBox.h"
#include "SaveFileCommit.h"
#include "Rtf.h"
#include "DocumentUnicode.h"
#include "GlyphMapLocation.h"
#include "GlyphToUnicode.h"
#include "UnicodeToGlyph.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

using namespace unicode;

namespace {

// The text is written as bytes and not as a format string, so a percent sign in a path comes out
// as it is. Callers supply the newline.
void printError(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// False means the option is there but has no usable value; an argument that is something else
// gives true with *matched false. "--glyph-map a.map" moves i on to the value, "--glyph-map=a.map"
// leaves i where it is, and an empty value fails in both forms.
bool takeValue(const QStringList &arguments, int &i, const QString &name, QString *value, bool *matched)
{
    const QString &argument = arguments.at(i);
    *matched = false;
    if (argument == name) {
        *matched = true;
        if (i + 1 >= arguments.size())
            return false;
        *value = arguments.at(++i);
        return !value->isEmpty();
    }
    // The equals sign is part of the test, so a longer option that merely begins with name is not
    // taken. "--glyph-map" has 11 characters, so its value starts at index 12.
    if (argument.startsWith(name + QLatin1Char('='))) {
        *matched = true;
        *value = argument.mid(name.size() + 1);
        return !value->isEmpty();
    }
    return true;
}

QString fontOf(const UnicodeConvertOptions &options)
{
    return options.font.isEmpty() ? defaultUnicodeFont() : options.font;
}

void reportUnmapped(const QString &path, const UnmappedCodes &codes)
{
    if (codes.isEmpty())
        return;
    QString text = QStringLiteral("tulivo: %1: %2 glyph code(s) have no entry in the glyph map and are kept as they are\n")
                       .arg(path)
                       .arg(codes.total());
    for (const QString &line : codes.describe())
        text += QStringLiteral("tulivo: %1: %2\n").arg(path, line);
    printError(text);
}

void reportKept(const QString &path, qint64 count, const QStringList &lines)
{
    if (count <= 0)
        return;
    QString text = QStringLiteral("tulivo: %1: %2 Malayalam character(s) the glyph map cannot express are kept as Unicode\n")
                       .arg(path)
                       .arg(count);
    for (const QString &line : lines)
        text += QStringLiteral("tulivo: %1: %2\n").arg(path, line);
    printError(text);
}

// A UTF-8 text file, or UTF-16 with its byte-order mark; nothing when it
// is neither.
std::optional<QString> readUtf8(const QByteArray &bytes)
{
    auto encoding = QStringDecoder::Utf8;
    if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringDecoder::Utf16LE;
    else if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringDecoder::Utf16BE;
    // The whole file is decoded in one call. Stateless makes a sequence cut off at the end count
    // as an error instead of being held back for a next call.
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // A byte-order mark that decoding left in place would otherwise become the first character of
    // the text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// The glyph-font runs through the converter, every other run as it is. A
// cluster stays open across glyph-font runs in other formats and ends where
// any other text, a picture, hidden text or a paragraph end comes, as in
// unicodeText(). With maps for other legacy fonts the file is read through
// a document, which knows each run's font.
class GlyphRunsToUnicode : public TextFilter
{
public:
    // Without a map for the glyph font converter_ stays empty and needsDocument() answers true.
    // The callbacks that dereference converter_ rely on the text then coming through
    // documentText() instead.
    explicit GlyphRunsToUnicode(const GlyphMapSet &maps) : maps_(maps)
    {
        if (const GlyphMap *map = maps.mapFor(glyphFontName()))
            converter_.emplace(*map);
    }

    bool needsDocument() const override { return maps_.hasFontMaps() || !converter_; }
    void text(QStringView text, bool glyphFont, QString &out) override
    {
        if (glyphFont) {
            converter_->feed(text, out);
        } else if (!text.isEmpty()) {
            // finish() has to come before the append: it writes out what the converter still holds
            // of an open cluster, which would otherwise land behind the text that follows it. An
            // empty run does not end the cluster.
            converter_->finish(out);
            out += text;
        }
    }
    void boundary(QString &out) override { converter_->finish(out); }
    void paragraphEnd(QString &out) override
    {
        // Finishing first lets whatever is still held count for the paragraph that is ending.
        // Numbers start at 1: at the first paragraph end paragraphs_ becomes 1 and the converter
        // is told 2, the paragraph about to begin.
        converter_->finish(out);
        converter_->setParagraph(++paragraphs_ + 1);
    }
    QString noteText(const QTextDocument &note) override
    {
        UnmappedCodes inNote;
        QString text = unicodeText(note, maps_, &inNote, &fontsWithoutMap_);
        // A note's paragraphs are counted after the body's.
        notesUnmapped_.merge(inNote, paragraphs_ + 1 + notesParagraphs_);
        // Added only after the merge, so a note's blocks shift the notes after it and not itself.
        // With 4 paragraph ends met and 2 note paragraphs already converted, the shift given to
        // merge is 4 + 1 + 2 = 7; the 1 is the body's last paragraph.
        notesParagraphs_ += note.blockCount();
        return text;
    }
    // The document's text replaces all that was read so far, and so do its counts.
    QString documentText(const QTextDocument &document) override
    {
        // From here unmappedCodes() answers from documentUnmapped_ and ignores what the converter
        // and the notes had collected. The font list serves both routes, so it is emptied instead.
        throughDocument_ = true;
        fontsWithoutMap_.clear();
        return unicodeTextWithNotes(document, maps_, &documentUnmapped_, &fontsWithoutMap_);
    }

    UnmappedCodes unmappedCodes() const
    {
        if (throughDocument_)
            return documentUnmapped_;
        // The notes' codes are merged into a copy, so calling this again does not add them twice.
        UnmappedCodes codes = converter_ ? converter_->unmappedCodes() : UnmappedCodes();
        codes.merge(notesUnmapped_);
        return codes;
    }
    const QStringList &fontsWithoutMap() const { return fontsWithoutMap_; }

private:
    // Held by reference: the set must outlive the filter.
    const GlyphMapSet &maps_;
    std::optional<GlyphToUnicode> converter_;
    bool throughDocument_ = false;
    UnmappedCodes documentUnmapped_;
    UnmappedCodes notesUnmapped_;
    QStringList fontsWithoutMap_;
    qint64 paragraphs_ = 0;      // paragraph ends met
    qint64 notesParagraphs_ = 0; // of the notes converted so far
};

GlyphMapSet mapsOf(const UnicodeConvertOptions &options)
{
    // A null pointer stands for having no glyph-font map, which prepareUnicodeConversion allows
    // when maps for other fonts are enough.
    return GlyphMapSet(options.map ? &*options.map : nullptr, defaultFontMapFolders());
}

void reportFontsWithoutMap(const QString &path, const QStringList &fonts, const GlyphMapSet &maps)
{
    QString text;
    // Problems with the maps themselves come first and carry no input path, since they do not
    // depend on the file being converted.
    for (const QString &problem : maps.problems())
        text += QStringLiteral("tulivo: %1\n").arg(problem);
    for (const QString &font : fonts)
        text += QStringLiteral("tulivo: %1: there is no glyph map for the font \"%2\": its text is kept as it is\n")
                    .arg(path, font);
    if (!text.isEmpty())
        printError(text);
}

} // namespace

const char *unicodeUsageText()
{
    return "       tulivo --convert-to txt|rtf|pdf|odt --unicode [--unicode-font NAME] [--glyph-map FILE] FILE...\n"
           "       tulivo --convert-to rtf --from-unicode [--glyph-map FILE] FILE...\n";
}

bool takeUnicodeOption(const QStringList &arguments, int &i, UnicodeConvertOptions &options, QString *problem)
{
    const QString &argument = arguments.at(i);
    if (argument == QLatin1String("--unicode")) {
        options.toUnicode = true;
        return true;
    }
    if (argument == QLatin1String("--from-unicode")) {
        options.fromUnicode = true;
        return true;
    }
    bool matched = false;
    // A missing value still returns true, because the argument was recognised; the caller learns
    // of the trouble from *problem alone.
    if (!takeValue(arguments, i, QStringLiteral("--unicode-font"), &options.font, &matched)) {
        *problem = QStringLiteral("--unicode-font needs a font name");
        return true;
    }
    if (matched)
        return true;
    if (!takeValue(arguments, i, QStringLiteral("--glyph-map"), &options.mapFile, &matched)) {
        *problem = QStringLiteral("--glyph-map needs a file");
        return true;
    }
    // takeValue resets matched on each call, so here it speaks only for --glyph-map and is false
    // for an argument that is none of the four options.
    return matched;
}

int prepareUnicodeConversion(UnicodeConvertOptions &options, const QString &format)
{
    if (!options.active())
        return 0;
    // Usage is checked before the map is looked for, so a wrong call gives 2 even where there is
    // no map.
    if (options.toUnicode && options.fromUnicode) {
        printError(QStringLiteral("tulivo: --unicode and --from-unicode go in opposite directions; give one\n"));
        return 2;
    }
    if (options.fromUnicode && format != QLatin1String("rtf")) {
        printError(QStringLiteral("tulivo: --from-unicode writes the program's own RTF: use --convert-to rtf\n"));
        return 2;
    }
    FoundGlyphMap found = findGlyphMap(defaultGlyphMapPlaces(options.mapFile));
    // Maps for other legacy fonts are enough for --unicode when the glyph
    // font's map is simply not there.
    const bool fontMapsOnly = options.toUnicode && found.error.isEmpty() && GlyphMapSet(nullptr, defaultFontMapFolders()).hasFontMaps();
    // A map that is there but cannot be read is an error even when other fonts have maps, since
    // found.error then makes fontMapsOnly false. It is false for --from-unicode too, so after a
    // return of 0 that direction has its map.
    if (!found.map && !fontMapsOnly) {
        printError(QStringLiteral("tulivo: %1\n").arg(found.error.isEmpty() ? noGlyphMapText() : found.error));
        return 1;
    }
    options.map = std::move(found.map);
    return 0;
}

bool loadForUnicode(const UnicodeConvertOptions &options, const QString &format, RichTextBox &box, const QString &path,
                    QString *error)
{
    // Set before either kind of load, because loadUnicodeFile inserts converted text in the box's
    // base format.
    box.setFontName(glyphFontName());
    box.setFontSize(15.75);
    if (options.toUnicode) {
        if (!box.LoadFile(path, error))
            return false;
        // For txt the box keeps its glyph codes; Unicode text is made by convertToUnicodeText,
        // from the file.
        if (format != QLatin1String("txt")) {
            box.document()->setUndoRedoEnabled(false);
            const GlyphMapSet maps = mapsOf(options);
            QStringList fontsWithoutMap;
            // One edit for the layout: run by run, each replacement would lay
            // out its paragraph again and place the cursor in it.
            QTextCursor edit(box.document());
            edit.beginEditBlock();
            const UnmappedCodes unmapped = convertGlyphRunsToUnicode(*box.document(), maps, fontOf(options), &fontsWithoutMap);
            edit.endEditBlock();
            reportUnmapped(path, unmapped);
            reportFontsWithoutMap(path, fontsWithoutMap, maps);
        }
        return true;
    }
    qint64 kept = 0;
    if (!loadUnicodeFile(box, path, *options.map, fontOf(options), &kept, error))
        return false;
    // The document is searched for the kept characters only when there are some.
    reportKept(path, kept, kept > 0 ? keptMalayalam(*box.document()) : QStringList());
    return true;
}

bool loadUnicodeFile(RichTextBox &box, const QString &path, const GlyphMap &map, const QString &keptFont,
                     qint64 *kept, QString *error)
{
    QByteArray bytes;
    if (const QString reason = readWholeFile(path, &bytes); !reason.isEmpty()) {
        *error = reason;
        return false;
    }
    // The content decides, not the file's extension. An RTF is read again by a scratch box, so its
    // runs can be converted with their formats before any of it reaches box.
    if (rtf::isRtf(bytes)) {
        RichTextBox read;
        // Text to which the RTF gives no font of its own starts out in keptFont and not in the
        // glyph font, where Unicode characters do not belong.
        read.setFontName(keptFont);
        if (!read.LoadFile(path, error))
            return false;
        read.document()->setUndoRedoEnabled(false);
        QTextCursor edit(read.document()); // one edit for the layout, as above
        edit.beginEditBlock();
        *kept = convertUnicodeRunsToGlyphs(*read.document(), map, glyphFontName());
        edit.endEditBlock();
        QTextCursor cursor(box.document());
        cursor.movePosition(QTextCursor::End);
        // The converted text goes over as RTF at the end of box, so anything already there stays
        // in front of it. A failed read returns earlier and leaves box untouched.
        rtf::insertRtf(cursor, rtf::writeRtf(*read.document()), box.baseCharFormat());
        return true;
    }
    const auto text = readUtf8(bytes);
    if (!text) {
        *error = QStringLiteral("the file is neither RTF nor UTF-8 or UTF-16 text");
        return false;
    }
    QTextCharFormat keptFormat = box.baseCharFormat();
    // Only the family differs from the base format, so kept characters have the same size as the
    // converted text around them.
    keptFormat.setFontFamilies({keptFont});
    QTextCursor cursor(box.document());
    cursor.movePosition(QTextCursor::End);
    // Each piece is either all glyph codes or all text kept as Unicode, and its flag picks the
    // format. The cursor moves on with each insertion, which keeps the pieces in order; convert()
    // also fills in *kept.
    for (const ConvertedPiece &piece : UnicodeToGlyph(map).convert(*text, kept))
        rtf::insertPlainText(cursor, piece.text, piece.glyphs ? box.baseCharFormat() : keptFormat);
    return true;
}

TextConversionResult convertToUnicodeText(const UnicodeConvertOptions &options, const QString &path,
                                          const QString &target, QString *error)
{
    UnmappedCodes unmapped;
    QStringList fontsWithoutMap;
    const GlyphMapSet maps = mapsOf(options);
    const TextConversionResult result = convertToUnicodeText(maps, path, target, error, &unmapped, &fontsWithoutMap);
    // With any other result there is no new output for these counts to describe, so only the
    // result and *error go back to the caller.
    if (result == TextConversionResult::Written) {
        reportUnmapped(path, unmapped);
        reportFontsWithoutMap(path, fontsWithoutMap, maps);
    }
    return result;
}

TextConversionResult convertToUnicodeText(const GlyphMapSet &maps, const QString &path, const QString &target,
                                          QString *error, UnmappedCodes *unmapped, QStringList *fontsWithoutMap)
{
    GlyphRunsToUnicode filter(maps);
    // The filter gathers its counts while convertToText runs, so they are read only afterwards.
    // They are copied out whatever the result, and callers should look at the result first.
    const TextConversionResult result = convertToText(path, target, error, &filter);
    *unmapped = filter.unmappedCodes();
    if (fontsWithoutMap)
        *fontsWithoutMap = filter.fontsWithoutMap();
    return result;
}

TextConversionResult convertToUnicodeText(const GlyphMap &map, const QString &path, const QString &target,
                                          QString *error, UnmappedCodes *unmapped)
{
    // The temporary set lives until the whole call has returned, so it outlasts the filter that
    // refers to it. Passing nullptr means the caller is not told of fonts without a map.
    return convertToUnicodeText(GlyphMapSet(&map), path, target, error, unmapped, nullptr);
}

TextConversionResult convertToUnicodeText(const GlyphMap &map, const QString &path, const QString &target,
                                          QString *error, qint64 *unmapped)
{
    UnmappedCodes codes;
    // The type of &codes picks the overload that takes UnmappedCodes, so this does not call
    // itself.
    const TextConversionResult result = convertToUnicodeText(map, path, target, error, &codes);
    *unmapped = codes.total();
    return result;
}
