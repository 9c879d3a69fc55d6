#include "DocumentPrinter.h"

#include "DocumentNotes.h"
#include "LoadMemory.h"
#include "PageHeaderFooter.h"
#include "PageSetup.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Qt measures a laid-out text in 26.6 fixed point: past 2^31 / 64 device
// pixels (about 2,800 A4 pages at 1,200 dpi) its places wrap round. A piece
// stays far below; one that does not (a single paragraph or table of many
// hundreds of pages) is refused rather than printed wrong.
constexpr qreal kLongestPiece = 8.0e6;

// What laying out and drawing a piece takes: about 100 bytes a character
// were measured (5 MB for a piece of 50,000, its glyphs kept), so 256 leave
// room; pictures are drawn from copies of their own; and the printer needs
// room of its own for a page, its compression and, at the end, the fonts it
// embeds.
constexpr long long kMemoryPerCharacter = 256;
constexpr long long kPrinterMemory = 24LL << 20;

long long memoryForPiece(long long characters, long long pictureBytes)
{
    return kPrinterMemory + kMemoryPerCharacter * characters + 2 * pictureBytes;
}

// Qt's text document and layout do not survive running out of memory
// part-way (many of their allocations are unchecked), so work that might
// not fit is not begun: the memory is there by the address-space limit and
// the system's free memory, and a block of that size is really given (and
// handed back at once, for Qt to use).
bool roomFor(long long bytes)
{
    if (!memoryEnoughFor(bytes))
        return false;
    void *room = std::malloc(size_t(bytes));
    std::free(room);
    return room != nullptr;
}

// One root-level item of the document: a paragraph or a table.
int itemLength(const QTextFrame::iterator &it)
{
    if (const QTextFrame *frame = it.currentFrame())
        return frame->lastPosition() - frame->firstPosition() + 2;
    return it.currentBlock().length();
}

// Prints the document a piece at a time: each piece is a run of the root
// frame's paragraphs and tables copied into a document of its own, laid out
// with the page's height as Qt's pagination does it, drawn, and dropped. The
// last paragraph of a piece begins the next one, set down where it stood on
// its page, so every line lands where one layout of the whole would put it;
// the page it starts on takes what comes before it from one piece and the
// rest from the next.
class PiecePrinter
{
public:
    PiecePrinter(const QTextDocument &source, QPrinter *printer, int pieceCharacters)
        : source_(source), printer_(printer), pieceCharacters_(qMax(1, pieceCharacters))
    {
    }

    PrintOutcome run();
    bool outputBegun() const { return outputBegun_; }

private:
    std::unique_ptr<QTextDocument> piece(int from, int to, bool last, qreal firstLineTop, long long *pictureBytes) const;
    long long copyPictures(QTextBlock first, const QTextBlock &last, QTextDocument &piece) const;
    void drawPart(QTextDocument &piece, int pageInPiece, qreal from, qreal to);
    void endPage();
    PrintOutcome &outOfMemory(PrintOutcome &outcome);
    // Qt takes a paragraph's margins in pixels of 96 dpi and scales them to
    // the device: one device pixel in those units.
    qreal marginUnit() const { return 96.0 / printer_->logicalDpiY(); }

    const QTextDocument &source_;
    QPrinter *printer_;
    int pieceCharacters_;
    QPainter painter_;
    std::unique_ptr<PageHeaderFooter> headerFooter_;
    QRectF page_;
    QSizeF body_;
    int pageNumber_ = 1;
    bool outputBegun_ = false;
};

