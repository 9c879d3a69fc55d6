/*
 * Keeps the result of each paragraph's spelling check as user data on its text block, and draws,
 * navigates and corrects from there. Edits and changes of dictionary put document ranges in
 * `pending_`; a zero-interval timer runs slice(), which checks the view and then works through
 * those ranges a few milliseconds at a time. marksOf() checks a paragraph on demand and stores the
 * result, while knownMarks() only reads what is still valid, so painting never waits for a check.
 * A result counts only while its generation equals `generation_`. Entry points call
 * ensureDocument() first, because the box may have been given another document.
 */
#include "SpellingMarks.h"

#include "ActiveSpelling.h"
#include "BusyCursor.h"
#include "Interaction.h"
#include "RichTextBox.h"
#include "UnicodeToGlyph.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

using spelling::ActiveSpelling;
using spelling::CheckedWord;

namespace {
// A slice's share of the user-interface thread, so input never waits long.
constexpr qint64 kSliceMs = 5;
// The limit on corrections offered; corrections() asks for four times as many, 32, since some
// suggestions may have no glyph codes.
constexpr int kMostCorrections = 8;
// Bounds one walk of forVisibleBlocks(). Hidden paragraphs count towards it too, so a long hidden
// stretch cannot hold up a paint or a slice.
constexpr int kMostBlocksInView = 4000;
} // namespace

// What a paragraph's check found, kept with the paragraph itself (never in
// its text or formats), valid for one round of checking.
struct SpellingMarks::Marks : QTextBlockUserData
{
    // 0 matches no round: `generation_` starts at 1 and restart() only raises it.
    int generation = 0;
    QList<CheckedWord> wrong;
};

// Calling it again for the same box returns the object already there, so the box never gets two
// sets of connections from here.
SpellingMarks *SpellingMarks::attach(RichTextBox *box)
{
    if (SpellingMarks *existing = of(box))
        return existing;
    return new SpellingMarks(box);
}

// The box is the QObject parent, so a child search by type finds the object without a pointer kept
// elsewhere; null when nothing was attached.
SpellingMarks *SpellingMarks::of(const RichTextBox *box) { return box->findChild<SpellingMarks *>(); }

SpellingMarks::SpellingMarks(RichTextBox *box) : QObject(box), box_(box), slices_(new QTimer(this))
{
    setObjectName(QStringLiteral("spellingMarks"));
    // Single shot with no interval: a slice runs once the waiting events are handled, and slice()
    // starts the timer again itself while work is left.
    slices_->setSingleShot(true);
    slices_->setInterval(0);
    connect(slices_, &QTimer::timeout, this, &SpellingMarks::slice);
    connect(&ActiveSpelling::instance(), &ActiveSpelling::changed, this, &SpellingMarks::restart);
    connect(box_, &QTextEdit::textChanged, this, &SpellingMarks::ensureDocument);
    box_->setOverlayPainter([this](QPainter &painter, const QRectF &area) { paint(painter, area); });
    box_->setContextMenuFiller([this](QMenu *menu, const QPoint &at) { fillContextMenu(menu, at); });
    ensureDocument();
}

bool SpellingMarks::active() const { return ActiveSpelling::instance().active(); }

// Does nothing when the box still has the same document, so it is cheap to call everywhere. For a
// new one it moves the connection over, drops the checker, which was built on the old document,
// and queues the whole text.
void SpellingMarks::ensureDocument()
{
    QTextDocument *document = box_->document();
    if (document == document_)
        return;
    disconnect(documentConnection_);
    document_ = document;
    documentConnection_ = connect(document, &QTextDocument::contentsChange, this, &SpellingMarks::contentsChanged);
    checker_.reset();
    pending_ = {{0, document->characterCount()}};
    schedule();
}

