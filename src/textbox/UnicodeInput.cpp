#include "UnicodeInput.h"

#include "ActiveGlyphMap.h"
#include "DocumentUnicode.h"
#include "GlyphFont.h"
#include "GlyphToUnicode.h"
#include "HtmlPaste.h"
#include "MalayalamText.h"
#include "RichTextBox.h"
#include "UnicodeToGlyph.h"
#include "Rtf.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <memory>

namespace unicode {

namespace {

// How far back the glyphs before the caret are taken into a new key's
// conversion: enough for the longest syllable.
constexpr int contextLength = 12;

QTextCharFormat glyphFormat(const RichTextBox *box)
{
    QTextCharFormat format = box->currentCharFormat();
    format.setFontFamilies({glyphFontName()});
    return format;
}

QTextCharFormat keptFormat(const RichTextBox *box)
{
    QTextCharFormat format = box->currentCharFormat();
    if (isGlyphFontRun(format, *box->document()))
        format.setFontFamilies({defaultUnicodeFont()});
    return format;
}

// RTF carries Malayalam only as \uN escapes (no ANSI code page has it), so
// RTF without one in the Malayalam block is left to the box unread.
template <typename At>
bool rtfMayHoldMalayalam(qsizetype n, At at)
{
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (at(i) != u'\\' || at(i + 1) != u'u')
            continue;
        int value = 0;
        qsizetype j = i + 2;
        while (j < n && j < i + 8 && at(j) >= u'0' && at(j) <= u'9')
            value = value * 10 + (at(j++) - u'0');
        if (j > i + 2 && value <= 0xFFFF && isMalayalam(char16_t(value)))
            return true;
    }
    return false;
}

bool rtfMayHoldMalayalam(const QByteArray &rtf)
{
    return rtfMayHoldMalayalam(rtf.size(), [&rtf](qsizetype k) { return char16_t(uchar(rtf[k])); });
}

bool rtfMayHoldMalayalam(QStringView rtf)
{
    return rtfMayHoldMalayalam(rtf.size(), [rtf](qsizetype k) { return rtf[k].unicode(); });
}

UnicodeInput *watcherOf(RichTextBox *box) { return box ? box->findChild<UnicodeInput *>(QString(), Qt::FindDirectChildrenOnly) : nullptr; }

} // namespace

UnicodeInput::UnicodeInput(RichTextBox *box) : QObject(box), box_(box) { box->installEventFilter(this); }

void UnicodeInput::attach(RichTextBox *box)
{
    if (box && !watcherOf(box))
        new UnicodeInput(box);
}

namespace {

bool onlyJoiners(const QString &text)
{
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QChar(zwj) || c == QChar(zwnj); });
}

// Where in `before` (glyphs before the caret) a new key's conversion may
// start: the longest tail that is in the form the map writes and whose
// meaning does not run on from the glyphs before it. Glyphs the writer typed
// in another form (eek for കൈ, where the map writes Fk) are left as they are.
qsizetype rewritableFrom(const GlyphMap &map, const UnicodeToGlyph &reverse, const QString &before)
{
    const QString whole = GlyphToUnicode::convert(map, before);
    for (qsizetype cut = 0; cut < before.size(); ++cut) {
        const QString tail = before.mid(cut);
        const QString tailUnicode = GlyphToUnicode::convert(map, tail);
        if (cut > 0 && GlyphToUnicode::convert(map, QStringView(before).left(cut)) + tailUnicode != whole)
            continue;
        if (reverse.convertText(tailUnicode) == tail)
            return cut;
    }
    return before.size();
}

} // namespace

bool UnicodeInput::type(const QString &unicode)
{
    const GlyphMap *map = ActiveGlyphMap::instance().map();
    const bool joiners = onlyJoiners(unicode);
    if (!map || (!joiners && !UnicodeToGlyph::holdsMalayalam(unicode)))
        return false;
    QTextCursor cursor = box_->textCursor();
    if (joiners) {
        // A joiner typed on its own (ZWJ is on the ] key of the Malayalam
        // layouts) acts on the glyphs before it; elsewhere it is an ordinary
        // character.
        const int at = cursor.selectionStart();
        const QTextBlock block = box_->document()->findBlock(at);
        const int inBlock = at - block.position();
        QTextCursor previous(box_->document());
        previous.setPosition(at);
        if (inBlock == 0 || !isGlyphCode(block.text().at(inBlock - 1).unicode())
            || !isGlyphFontRun(previous.charFormat(), *box_->document()))
            return false;
    }
    const UnicodeToGlyph reverse(*map);
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // The glyph-font codes just before the caret, in this paragraph.
    const int caret = cursor.position();
    const QTextBlock block = cursor.block();
    const QString blockText = block.text();
    int from = caret - block.position();
    const int stop = std::max(0, from - contextLength);
    while (from > stop && isGlyphCode(blockText.at(from - 1).unicode())) {
        QTextCursor at(box_->document());
        at.setPosition(block.position() + from);
        if (!isGlyphFontRun(at.charFormat(), *box_->document()))
            break;
        --from;
    }
    from += int(rewritableFrom(*map, reverse, blockText.mid(from, caret - block.position() - from)));
    const QString before = blockText.mid(from, caret - block.position() - from);
    const QString joined = GlyphToUnicode::convert(*map, before) + unicode;
    const QList<ConvertedPiece> pieces = reverse.convert(joined);
    QString after;
    for (const ConvertedPiece &piece : pieces)
        after += piece.text;
    // Only what changed is written again.
    qsizetype same = 0;
    while (same < before.size() && same < after.size() && before.at(same) == after.at(same))
        ++same;
    const int start = block.position() + from + int(same);
    cursor.setPosition(start);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    qsizetype written = 0;
    for (const ConvertedPiece &piece : pieces) {
        const qsizetype skip = std::clamp<qsizetype>(same - written, 0, piece.text.size());
        written += piece.text.size();
        if (skip < piece.text.size())
            cursor.insertText(piece.text.mid(skip), piece.glyphs ? glyphFormat(box_) : keptFormat(box_));
    }
    cursor.endEditBlock();
    box_->setTextCursor(cursor);
    last_ = {start, before.mid(same), after.mid(same), box_->document()->revision()};
    return true;
}

