#include "RtfRewrite.h"

#include "PageSetup.h"
#include "Rtf.h"
#include "RtfEdits.h"
#include "RtfReader.h"
#include "RtfWriterParts.h"

#include <QFileDevice>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>
#include <vector>

namespace rtf {

namespace {

using namespace writing;

// Thrown at the first edit that only a document can take.
struct NeedsDocument
{
};

// A paragraph as a document would hold it.
struct Paragraph
{
    struct Run
    {
        int format; // a format number of the ParagraphBuilder
        qsizetype from, length; // in `text`
    };

    QTextBlockFormat format;
    int markFormat = 0; // the format of the break before it; an empty paragraph is written in it
    QString text;
    std::vector<Run> runs;
};

bool breaksParagraph(char16_t ch)
{
    return ch == u'\n' || ch == u'\r' || ch == 0x2029 || ch == 0xFDD0 || ch == 0xFDD1;
}

// What a document makes of the reader's edits, a paragraph at a time: each
// is handed to `done` once it has ended, when its format is known (the
// reader gives a paragraph's format at its end). Edits that paragraphs of
// text cannot hold throw NeedsDocument.
class ParagraphBuilder : public EditSink
{
public:
    ParagraphBuilder(const QTextCharFormat &baseFormat, std::function<void(const Paragraph &)> done)
        : done_(std::move(done))
    {
        formats_.push_back(withoutObject(baseFormat)); // number 0: the first paragraph's mark
    }

    void take(EditBatch &batch) override
    {
        for (const Edit &edit : batch.edits) {
            switch (edit.kind) {
            case Edit::DefineFormat:
                // The reader numbers its formats again once it has made many,
                // so each definition gets a number of its own here.
                if (size_t(edit.value) >= numberOf_.size())
                    numberOf_.resize(size_t(edit.value) + 1);
                numberOf_[size_t(edit.value)] = int(formats_.size());
                formats_.push_back(withoutObject(batch.formats[size_t(edit.from)]));
                break;
            case Edit::DefineParagraph:
                if (size_t(edit.value) >= paragraphs_.size())
                    paragraphs_.resize(size_t(edit.value) + 1);
                paragraphs_[size_t(edit.value)] = batch.paragraphs[size_t(edit.from)];
                break;
            case Edit::Text:
                insert(QStringView(batch.text).sliced(edit.from, edit.length), numberOf_[size_t(edit.value)]);
                break;
            case Edit::Paragraph:
                current_.format = withParagraphFormat(current_.format, paragraphs_[size_t(edit.value)]);
                break;
            default:
                throw NeedsDocument();
            }
        }
        batch.clear();
    }

    // After the last batch: the last paragraph. A document of one empty
    // paragraph has no text to write.
    void finish()
    {
        if (ended_ > 0 || !current_.text.isEmpty())
            done_(current_);
    }

    const QTextCharFormat &format(int number) const { return formats_[size_t(number)]; }

private:
    static QTextCharFormat withoutObject(QTextCharFormat format)
    {
        format.clearProperty(QTextFormat::ObjectIndex); // as a document's insertion drops it
        return format;
    }

    // As a document's insertion of text: each break character ends the
    // paragraph (CR LF is one break), and the next takes the format the
    // paragraph had when the insertion began.
    void insert(QStringView text, int format)
    {
        const QTextBlockFormat blockFormat = current_.format;
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t ch = text[i].unicode();
            if ((ch > u'\r' && ch < 0x2029) || !breaksParagraph(ch))
                continue; // the first test passes nearly all characters at once
            append(text.sliced(start, i - start), format);
            if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endParagraph(format, blockFormat);
            start = i + 1;
        }
        append(text.sliced(start), format);
    }

    void append(QStringView text, int format)
    {
        if (text.isEmpty())
            return;
        current_.runs.push_back(Paragraph::Run{format, current_.text.size(), text.size()});
        current_.text += text;
    }

    void endParagraph(int breakFormat, const QTextBlockFormat &nextFormat)
    {
        done_(current_);
        ++ended_;
        current_.format = nextFormat;
        current_.markFormat = breakFormat;
        current_.text.resize(0); // the buffers serve the next paragraph
        current_.runs.clear();
    }

