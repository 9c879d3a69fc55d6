#pragma once
// `--convert-to rtf` straight from the file where it can be: a document of
// formatted paragraphs is written as the document read from it would be
// saved, in time and memory that grow with the file alone (rtf::rewriteRtf).
// Anything else goes through a document, as before.

#include <QString>

class QFont;
class QTextCharFormat;

enum class RtfConversionResult { Written, NeedsDocument, WriteFailed };

// Writes the RTF of the document at `path` to `target`, replaced only by a
// whole file; `defaultFont` and `baseFormat` are those of the document a
// window would read it into. NeedsDocument: nothing was written, and the
// document's own open and save are to do it (they also say why a file
// cannot be read or its folder takes no new file). WriteFailed: `error` says
// why, in the words of the document's save.
RtfConversionResult convertToRtf(const QString &path, const QString &target, const QFont &defaultFont,
                                 const QTextCharFormat &baseFormat, QString *error);
