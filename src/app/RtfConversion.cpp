/*
 * Tries to turn a file into RTF directly and tells the caller whether that worked, failed in
 * writing, or is left to a document. The output goes through a QSaveFile, so the target keeps its
 * old content until commitWhole succeeds.
 */
#include "RtfConversion.h"

#include "RegularFileOpen.h"
#include "RtfRewrite.h"
#include "SaveFileCommit.h"
#include "WriteErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QSaveFile>
#include <QTextCharFormat>

RtfConversionResult convertToRtf(const QString &path, const QString &target, const QFont &defaultFont,
                                 const QTextCharFormat &baseFormat, QString *error)
{
    QFile input(path);
    if (!openRegularFileForReading(input).isEmpty())
        return RtfConversionResult::NeedsDocument;
    // A scratch file beside the target takes the RTF as it is made; only a
    // whole one replaces the target.
    QSaveFile output(target);
    if (QFileInfo(target).isDir() || !output.open(QIODevice::WriteOnly))
        return RtfConversionResult::NeedsDocument;
    const rtf::RewriteResult result = rtf::rewriteRtf(input, output, defaultFont, baseFormat);
    if (result == rtf::RewriteResult::Written && commitWhole(output))
        return RtfConversionResult::Written;
    // Written gets this far only when commitWhole failed. This is the one path that sets *error,
    // so `error` must not be null; the NeedsDocument returns leave it untouched.
    if (result == rtf::RewriteResult::Written || result == rtf::RewriteResult::WriteFailed) {
        *error = cannotSaveError(target, writeFailureReason(output));
        output.cancelWriting();
        return RtfConversionResult::WriteFailed;
    }
    output.cancelWriting();
    return RtfConversionResult::NeedsDocument;
}
