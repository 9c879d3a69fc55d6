/*
 * Answers tooltip events on a text box's viewport with the text of the note whose mark is under
 * the pointer. The event filter turns the pointer's place into a document position, and a short
 * forward scan from there looks for an object character whose format carries a note. The filter
 * keeps no state between events, so edits to the document need no handling here.
 */
#include "NoteToolTips.h"

#include "DocumentNotes.h"

#include <QEvent>
#include <QHelpEvent>
#include <QObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>

namespace {

// A mark is a few characters (a number, an asterisk) before the note's
// object character; a pointer on it or just after it finds the note.
constexpr int kMarkReach = 8;

class NoteToolTipFilter : public QObject
{
public:
    explicit NoteToolTipFilter(QTextEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the viewport, so the event's position is already in the coordinates
        // cursorForPosition() takes.
        if (event->type() != QEvent::ToolTip)
            return QObject::eventFilter(watched, event);
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString text = noteTextAt(edit_->cursorForPosition(help->pos()).position());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, edit_->viewport());
        }
        // True in both cases: the edit never handles a tooltip event itself.
        return true;
    }

private:
    QString noteTextAt(int position) const
    {
        const QTextDocument *document = edit_->document();
        const QTextBlock block = document->findBlock(position);
        // The block's length counts its separator, hence the - 1. In a block at 100 of length 21,
        // position 110 scans 109 to 117, and position 118 stops at 119.
        const int end = qMin(block.position() + block.length() - 1, position + kMarkReach);
        QTextCursor cursor(const_cast<QTextDocument *>(document));
        for (int at = qMax(block.position(), position - 1); at < end; ++at) {
            const QChar ch = document->characterAt(at);
            if (ch.isSpace())
                break;
            if (ch != QChar::ObjectReplacementCharacter)
                continue;
            cursor.setPosition(at + 1); // the format of the character before
            DocumentNote note;
            if (!noteOfFormat(cursor.charFormat(), &note))
                continue;
            const QString text = notePlainText(note.rtf);
            return note.author.isEmpty() ? text : note.author + QStringLiteral(": ") + text;
        }
        return QString();
    }

    QTextEdit *edit_;
};

} // namespace

void installNoteToolTips(QTextEdit *edit)
{
    // The edit is the filter's parent and frees it.
    edit->viewport()->installEventFilter(new NoteToolTipFilter(edit));
}
