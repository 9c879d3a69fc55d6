#include "TextConversion.h"

#include "DocumentNotes.h"
#include "RegularFileOpen.h"
#include "RichTextBox.h"
#include "RichTextBoxLoad.h"
#include "SaveFileCommit.h"
#include "WriteErrors.h"
#include "RtfTextSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <new>

namespace {

// Text in UTF-8, written a piece at a time, through the filter when there
// is one. A surrogate pair is never cut
// in two between pieces, so the bytes are those of the whole text at once.
class Utf8Writer : public rtf::TextSink
{
public:
    Utf8Writer(QIODevice *out, TextFilter *filter) : out_(out), filter_(filter) { pending_.reserve(kPiece + 1024); }

    void text(QStringView text, bool glyphFont) override
    {
        if (filter_)
            filter_->text(text, glyphFont, pending_);
        else
            pending_ += text;
        if (pending_.size() >= kPiece)
            write(false);
    }
    void paragraphEnd() override
    {
        if (filter_)
            filter_->paragraphEnd(pending_);
        pending_ += QLatin1Char('\n');
    }
    void object() override
    {
        if (filter_)
            filter_->boundary(pending_);
    }

    // After the last run: the filter gives up what it holds.
    void endOfText()
    {
        if (filter_)
            filter_->boundary(pending_);
    }
    void note(const QByteArray &noteRtf) override { notes_.append(noteRtf); }

    // True when every byte was written.
    bool finish()
    {
        if (filter_)
            pending_ += notesAfterBody(notes_, [this](const QTextDocument &note) { return filter_->noteText(note); });
        else
            pending_ += notesAfterBody(notes_);
        write(true);
        return ok_;
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;

    void write(bool last)
    {
        qsizetype count = pending_.size();
        if (!last && count > 0 && pending_.back().isHighSurrogate())
            --count;
        if (out_ && ok_ && count > 0) {
            const QByteArray bytes = QStringView(pending_).first(count).toUtf8();
            ok_ = out_->write(bytes) == bytes.size();
        }
        pending_.remove(0, count);
    }

    QIODevice *out_; // null: the text is only read, not kept
    TextFilter *filter_;
    QString pending_;
    QList<QByteArray> notes_;
    bool ok_ = true;
};

// The reasons a document window's open gives for a file it cannot read.
QString openForReading(QFile &file)
{
    const QFileInfo info(file.fileName());
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    return openRegularFileForReading(file); // a pipe or a device is never waited on
}

QString readError(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot read \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

// Reads the whole text into `writer`; the reason the file could not be
// read, or an empty string. *tableFound: the text stopped at a table.
QString readInto(QFile &file, Utf8Writer &writer, bool *tableFound)
{
    *tableFound = false;
    try {
        rtf::readText(file, writer, true); // text that names no font is in the glyph font
        writer.endOfText();
    } catch (const std::bad_alloc &) {
        return notEnoughMemoryToLoad();
    } catch (const rtf::TableInText &) {
        *tableFound = true;
        return QString();
    }
    return file.error() == QFileDevice::NoError ? QString() : file.errorString();
}

// The text of a document window that opened `path`, with its notes; false
// with *reason set when the file cannot be read.
bool documentText(const QString &path, TextFilter *filter, QByteArray *utf8, QString *error)
{
    RichTextBox box;
    box.setFontName(QStringLiteral("Ombrita"));
    box.setFontSize(15.75);
    if (!box.LoadFile(path, error))
        return false;
    if (filter)
        *utf8 = filter->documentText(*box.document()).toUtf8();
    else
        *utf8 = (box.Text().remove(QChar::ObjectReplacementCharacter) + notesAfterBody(*box.document())).toUtf8();
    return true;
}

// A document with tables: its text as a document gives it, written whole.
TextConversionResult convertThroughDocument(const QString &path, const QString &target, QString *error,
                                            TextFilter *filter)
{
    QByteArray utf8;
    if (!documentText(path, filter, &utf8, error))
        return TextConversionResult::ReadFailed;
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        *error = output.errorString();
        return TextConversionResult::WriteFailed;
    }
    if (output.write(utf8) != utf8.size() || !commitWhole(output)) {
        *error = writeFailureReason(output);
        output.cancelWriting();
        return TextConversionResult::WriteFailed;
    }
    return TextConversionResult::Written;
}

} // namespace

TextConversionResult convertToText(const QString &path, const QString &target, QString *error, TextFilter *filter)
{
    if (filter && filter->needsDocument())
        return convertThroughDocument(path, target, error, filter);
    QFile input(path);
    if (const QString reason = openForReading(input); !reason.isEmpty()) {
        *error = readError(path, reason);
        return TextConversionResult::ReadFailed;
    }
    QSaveFile output(target);
    if (!output.open(QIODevice::WriteOnly)) {
        // A file that cannot be read is reported first, whatever the target.
        const QString cannotWrite = output.errorString();
        Utf8Writer nowhere(nullptr, filter);
        bool tableFound = false;
        if (const QString reason = readInto(input, nowhere, &tableFound); !reason.isEmpty()) {
            *error = readError(path, reason);
            return TextConversionResult::ReadFailed;
        }
        QByteArray unused;
        if (tableFound && !documentText(path, filter, &unused, error))
            return TextConversionResult::ReadFailed;
        *error = cannotWrite;
        return TextConversionResult::WriteFailed;
    }
    Utf8Writer writer(&output, filter);
    bool tableFound = false;
    if (const QString reason = readInto(input, writer, &tableFound); !reason.isEmpty() || tableFound) {
        output.cancelWriting(); // the target keeps what it held
        if (tableFound)
            return convertThroughDocument(path, target, error, filter);
        *error = readError(path, reason);
        return TextConversionResult::ReadFailed;
    }
    if (!writer.finish() || !commitWhole(output)) {
        *error = writeFailureReason(output);
        output.cancelWriting();
        return TextConversionResult::WriteFailed;
    }
    return TextConversionResult::Written;
}
