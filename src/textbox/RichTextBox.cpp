#include "RichTextBox.h"
#include "QuickClick.h"
#include "OpenUndo.h"

#include "NoteToolTips.h"

#include "Alignment.h"
#include "BusyCursor.h"
#include "LazyDocumentLayout.h"
#include "TableText.h"
#include "Rtf.h"
#include "UnicodeInput.h"
#include "DocumentUnicode.h"
#include "HtmlPaste.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Applies `format` to the selection, or to what is typed next when there is
// none. The editor's own merge does both, as one step of undo.
void mergeSelectionFormat(QTextEdit *edit, const QTextCharFormat &format)
{
    edit->mergeCurrentCharFormat(format);
}

// Calls `each` for the character format of every run of text the selection
// covers until it returns false; no selection is read from the format at the
// caret. A selection of paragraph breaks alone covers no run, and would read
// every style as set: it is read from the breaks' own formats instead (a
// break's format is the one the paragraph after it starts with).
template <typename Fn>
bool everyRun(const QTextEdit *edit, Fn each)
{
    const QTextCursor cursor = edit->textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    if (start == end)
        return each(edit->currentCharFormat());
    const QTextDocument *doc = edit->document();
    bool sawText = false;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fStart = fragment.position();
            const int fEnd = fStart + fragment.length();
            if (fEnd <= start || fStart >= end)
                continue;
            sawText = true;
            if (!each(fragment.charFormat()))
                return false;
        }
    }
    if (sawText)
        return true;
    bool sawBreak = false;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const int breakAt = block.position() + block.length() - 1;
        if (breakAt < start || breakAt >= end || !block.next().isValid())
            continue;
        sawBreak = true;
        if (!each(block.next().charFormat()))
            return false;
    }
    return sawBreak || each(edit->currentCharFormat());
}

const QString rtfMimeType = QStringLiteral("text/rtf");

} // namespace

RichTextBox::~RichTextBox() { delete OpenUndo::of(*this); }

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false); // drops from outside come in as plain text
    // The box's own base font, not one inherited from the window around it.
    baseFont_ = QGuiApplication::font();
    setFont(baseFont_);
    document()->setDefaultFont(baseFont_);
    useLazyLayout(document(), this);
    installNoteToolTips(this);
    installQuickClick(this);
}

QString RichTextBox::Text() const
{
    QString text = document()->toRawText();
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    }
    markTableText(*document(), text);
    return text;
}

void RichTextBox::setText(const QString &text)
{
    document()->clear();
    QTextCursor cursor(document());
    cursor.setCharFormat(baseCharFormat());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(text, baseCharFormat());
    setCurrentCharFormat(baseCharFormat());
    moveCursor(QTextCursor::Start);
}

int RichTextBox::TextLength() const { return document()->characterCount() - 1; }

int RichTextBox::SelStart() const { return textCursor().selectionStart(); }

void RichTextBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(qBound(0, position, TextLength()));
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

QString RichTextBox::SelText() const
{
    QString text = textCursor().selectedText();
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    }
    return text;
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

double RichTextBox::SelFontSize() const
{
    const QTextCharFormat format = currentCharFormat();
    return format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                          : baseFont_.pointSizeF();
}

void RichTextBox::setSelFontSize(double points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeSelectionFormat(this, format);
}

bool RichTextBox::SelBold() const
{
    return everyRun(this, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; });
}

void RichTextBox::setSelBold(bool on)
{
    QTextCharFormat format;
    format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeSelectionFormat(this, format);
}

bool RichTextBox::SelItalic() const
{
    return everyRun(this, [](const QTextCharFormat &f) { return f.fontItalic(); });
}

void RichTextBox::setSelItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeSelectionFormat(this, format);
}

bool RichTextBox::SelUnderline() const
{
    return everyRun(this, [](const QTextCharFormat &f) { return f.fontUnderline(); });
}

void RichTextBox::setSelUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeSelectionFormat(this, format);
}

int RichTextBox::SelAlignment() const { return alignmentCode(textCursor().blockFormat().alignment()); }

void RichTextBox::setSelAlignment(int alignment)
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(alignment));
    QTextCursor cursor = textCursor();
    cursor.mergeBlockFormat(format);
}