// Raising the generation makes every stored result stale at once, without a walk over the
// paragraphs; each is replaced when it is next checked. The repaint also removes the waves when
// checking was switched off.
void SpellingMarks::restart()
{
    // Another map, another dictionary or a word made correct: every mark is
    // out of date, and the checker may point at a map that is gone.
    ++generation_;
    checker_.reset();
    if (document_)
        pending_ = {{0, document_->characterCount()}};
    schedule();
    box_->viewport()->update();
}

void SpellingMarks::contentsChanged(int position, int removed, int added)
{
    if (!document_)
        return;
    // Pending ranges are positions, so they move with the text. With {100, 500} and an edit at 200
    // that removes 3 and adds 5, the shift is 2 and the range becomes {100, 502}. An end inside
    // removed text is held at `position` by qMax.
    const int shift = added - removed;
    for (auto &range : pending_) {
        if (range.first >= position)
            range.first = qMax(position, range.first + shift);
        if (range.second >= position)
            range.second = qMax(position, range.second + shift);
    }
    // The changed paragraphs are checked again; so is the one after, which
    // an edit that joined or split paragraphs may have changed.
    QTextBlock block = document_->findBlock(position);
    const int end = position + added;
    while (block.isValid()) {
        // Cleared before the test below, so the first paragraph beginning beyond `end` loses its
        // result too. The block owns its user data, and replacing it deletes the old Marks.
        block.setUserData(nullptr);
        if (block.position() > end)
            break;
        block = block.next();
    }
    // Typing in one place widens the last range instead of adding one for each key. With {0, 55}
    // last and an edit covering 30 to 35, the two overlap and the range stays {0, 55}. The `end +
    // 1` keeps a paragraph that begins exactly at `end` inside the half-open range.
    if (!pending_.isEmpty() && pending_.last().second >= position && pending_.last().first <= end + 1)
        pending_.last() = {qMin(pending_.last().first, position), qMax(pending_.last().second, end + 1)};
    else
        pending_.append({position, end + 1});
    schedule();
}

void SpellingMarks::schedule()
{
    // While checking is off the ranges just stay in `pending_`. A timer already running is left
    // alone, so repeated edits do not put the slice off.
    if (active() && !slices_->isActive())
        slices_->start();
}

SpellingMarks::Marks *SpellingMarks::knownMarks(const QTextBlock &block) const
{
    auto *marks = static_cast<Marks *>(block.userData());
    return marks && marks->generation == generation_ ? marks : nullptr;
}

// Returns null only when there is no known result and checking is off; callers that use the result
// test active() first. The pointer belongs to the block and lasts until its user data is replaced.
SpellingMarks::Marks *SpellingMarks::marksOf(const QTextBlock &block)
{
    if (Marks *known = knownMarks(block))
        return known;
    if (!active())
        return nullptr;
    // Built on first use and kept for later paragraphs. ensureDocument() and restart() reset it,
    // so it always refers to the current document, map and dictionary.
    if (!checker_) {
        ActiveSpelling &spelling = ActiveSpelling::instance();
        checker_ = std::make_unique<spelling::BlockSpelling>(*document_, *spelling.map(), *spelling.checker());
    }
    auto *marks = new Marks;
    marks->generation = generation_;
    marks->wrong = checker_->misspellings(block);
    QTextBlock(block).setUserData(marks);
    return marks;
}

QList<CheckedWord> SpellingMarks::misspellings(const QTextBlock &block)
{
    ensureDocument();
    if (!active() || block.document() != document_)
        return {};
    return marksOf(block)->wrong;
}

bool SpellingMarks::isDone()
{
    ensureDocument(); // a document just opened has everything to do
    return pending_.isEmpty() || !active();
}

// Runs slices back to back without the event loop. A slice whose time all goes on the view still
// stores its results, so the next one gets further.
void SpellingMarks::checkRemaining()
{
    ensureDocument();
    while (!isDone())
        slice();
}