std::unique_ptr<QTextDocument> PiecePrinter::piece(int from, int to, bool last, qreal firstLineTop,
                                                   long long *pictureBytes) const
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(source_.defaultFont());
    document->setDefaultTextOption(source_.defaultTextOption());
    document->setIndentWidth(source_.indentWidth());
    document->setUseDesignMetrics(source_.useDesignMetrics());
    // Pictures are measured as the text is laid out, so they come first.
    *pictureBytes = copyPictures(source_.findBlock(from), source_.findBlock(to), *document);
    // Laid out for the printer from the start, so that the text is laid out
    // once, as it is inserted, in one pass: Qt's layout of a whole document
    // set on a page goes in steps, and a step that resumes near a page's end
    // can leave a line across the page break.
    document->documentLayout()->setPaintDevice(printer_);
    document->setDocumentMargin(0);
    document->setPageSize(body_);
    document->documentLayout()->documentSize();
    // Qt's layout shapes every paragraph and then drops the glyphs, so that
    // drawing shapes it all again; a piece is drawn once, right after its
    // layout, so its paragraphs keep them. (The document says what changed
    // before its layout hears of it.)
    QObject::connect(document.get(), &QTextDocument::contentsChange, document.get(),
                     [doc = document.get()](int position, int, int added) {
                         const QTextBlock end = doc->findBlock(position + added).next();
                         for (QTextBlock block = doc->findBlock(position); block.isValid() && block != end;
                              block = block.next())
                             block.layout()->setCacheEnabled(true);
                     });

    // A fragment carries the format of every paragraph but its first, which
    // takes that of the paragraph it goes into: set before the text comes,
    // since Qt's layout does not lay out again a first paragraph whose
    // format changes after it.
    const QTextBlock first = source_.findBlock(from);
    QTextBlockFormat format = first.blockFormat();
    QTextCursor cursor(document.get());
    if (firstLineTop >= 0) {
        // The paragraph goes on from the last piece: it starts where it
        // stood, below an empty paragraph whose spacing takes the room above
        // it (Qt gives a frame's first paragraph no top margin), and its
        // page break is behind it.
        QTextBlockFormat spacer;
        spacer.setLineHeight(0, QTextBlockFormat::FixedHeight);
        spacer.setBottomMargin(firstLineTop * marginUnit());
        cursor.setBlockFormat(spacer);
        format.setTopMargin(0);
        format.setPageBreakPolicy(format.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        cursor.insertBlock(format, first.charFormat());
    } else {
        cursor.setBlockFormat(format);
        cursor.setBlockCharFormat(first.charFormat());
    }
    QTextCursor range(first);
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    cursor.insertFragment(range.selection());
    if (last) {
        appendNotesForPrinting(source_, *document);
        const int notesFrom = to - from + (firstLineTop >= 0 ? 1 : 0);
        if (const long long notePictures = copyPictures(document->findBlock(notesFrom), document->lastBlock(), *document)) {
            *pictureBytes += notePictures;
            document->markContentsDirty(notesFrom, document->characterCount() - notesFrom);
        }
    }
    return document;
}

// A picture is a resource of its document, which a fragment leaves behind:
// those of the paragraphs from `first` to `last` (of the source, or of the
// piece itself) are given to the piece. Returns the bytes of the pictures.
long long PiecePrinter::copyPictures(QTextBlock first, const QTextBlock &last, QTextDocument &piece) const
{
    long long bytes = 0;
    const QTextBlock end = last.isValid() ? last.next() : QTextBlock();
    for (QTextBlock block = first; block.isValid() && block != end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QUrl name(format.toImageFormat().name());
            const QVariant picture = source_.resource(QTextDocument::ImageResource, name);
            if (!picture.isValid())
                continue;
            piece.addResource(QTextDocument::ImageResource, name, picture);
            if (picture.canConvert<QImage>())
                bytes += picture.value<QImage>().sizeInBytes();
            else if (picture.canConvert<QByteArray>())
                bytes += picture.toByteArray().size() * 8LL; // encoded: decoded, it is larger
        }
    }
    return bytes;
}