QColor RichTextBox::SelColor() const
{
    const QTextCharFormat format = currentCharFormat();
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color()
                                                            : palette().color(QPalette::Text);
}

void RichTextBox::setSelColor(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeSelectionFormat(this, format);
}

QColor RichTextBox::BackColor() const { return palette().color(QPalette::Base); }

void RichTextBox::setBackColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

QString RichTextBox::FontName() const { return baseFont_.family(); }

void RichTextBox::setFontName(const QString &family)
{
    baseFont_.setFamily(family);
    setFont(baseFont_);
    document()->setDefaultFont(baseFont_);
}

double RichTextBox::FontSize() const { return baseFont_.pointSizeF(); }

void RichTextBox::setFontSize(double points)
{
    baseFont_.setPointSizeF(points);
    setFont(baseFont_);
    document()->setDefaultFont(baseFont_);
}

QTextCharFormat RichTextBox::baseCharFormat() const
{
    QTextCharFormat format;
    format.setFontFamilies({baseFont_.family()});
    format.setFontPointSize(baseFont_.pointSizeF());
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    return format;
}

int RichTextBox::Find(const QString &text)
{
    if (text.isEmpty())
        return -1;
    // Searched in the raw text, whose indexes are caret positions, and not
    // with QTextDocument::find, which reads code 160 as a blank.
    const QString all = Text();
    qsizetype found = all.indexOf(text, textCursor().selectionEnd(), Qt::CaseSensitive);
    if (found < 0)
        found = all.indexOf(text, 0, Qt::CaseSensitive); // wraps around to the start
    if (found < 0)
        return -1;
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(found));
    cursor.setPosition(int(found + text.size()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    return int(found);
}

void RichTextBox::SetFocus() { setFocus(Qt::OtherFocusReason); }

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    const QString rtf = SelRTF();
    auto *data = new QMimeData;
    data->setText(rtf);
    data->setData(rtfMimeType, rtf::toRtfBytes(rtf));
    return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasFormat(rtfMimeType) || source->hasText()
           || source->hasFormat(QStringLiteral("text/plain;charset=utf-8")) || source->hasHtml();
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    if (!source || isReadOnly())
        return;
    if (unicode::UnicodeInput::insertFromMimeData(this, source)) // Unicode Malayalam as glyph codes
        return;
    QString rtf = QString::fromLatin1(source->data(rtfMimeType)); // bytes, one character each
    if (rtf.isEmpty())
        rtf = source->text(); // text/plain, or text/plain;charset=utf-8 alone
    if (rtf.isEmpty() && source->hasHtml()) {
        // Offered only as HTML: its text with bold, italic and size.
        const auto html = htmlForPaste(source->html(), baseCharFormat(), unicode::defaultUnicodeFont());
        rtf = QString::fromLatin1(rtf::writeRtf(*html));
    }
    if (rtf.isEmpty() || (pasteHandler_ && pasteHandler_(rtf)))
        return;
    // A null page while inserting keeps the layout from following every
    // insertion (a large paste took over twice as long); it is laid out once
    // afterwards, as far as the caret after the pasted text.
    BusyCursor busy;
    QTextDocument *doc = document();
    const QSizeF pageSize = doc->pageSize();
    doc->setPageSize(QSizeF(0, 0));
    setSelRTF(rtf);
    doc->setPageSize(pageSize);
    ensureCursorVisible();
}

void RichTextBox::copyToClipboard() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(createMimeDataFromSelection());
}

void RichTextBox::cutToClipboard()
{
    copyToClipboard();
    textCursor().removeSelectedText();
}

void RichTextBox::pasteFromClipboard()
{
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        insertFromMimeData(clipboard->mimeData());
}

void RichTextBox::paintEvent(QPaintEvent *event)
{
    QTextEdit::paintEvent(event);
    if (!overlayPainter_)
        return;
    QPainter painter(viewport());
    const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    painter.translate(-offset);
    painter.setClipRect(QRectF(event->rect()).translated(offset));
    overlayPainter_(painter, QRectF(event->rect()).translated(offset));
}

void RichTextBox::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menuFiller_) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    // The standard menu takes the place in the document, the filler in the view.
    QMenu *menu = createStandardContextMenu(event->pos()
                                            + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menuFiller_(menu, event->pos());
    menu->popup(event->globalPos());
}