// The viewport's rectangle in document coordinates: moved by the scroll bar values, as the
// layout's positions count from the top of the document.
QRectF SpellingMarks::viewArea() const
{
    const QPointF offset(box_->horizontalScrollBar()->value(), box_->verticalScrollBar()->value());
    return QRectF(box_->viewport()->rect()).translated(offset);
}

// Visits paragraphs from the one at the top of `area` downwards and stops at the first that starts
// below it. `visit` gets the paragraph and its top left corner in document coordinates. hitTest()
// may give -1, which is taken as the document's start.
template <typename Visit>
void SpellingMarks::forVisibleBlocks(const QRectF &area, Visit visit) const
{
    QAbstractTextDocumentLayout *layout = document_->documentLayout();
    const int first = layout->hitTest(area.topLeft(), Qt::FuzzyHit);
    QTextBlock block = document_->findBlock(qMax(0, first));
    for (int count = 0; block.isValid() && count < kMostBlocksInView; block = block.next(), ++count) {
        const QTextLayout *lines = block.layout();
        if (!block.isVisible())
            continue;
        if (!lines || lines->lineCount() == 0)
            break; // not laid out: out of view
        QPointF origin = lines->position();
        // Inside a table the layout's position is relative to the cell's frame, not the document,
        // so the origin is taken from the block's bounding rectangle instead.
        if (QTextCursor(block).currentFrame() != document_->rootFrame())
            origin = layout->blockBoundingRect(block).topLeft(); // a table cell
        if (origin.y() > area.bottom())
            break;
        visit(block, origin);
    }
}

void SpellingMarks::slice()
{
    ensureDocument();
    if (!active() || !document_) {
        // Nothing is lost by emptying the list: restart() queues the whole document again when the
        // spelling changes.
        pending_.clear();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool drawn = false;
    bool viewLeft = false; // more of the view to check than one slice takes
    if (box_->isVisible()) {
        forVisibleBlocks(viewArea(), [&](const QTextBlock &block, const QPointF &) {
            if (knownMarks(block))
                return;
            // Out of time, the walk goes on but checks nothing more; `viewLeft` makes sure another
            // slice follows even if `pending_` is empty.
            if (clock.elapsed() >= kSliceMs) {
                viewLeft = true;
                return;
            }
            marksOf(block);
            drawn = true;
        });
    }
    if (drawn)
        box_->viewport()->update();
    while (!pending_.isEmpty() && clock.elapsed() < kSliceMs) {
        auto &range = pending_.first();
        QTextBlock block = document_->findBlock(range.first);
        // A few paragraphs between looks at the clock: words not met before
        // cost hunspell's look-up, some tens of microseconds each.
        for (int i = 0; i < 4 && block.isValid() && block.position() < range.second; ++i) {
            if (!knownMarks(block))
                marksOf(block); // out of view: nothing to draw yet
            block = block.next();
        }
        // The range shrinks from the front, so the next slice resumes at the first paragraph not
        // yet looked at: {0, 900} becomes {240, 900} if the fifth paragraph begins at 240. Past
        // the last paragraph, or at the range's end, the range is dropped.
        range.first = block.isValid() ? block.position() : range.second;
        if (range.first >= range.second || !block.isValid())
            pending_.removeFirst();
    }
    if (!pending_.isEmpty() || viewLeft)
        slices_->start();
}

namespace {

// Joins arcs 2 wide, alternately above and below `y`. The last is cut at `to`: from 10 to 15 gives
// arcs 10–12, 12–14 and 14–15.
void drawWave(QPainter &painter, qreal from, qreal to, qreal y)
{
    QPainterPath wave;
    constexpr qreal step = 2.0;
    constexpr qreal height = 1.5;
    wave.moveTo(from, y);
    bool up = true;
    for (qreal x = from; x < to; x += step, up = !up)
        wave.quadTo(x + step / 2, y + (up ? -height : height), qMin(x + step, to), y);
    painter.drawPath(wave);
}

} // namespace

void SpellingMarks::paint(QPainter &painter, const QRectF &area)
{
    ensureDocument();
    if (!active() || !document_)
        return;
    bool unknown = false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xE0, 0x10, 0x10), 1.0));
    painter.setBrush(Qt::NoBrush);
    forVisibleBlocks(area, [&](const QTextBlock &block, const QPointF &origin) {
        const Marks *marks = knownMarks(block);
        if (!marks) {
            unknown = true; // drawn once it is checked, in a moment
            return;
        }
        const QTextLayout *lines = block.layout();
        for (const CheckedWord &word : marks->wrong) {
            const int end = word.start + word.length;
            // A word broken over lines gets a wave on each. A word at 10 of length 6, with a line
            // break at 13, is drawn as 10–13 and 13–16; lines without a part of it give from >=
            // to.
            for (int i = 0; i < lines->lineCount(); ++i) {
                const QTextLine line = lines->lineAt(i);
                const int from = qMax(word.start, line.textStart());
                const int to = qMin(end, line.textStart() + line.textLength());
                if (from >= to)
                    continue;
                // Half the descent below the baseline, but at least 2, so the wave stays clear of
                // the letters in small sizes.
                const qreal y = origin.y() + line.y() + line.ascent() + qMax<qreal>(2.0, line.descent() / 2);
                drawWave(painter, origin.x() + line.cursorToX(from), origin.x() + line.cursorToX(to), y);
            }
        }
    });
    if (unknown)
        schedule(); // a slice checks what is in view first

}