// Draws what lies between `from` and `to` (in the piece's places) of the
// piece's page `pageInPiece` onto the printer's current page, clipped to it.
// Qt draws each paragraph's lines from the one before the first line in the
// clip: the paper hides that line, but the PDF's text would hold it twice,
// once on each page. A paragraph that began on the page before is therefore
// drawn here line by line, from its first line on this page, and Qt draws
// what follows it.
void PiecePrinter::drawPart(QTextDocument &piece, int pageInPiece, qreal from, qreal to)
{
    if (to <= from)
        return;
    const QRectF part(0, from, body_.width(), to - from);
    painter_.save();
    painter_.translate(0, headerFooter_->headerHeight() - pageInPiece * body_.height());
    painter_.setClipRect(part);
    qreal restFrom = from;
    QAbstractTextDocumentLayout *layout = piece.documentLayout();
    const int hit = layout->hitTest(QPointF(1, from + 1), Qt::FuzzyHit);
    const QTextBlock straddling = hit >= 0 ? piece.findBlock(hit) : QTextBlock();
    const QTextLayout *lines = straddling.isValid() ? straddling.layout() : nullptr;
    // (Not the empty paragraph a piece begins with: its line of no height
    // lies above it, but it begins on this page.)
    if (lines && lines->lineCount() > 0 && QTextCursor(straddling).currentFrame() == piece.rootFrame()
        && lines->position().y() + lines->lineAt(0).y() < from && layout->blockBoundingRect(straddling).top() < from) {
        const QPointF at = lines->position();
        painter_.setPen(QAbstractTextDocumentLayout::PaintContext().palette.color(QPalette::Text));
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = at.y() + line.y();
            if (top >= from - 0.5 && top < to - 1) {
                if (straddling.blockFormat().hasProperty(QTextFormat::BackgroundBrush))
                    painter_.fillRect(QRectF(at.x(), top, lines->boundingRect().width(), line.height()),
                                      straddling.blockFormat().background());
                line.draw(&painter_, at);
            }
        }
        restFrom = layout->blockBoundingRect(straddling).bottom() + 0.5;
    }
    if (restFrom < to - 1) {
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, restFrom, body_.width(), to - 1 - restFrom);
        layout->draw(&painter_, context);
    }
    painter_.restore();
}

// Ends the output, which the caller drops, with the reason.
PrintOutcome &PiecePrinter::outOfMemory(PrintOutcome &outcome)
{
    painter_.end();
    outcome.error = QStringLiteral("there is not enough memory to print the document");
    return outcome;
}

void PiecePrinter::endPage()
{
    headerFooter_->paint(painter_, pageNumber_, QRectF(QPointF(0, 0), page_.size()));
}