    std::function<void(const Paragraph &)> done_;
    std::vector<QTextCharFormat> formats_;
    std::vector<int> numberOf_; // the reader's format numbers
    std::vector<QTextBlockFormat> paragraphs_;
    Paragraph current_;
    qint64 ended_ = 0;
};

// Reads the RTF at `input`'s position into `builder`; the page it states.
PageSetup readInto(QFileDevice &input, ParagraphBuilder &builder, const QTextCharFormat &baseFormat)
{
    // The reader looks at the insertion point, which is always the start
    // of an empty document here.
    QTextDocument empty;
    const QTextCursor cursor(&empty);
    const PageSetup page = readRtfEdits(input, builder, cursor, baseFormat);
    builder.finish();
    // Only a document read whole keeps its page, and only when the file states some.
    return page.statesAny() ? page : PageSetup();
}

// The body, as the document writer writes paragraphs of text: a paragraph's
// properties when they change, a run's when they change, \par after each.
class BodyWriter
{
public:
    BodyWriter(Output &out, Formats &formats) : out_(out), formats_(formats) {}

    void paragraph(const Paragraph &paragraph)
    {
        const ParagraphFormat format = paragraphFormat(paragraph.format);
        if (firstParagraph_ || !(format == written_))
            writeParagraphFormat(out_, format);
        written_ = format;
        firstParagraph_ = false;
        if (paragraph.text.isEmpty())
            run(paragraph.markFormat, {});
        for (const Paragraph::Run &r : paragraph.runs)
            run(r.format, QStringView(paragraph.text).sliced(r.from, r.length));
        out_.word("par");
        out_.raw("\r\n");
        out_.drain();
    }

private:
    void run(int format, QStringView text)
    {
        const RunFormat &run = formats_.of(format);
        if (firstRun_ || !run.sameProperties(current_))
            writeRunFormat(out_, run, current_, firstRun_);
        firstRun_ = false;
        if (!text.isEmpty())
            out_.text(text, run.glyphFont);
    }

    Output &out_;
    Formats &formats_;
    RunFormat current_;
    bool firstRun_ = true;
    ParagraphFormat written_;
    bool firstParagraph_ = true;
};

} // namespace

RewriteResult rewriteRtf(QFileDevice &input, QIODevice &output, const QFont &defaultFont,
                         const QTextCharFormat &baseFormat)
{
    QByteArray lead;
    if (input.isSequential() || !takeLeadOfRtf(input, lead))
        return RewriteResult::NeedsDocument; // plain text, which a document takes in lines
    const qint64 rtfStart = input.pos();

    // The first reading finds the fonts and colours in the order the
    // document writer meets them, for the tables that open the file; and
    // whether the document is one this path can write at all.
    const ParagraphBuilder *source = nullptr;
    Formats formats(defaultFont, [&source](int number) { return source->format(number); });
    const auto noteFormats = [&formats](int number) {
        const RunFormat &run = formats.of(number);
        if (run.noteNumber || run.hidden || run.kept != NotKept || !run.picture.isEmpty())
            throw NeedsDocument(); // written with what the document keeps beside the text
    };
    PageSetup page;
    try {
        ParagraphBuilder first(baseFormat, [&](const Paragraph &paragraph) {
            if (paragraph.text.isEmpty())
                noteFormats(paragraph.markFormat);
            for (const Paragraph::Run &run : paragraph.runs)
                noteFormats(run.format);
        });
        source = &first;
        page = readInto(input, first, baseFormat);
    } catch (const NeedsDocument &) {
        return RewriteResult::NeedsDocument;
    }
    if (input.error() != QFileDevice::NoError)
        return RewriteResult::ReadFailed;
    if (formats.fonts.isEmpty())
        formats.fonts.append(defaultFont.family());

    Output out(&output);
    out.raw("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1");
    writeFontTable(out, formats.fonts);
    writeColorTable(out, formats.colors);
    for (const auto &[name, value] : pageSetupWords(page)) {
        if (value < 0)
            out.word(name);
        else
            out.word(name, value);
    }

    // The second reading writes the text as it comes.
    if (!input.seek(rtfStart))
        return RewriteResult::ReadFailed;
    BodyWriter body(out, formats);
    try {
        ParagraphBuilder second(baseFormat, [&body](const Paragraph &paragraph) { body.paragraph(paragraph); });
        source = &second;
        readInto(input, second, baseFormat);
    } catch (const NeedsDocument &) {
        return RewriteResult::NeedsDocument; // the file changed between the readings
    }
    if (input.error() != QFileDevice::NoError)
        return RewriteResult::ReadFailed;
    out.raw("}");
    return out.finish() ? RewriteResult::Written : RewriteResult::WriteFailed;
}

} // namespace rtf