bool SpellingMarks::selectNextMisspelling()
{
    ensureDocument();
    if (!active())
        return false;
    BusyCursor busy;
    const QTextCursor selection = box_->textCursor();
    const int after = selection.selectionEnd();
    const QTextBlock first = document_->findBlock(after);
    QTextBlock block = first;
    bool wrapped = false;
    while (block.isValid()) {
        for (const CheckedWord &word : marksOf(block)->wrong) {
            const int start = block.position() + word.start;
            // Only the starting paragraph needs the position test, to skip words before the
            // selection's end. After wrapping, any word counts, so a sole misspelt word that is
            // already selected is found again.
            if (wrapped || block != first || start >= after) {
                QTextCursor cursor(document_);
                cursor.setPosition(start);
                cursor.setPosition(start + word.length, QTextCursor::KeepAnchor);
                box_->setTextCursor(cursor);
                box_->ensureCursorVisible();
                return true;
            }
        }
        // The starting paragraph is visited twice, the second time for the words before the
        // selection; after that the whole document has been searched.
        if (wrapped && block == first)
            break;
        block = block.next();
        if (!block.isValid() && !wrapped) {
            wrapped = true;
            block = document_->firstBlock();
        }
    }
    return false;
}

QList<std::pair<QString, QString>> SpellingMarks::corrections(const QString &word)
{
    QList<std::pair<QString, QString>> found;
    ActiveSpelling &spelling = ActiveSpelling::instance();
    if (!active())
        return found;
    const unicode::UnicodeToGlyph toGlyphs(*spelling.map());
    for (const QString &suggestion : spelling.checker()->suggestions(word, 4 * kMostCorrections)) {
        qint64 unexpressed = 0;
        const QList<unicode::ConvertedPiece> pieces = toGlyphs.convert(suggestion, &unexpressed);
        // A suggestion is kept only if all of it can be written in glyph codes: one piece left as
        // other text, or nothing converted, rules it out.
        bool allGlyphs = unexpressed == 0 && !pieces.isEmpty();
        QString glyphs;
        for (const unicode::ConvertedPiece &piece : pieces) {
            allGlyphs = allGlyphs && piece.glyphs;
            glyphs += piece.text;
        }
        if (allGlyphs)
            found.append({suggestion, glyphs});
        if (found.size() == kMostCorrections)
            break;
    }
    return found;
}

