/*
 * Gives a text edit property-style access to its text, caret, selection and formats. Character
 * setters build a format holding just one property and merge it, so the selection's other
 * properties survive. Bold, italic and underline are read by asking the selection's runs in turn,
 * while size and colour come from the current character format. The shared state is baseFont_: the
 * widget's font, the document's default font and baseCharFormat() all follow it, so a change to it
 * has to reach the first two as well.
 */
#include "RichTextBox.h"

#include "Alignment.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// Applies `format` to the selection, or to what is typed next when there is none.
void mergeSelectionFormat(QTextEdit *edit, const QTextCharFormat &format)
{
    QTextCursor cursor = edit->textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
}

// Calls `each` for the character format of every run the selection covers
// (or the format at the caret when nothing is selected) until it returns false.
template <typename Fn>
bool everyRun(const QTextEdit *edit, Fn each)
{
    const QTextCursor cursor = edit->textCursor();
    if (!cursor.hasSelection())
        return each(edit->currentCharFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextDocument *doc = edit->document();
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fStart = fragment.position();
            const int fEnd = fStart + fragment.length();
            // Ranges are half-open, so touching is not overlapping: for a selection from 5 to 10,
            // runs 0–5 and 10–12 are passed over, while a run 3–6 is tested.
            if (fEnd <= start || fStart >= end)
                continue;
            if (!each(fragment.charFormat()))
                return false;
        }
    }
    // Also reached when no run overlaps, as when only a paragraph break is selected: the answer is
    // then true without `each` having been called.
    return true;
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setAcceptRichText(false); // drops from outside come in as plain text
    // The box's own base font, not one inherited from the window around it.
    baseFont_ = QGuiApplication::font();
    setFont(baseFont_);
    document()->setDefaultFont(baseFont_);
}

QString RichTextBox::Text() const
{
    // The raw text keeps no-break spaces, which toPlainText() would turn into ordinary ones.
    // Separators are replaced one for one, so an index into the result is still a document
    // position.
    QString text = document()->toRawText();
    for (QChar &ch : text) {
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    }
    return text;
}

void RichTextBox::setText(const QString &text)
{
    document()->clear();
    QTextCursor cursor(document());
    // Formats are set while the document is empty, so the paragraphs that '\n' splits off start
    // from the same plain block format.
    cursor.setCharFormat(baseCharFormat());
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(text, baseCharFormat());
    setCurrentCharFormat(baseCharFormat());
    moveCursor(QTextCursor::Start);
}

// The count includes the final paragraph mark, which even an empty document has: "abc" counts 4
// and gives 3, an empty box counts 1 and gives 0.
int RichTextBox::TextLength() const { return document()->characterCount() - 1; }

int RichTextBox::SelStart() const { return textCursor().selectionStart(); }

void RichTextBox::setSelStart(int position)
{
    QTextCursor cursor = textCursor();
    // With five characters of text, -2 becomes 0 and 9 becomes 5. The anchor moves along, so a
    // selection is dropped.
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
    // textCursor() returned a copy; setting it back puts the caret after the inserted text.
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
    // One lighter run makes this false; weights above Bold count as bold.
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

// For a selection across paragraphs this is the alignment of the one holding the caret.
int RichTextBox::SelAlignment() const { return alignmentCode(textCursor().blockFormat().alignment()); }

void RichTextBox::setSelAlignment(int alignment)
{
    QTextBlockFormat format;
    format.setAlignment(qtAlignment(alignment));
    QTextCursor cursor = textCursor();
    // Reaches every paragraph the selection touches. The cursor need not be set back, since the
    // merge changes the document and not the caret.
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

// Text that setText() inserted carries its family and size explicitly and keeps them; text without
// a font of its own follows the new default.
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
    // Set to plain explicitly, not taken from baseFont_, so a bold or italic base font still gives
    // plain text.
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    format.setFontUnderline(false);
    return format;
}

int RichTextBox::Find(const QString &text)
{
    // The search starts after the current selection and does not wrap, so repeated calls step
    // through the matches: "a" in "a b a" gives 0, 4, then -1, with the last match still selected.
    const QTextCursor found = document()->find(text, textCursor());
    if (found.isNull())
        return -1;
    setTextCursor(found);
    return found.selectionStart();
}

void RichTextBox::SetFocus() { setFocus(Qt::OtherFocusReason); }
