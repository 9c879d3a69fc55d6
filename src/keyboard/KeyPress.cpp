#include "KeyPress.h"

#include "RichTextBox.h"

#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

namespace {
const QChar blank = QLatin1Char(' ');
const QString advancedCaption = QStringLiteral("Advanced");
const QString closeCaption = QStringLiteral("Close");
} // namespace

int caretPositionFor(const QTextDocument *document, CaretRule rule)
{
    const int length = document->characterCount() - 1;
    if (rule == CaretRule::End)
        return length;
    // Only the blanks at the two ends are looked at, so the cost does not
    // grow with the document.
    int leading = 0;
    while (leading < length && document->characterAt(leading) == blank)
        ++leading;
    int trailing = 0;
    while (length - trailing > leading && document->characterAt(length - 1 - trailing) == blank)
        ++trailing;
    return length - leading - trailing;
}

void pressKey(RichTextBox *box, int code, CaretRule rule)
{
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    // An explicit format, so nothing (colour, background, size) is taken
    // over from the character before; the paragraph's format is untouched.
    end.insertText(QString(QChar(code)), box->baseCharFormat());
    box->setSelStart(caretPositionFor(box->document(), rule));
    box->SetFocus();
}

void toggleAdvancedPanel(QPushButton *toggle, QWidget *panel, RichTextBox *box)
{
    if (toggle->text() == advancedCaption) {
        panel->show();
        toggle->setText(closeCaption);
    } else {
        panel->hide();
        toggle->setText(advancedCaption);
    }
    const int end = box->TextLength();
    box->SetFocus();
    box->setSelStart(end);
}
