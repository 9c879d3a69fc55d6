#pragma once
// The converter's Unicode options:
//   --unicode             glyph-font runs written as Unicode Malayalam (txt, rtf, pdf)
//   --unicode-font NAME   the font those runs get in rtf and pdf (Manjari)
//   --from-unicode        a UTF-8 text file or an RTF in Unicode Malayalam
//                         into the program's own RTF, in the glyph font (rtf)
//   --glyph-map FILE      the glyph map to use instead of the user's own

#include <QString>
#include <QStringList>

#include "TextConversion.h"
#include "GlyphMap.h"
#include "GlyphMapSet.h"
#include "UnmappedCodes.h"

#include <optional>

class RichTextBox;

struct UnicodeConvertOptions
{
    bool toUnicode = false;
    bool fromUnicode = false;
    QString font;    // empty: the default Unicode font
    QString mapFile; // empty: looked for in the usual places
    std::optional<unicode::GlyphMap> map;

    bool active() const { return toUnicode || fromUnicode; }
};

// Takes arguments.at(i) (and its value) when it is one of the options above:
// true, with i on the last argument taken; *problem is set when it lacks its
// value. False for any other argument.
bool takeUnicodeOption(const QStringList &arguments, int &i, UnicodeConvertOptions &options, QString *problem);

// Checks the options against the output format ("txt", "rtf", "pdf") and
// reads the map. Returns 0, or the exit status after telling why on stderr
// (2 for wrong usage, 1 for no usable map).
int prepareUnicodeConversion(UnicodeConvertOptions &options, const QString &format);

// Loads `path` into `box` as the conversion needs it: converted in place for
// rtf and pdf output. Counts of what the map could not convert go to stderr.
bool loadForUnicode(const UnicodeConvertOptions &options, const QString &format, RichTextBox &box, const QString &path,
                    QString *error);

// Writes the text of the document at `path` to `target` with its glyph-font
// runs as Unicode, straight from the file as convertToText does; the count
// of glyph codes the map could not convert goes to stderr.
TextConversionResult convertToUnicodeText(const UnicodeConvertOptions &options, const QString &path,
                                          const QString &target, QString *error);
// The same with `map`; *unmapped receives the codes, or their count, once written.
TextConversionResult convertToUnicodeText(const unicode::GlyphMap &map, const QString &path, const QString &target,
                                          QString *error, unicode::UnmappedCodes *unmapped);
TextConversionResult convertToUnicodeText(const unicode::GlyphMap &map, const QString &path, const QString &target,
                                          QString *error, qint64 *unmapped);
// With a map for each legacy font; the fonts whose runs were kept, for want
// of a map, go to *fontsWithoutMap.
TextConversionResult convertToUnicodeText(const unicode::GlyphMapSet &maps, const QString &path,
                                          const QString &target, QString *error, unicode::UnmappedCodes *unmapped,
                                          QStringList *fontsWithoutMap);

// Reads a UTF-8 text file or an RTF in Unicode Malayalam into `box` (which
// should be empty), its Malayalam as glyph codes in the glyph font; what the
// map cannot express stays Unicode, in `keptFont` for a text file. *kept
// receives how many Malayalam characters stayed.
bool loadUnicodeFile(RichTextBox &box, const QString &path, const unicode::GlyphMap &map, const QString &keptFont,
                     qint64 *kept, QString *error);

// The help text's lines for these options.
const char *unicodeUsageText();