bool UnicodeInput::typeGlyphsAfterUnicode(const QString &text)
{
    // After text kept in the Unicode font (an import or a paste), the keys
    // still type glyph codes while a map is there to read them.
    if (text.isEmpty() || !ActiveGlyphMap::instance().map()
        || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); }))
        return false;
    const QStringList families = box_->currentCharFormat().fontFamilies().toStringList();
    if (families.isEmpty() || families.first().compare(defaultUnicodeFont(), Qt::CaseInsensitive) != 0)
        return false;
    QTextCursor cursor = box_->textCursor();
    cursor.insertText(text, glyphFormat(box_));
    box_->setTextCursor(cursor);
    last_ = LastKey();
    return true;
}

bool UnicodeInput::takeBackLastKey()
{
    const QTextCursor current = box_->textCursor();
    if (last_.start < 0 || box_->document()->revision() != last_.revision || current.hasSelection()
        || current.position() != last_.start + last_.inserted.size())
        return false;
    QTextCursor cursor = current;
    cursor.beginEditBlock();
    cursor.setPosition(last_.start);
    cursor.setPosition(last_.start + int(last_.inserted.size()), QTextCursor::KeepAnchor);
    cursor.insertText(last_.before, glyphFormat(box_));
    cursor.endEditBlock();
    box_->setTextCursor(cursor);
    last_ = LastKey();
    return true;
}

bool UnicodeInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != box_ || box_->isReadOnly())
        return false;
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier)
            return takeBackLastKey();
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        return type(key->text()) || typeGlyphsAfterUnicode(key->text());
    }
    if (event->type() == QEvent::InputMethod) {
        auto *input = static_cast<QInputMethodEvent *>(event);
        if (!type(input->commitString()))
            return false;
        if (!input->preeditString().isEmpty()) {
            // The commit is in; the box still shows what is being composed.
            QInputMethodEvent preedit(input->preeditString(), input->attributes());
            QCoreApplication::sendEvent(box_, &preedit);
        }
        return true;
    }
    return false;
}

namespace {

// Without a usable map: Malayalam (with the joiners and blanks between its
// letters) in the Unicode font, so it shows; the rest in the box's format.
QList<ConvertedPiece> unicodePieces(QStringView text)
{
    QList<ConvertedPiece> pieces;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool malayalam = isMalayalam(u) || u == zwj || u == zwnj;
        // Blanks go with the piece before them; the piece's kind is `!glyphs`.
        if (!pieces.isEmpty() && (isNeutral(u) || pieces.back().glyphs == !malayalam)) {
            pieces.back().text.append(c);
            continue;
        }
        pieces.append({QString(c), !malayalam});
    }
    return pieces;
}

} // namespace

bool UnicodeInput::insertFromMimeData(RichTextBox *box, const QMimeData *source)
{
    if (!source || box->isReadOnly() || !watcherOf(box))
        return false;
    const GlyphMap *map = ActiveGlyphMap::instance().map();
    QByteArray rtfBytes = source->data(QStringLiteral("text/rtf"));
    QString text;
    std::unique_ptr<QTextDocument> pasted;
    if (rtfBytes.isEmpty()) {
        text = source->text(); // also text offered only as text/plain;charset=utf-8
        if (const qsizetype start = rtf::rtfStart(text); start >= 0) {
            if (!rtfMayHoldMalayalam(QStringView(text).mid(start)) || !map)
                return false;
            rtfBytes = rtf::toRtfBytes(QStringView(text).mid(start));
        } else if (text.isEmpty() && source->hasHtml()) {
            pasted = htmlForPaste(source->html(), box->baseCharFormat(), defaultUnicodeFont());
        }
    } else if (!rtfMayHoldMalayalam(rtfBytes) || !map) {
        return false;
    }
    if (!rtfBytes.isEmpty()) {
        pasted = std::make_unique<QTextDocument>();
        pasted->setUndoRedoEnabled(false);
        QTextCursor into(pasted.get());
        rtf::insertRtf(into, rtfBytes, box->baseCharFormat());
        if (!UnicodeToGlyph::holdsMalayalam(pasted->toRawText()))
            return false;
    }
    if (pasted) {
        if (map)
            convertUnicodeRunsToGlyphs(*pasted, *map, glyphFontName());
        box->setSelRTF(QString::fromLatin1(rtf::writeRtf(*pasted)));
        box->ensureCursorVisible();
        return true;
    }
    if (!UnicodeToGlyph::holdsMalayalam(text))
        return false;
    QTextCharFormat kept = box->baseCharFormat();
    kept.setFontFamilies({defaultUnicodeFont()});
    QTextCursor cursor = box->textCursor();
    cursor.beginEditBlock();
    for (const ConvertedPiece &piece : map ? UnicodeToGlyph(*map).convert(text) : unicodePieces(text))
        rtf::insertPlainText(cursor, piece.text, piece.glyphs ? box->baseCharFormat() : kept);
    cursor.endEditBlock();
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
    return true;
}

} // namespace unicode