void SpellingMarks::replaceWord(const QTextBlock &block, const CheckedWord &word, const QString &glyphs)
{
    const int start = block.position() + word.start;
    QTextCursor cursor(document_);
    // QTextCursor::charFormat() gives the format of the character before the cursor, so the cursor
    // must stand one past the word's start.
    cursor.setPosition(start + 1);
    const QTextCharFormat format = cursor.charFormat(); // the word's first character's
    cursor.setPosition(start);
    cursor.setPosition(start + word.length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(glyphs, format);
    cursor.endEditBlock();
    // The insertion leaves the cursor after the new text, so the caret ends up just behind the
    // corrected word.
    box_->setTextCursor(cursor);
}

void SpellingMarks::fillContextMenu(QMenu *menu, const QPoint &viewPosition)
{
    ensureDocument();
    if (!active())
        return;
    const int position = box_->cursorForPosition(viewPosition).position();
    const QTextBlock block = document_->findBlock(position);
    const int inBlock = position - block.position();
    const QList<CheckedWord> wrong = marksOf(block)->wrong;
    const CheckedWord *hit = nullptr;
    for (const CheckedWord &word : wrong) {
        // Both ends count as a hit, so a click just behind the last letter still finds the word.
        if (inBlock >= word.start && inBlock <= word.start + word.length) {
            hit = &word;
            break;
        }
    }
    if (!hit)
        return;
    // Copied, because the actions run after this function has returned and `hit` points into a
    // local list.
    const CheckedWord word = *hit;
    QAction *before = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QList<QAction *> items;
    const QPointer<QTextDocument> document = document_;
    const int blockNumber = block.blockNumber();
    // A choice applies only to the paragraph it was made for, as it was.
    auto stillThere = [this, document, blockNumber, word]() -> QTextBlock {
        if (!document || document != document_)
            return QTextBlock();
        const QTextBlock now = document->findBlockByNumber(blockNumber);
        for (const CheckedWord &w : misspellings(now)) {
            if (w.start == word.start && w.length == word.length && w.word == word.word)
                return now;
        }
        return QTextBlock();
    };
    const auto found = corrections(word.word);
    for (const auto &[shown, glyphs] : found) {
        auto *item = new QAction(shown, menu);
        item->setObjectName(QStringLiteral("spellingSuggestion"));
        item->setData(glyphs);
        // `glyphs = glyphs` makes a copy of its own, as C++17 does not let a lambda capture a
        // structured binding by name alone.
        connect(item, &QAction::triggered, this, [this, stillThere, word, glyphs = glyphs] {
            if (const QTextBlock now = stillThere(); now.isValid())
                replaceWord(now, word, glyphs);
        });
        items << item;
    }
    if (found.isEmpty()) {
        auto *none = new QAction(QStringLiteral("(no suggestions)"), menu);
        none->setObjectName(QStringLiteral("noSpellingSuggestions"));
        none->setEnabled(false);
        items << none;
    }
    auto *add = new QAction(QStringLiteral("Add to Dictionary"), menu);
    add->setObjectName(QStringLiteral("addToDictionary"));
    connect(add, &QAction::triggered, this, [this, word] {
        QString error;
        if (!ActiveSpelling::instance().addToDictionary(word.word, &error))
            interaction().messageBox(box_, QStringLiteral("The word could not be added:\n%1").arg(error),
                                     programTitle(), MsgIcon::Exclamation, MsgButtons::OK);
    });
    auto *ignore = new QAction(QStringLiteral("Ignore All"), menu);
    ignore->setObjectName(QStringLiteral("ignoreAll"));
    connect(ignore, &QAction::triggered, this, [word] { ActiveSpelling::instance().ignoreAll(word.word); });
    items << add << ignore;
    // With an empty menu `before` is null, and the items are appended with no separator after
    // them.
    menu->insertActions(before, items);
    if (before)
        menu->insertSeparator(before);
}