PrintOutcome PiecePrinter::run()
{
    PrintOutcome outcome;
    applyPageSetup(*printer_, pageSetupOf(source_));
    page_ = printer_->pageRect(QPrinter::DevicePixel);
    headerFooter_ = std::make_unique<PageHeaderFooter>(source_, printer_, page_.width());
    // Whole pixels, so that page k begins at k times the height in the
    // layout's fixed point too.
    body_ = QSizeF(page_.width(),
                   std::floor(page_.height() - headerFooter_->headerHeight() - headerFooter_->footerHeight()));
    if (body_.height() < 1) {
        outcome.error = QStringLiteral("the page has no room for text");
        return outcome;
    }
    if (!painter_.begin(printer_)) {
        outcome.error = QStringLiteral("the printer cannot be started");
        return outcome;
    }
    outcome.outputBegun = outputBegun_ = true;
    const qreal height = body_.height();
    const int end = source_.characterCount() - 1;
    QTextFrame::iterator start = source_.rootFrame()->begin();
    qreal firstLineTop = -1; // where the piece's first line goes on its page
    // For tests: running out of memory at that page, as a tight memory limit does.
    const int failAtPage = qEnvironmentVariableIntValue("TULIVO_TEST_PRINT_OUT_OF_MEMORY_AT_PAGE");
    while (true) {
        // Take items up to the piece's size, ending on a paragraph that is
        // not the piece's first, which will begin the next piece.
        QTextFrame::iterator it = start;
        QTextFrame::iterator lastItem = start;
        int taken = 0;
        int items = 0;
        while (!it.atEnd()) {
            taken += itemLength(it);
            ++items;
            lastItem = it;
            ++it;
            if (taken >= pieceCharacters_ && items >= 2 && lastItem.currentBlock().isValid())
                break;
        }
        const bool last = it.atEnd();
        if (!roomFor(memoryForPiece(taken, 0)))
            return outOfMemory(outcome);
        const int from = start.currentBlock().isValid() ? start.currentBlock().position() : 0;
        const int to = last ? end
                            : lastItem.currentBlock().position() + lastItem.currentBlock().length() - 1;
        long long pictureBytes = 0;
        std::unique_ptr<QTextDocument> document = piece(from, to, last, firstLineTop, &pictureBytes);
        if (pictureBytes > 0 && !roomFor(memoryForPiece(taken, pictureBytes)))
            return outOfMemory(outcome);
        QAbstractTextDocumentLayout *layout = document->documentLayout();
        // A paragraph continued from the last piece is put back exactly where
        // it stood, whatever the layout adds above its first line.
        if (firstLineTop >= 0) {
            for (int tries = 0; tries < 3; ++tries) {
                const QTextBlock head = document->begin().next();
                layout->documentSize(); // lays out the whole piece
                const QTextLayout *lines = head.layout();
                if (!lines || lines->lineCount() == 0)
                    break;
                const qreal off = firstLineTop - (lines->position().y() + lines->lineAt(0).y());
                if (std::abs(off) < 0.01)
                    break;
                QTextCursor cursor(document.get());
                QTextBlockFormat spacer = document->begin().blockFormat();
                spacer.setBottomMargin(qMax<qreal>(0, spacer.bottomMargin() + off * marginUnit()));
                cursor.setBlockFormat(spacer);
                document->markContentsDirty(0, document->characterCount());
            }
        }
        const int pages = document->pageCount();
        if (document->size().height() > kLongestPiece) {
            if (items > 2) {
                // Large type: fewer characters to a piece, and again.
                pieceCharacters_ = qMax(1, taken / 4);
                continue;
            }
            painter_.end();
            outcome.error = QStringLiteral("a paragraph or table is too long to print");
            return outcome;
        }
        int lastPage = pages - 1;
        qreal nextTop = -1;
        qreal cut = pages * height;
        if (!last) {
            const QTextBlock tail = document->lastBlock();
            const QTextLayout *lines = tail.layout();
            const qreal top = lines->position().y() + (lines->lineCount() > 0 ? lines->lineAt(0).y() : 0);
            lastPage = qBound(0, int(std::floor((top + 0.01) / height)), pages - 1);
            cut = top;
            nextTop = top - lastPage * height;
        }
        for (int k = 0; k <= lastPage; ++k) {
            if (k > 0) {
                endPage();
                printer_->newPage();
                ++pageNumber_;
            }
            if (pageNumber_ == failAtPage)
                throw std::bad_alloc();
            drawPart(*document, k, k * height, k == lastPage ? qMin(cut, (k + 1) * height) : (k + 1) * height);
        }
        if (last)
            break;
        start = lastItem;
        firstLineTop = nextTop;
    }
    endPage();
    // Ending writes the fonts.
    if (!roomFor(kPrinterMemory))
        return outOfMemory(outcome);
    painter_.end();
    outcome.printed = true;
    outcome.pages = pageNumber_;
    return outcome;
}

} // namespace

PrintOutcome printTextDocument(const QTextDocument &document, QPrinter *printer, int pieceCharacters)
{
    PrintOutcome outcome;
    if (!printer) {
        outcome.error = QStringLiteral("there is no printer");
        return outcome;
    }
    // Room for a piece and for the printer's own work, before anything is
    // begun: past this, Qt's own allocations fail unchecked.
    if (!roomFor(memoryForPiece(qMin(qMax(1, pieceCharacters), document.characterCount()), 0))) {
        outcome.error = QStringLiteral("there is not enough memory to print the document");
        return outcome;
    }
    PiecePrinter pieces(document, printer, pieceCharacters);
    try {
        return pieces.run();
    } catch (const std::bad_alloc &) {
        outcome.error = QStringLiteral("there is not enough memory to print the document");
        outcome.outputBegun = pieces.outputBegun();
    }
    return outcome;
}
