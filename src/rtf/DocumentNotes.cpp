/*
 * Finds the notes and annotations kept in a document's character formats and turns their stored
 * RTF into plain text or printable paragraphs. documentNotes walks the text and uses noteOfFormat
 * to recognise the formats; the plain-text and the printing path both start from its list.
 * readNote loads a note's RTF into a temporary document and drops the number the note shows for
 * itself, so that callers can put their own in front. Footnotes and endnotes share one count,
 * while annotations carry 0 and are left out of what follows the body.
 */
#include "DocumentNotes.h"

#include "RtfFormats.h"
#include "RtfNotes.h"
#include "RtfReader.h"

#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// A kept note's document, without the run of the number it shows for itself.
void readNote(QTextDocument &note, const QByteArray &rtf)
{
    // Other bytes leave `note` empty, so the callers get an empty text and no error.
    if (!rtf.startsWith("{\\rtf"))
        return;
    QTextCursor cursor(&note);
    rtf::readRtf(cursor, rtf, QTextCharFormat(), rtf::ReadMode::OneThread);
    for (QTextBlock block = note.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The run is found by its property, not by its digits: a note whose text happens to
            // begin with a number keeps it.
            if (!fragment.charFormat().boolProperty(rtf::NoteNumber))
                continue;
            QTextCursor number(&note);
            number.setPosition(fragment.position());
            number.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            // The removal changes the fragments that `block` and `it` walk, so the loops must not
            // go on after it.
            number.removeSelectedText();
            return; // the first one is its own; a note has one
        }
    }
}

// The author is kept as a piece of RTF, not as a document. The wrapper gives it the "{\rtf" start
// that readNote asks for.
QString authorText(const QByteArray &author)
{
    return notePlainText("{\\rtf1\\ansi " + author + '}');
}

} // namespace

// Fills `note` only when it returns true; on false the caller's note keeps what it held before.
bool noteOfFormat(const QTextFormat &format, DocumentNote *note)
{
    if (format.objectType() != rtf::kKeptObject)
        return false;
    const int kind = format.intProperty(rtf::KeptKindProperty);
    if (!rtf::isNoteKind(kind) && kind != rtf::Annotation)
        return false;
    note->kind = kind;
    note->rtf = format.property(rtf::KeptRtf).toByteArray();
    note->author = kind == rtf::Annotation
        ? authorText(format.property(rtf::AnnotationAuthorProperty).toByteArray())
        : QString();
    return true;
}

QList<DocumentNote> documentNotes(const QTextDocument &document)
{
    // The formats are few and the fragments many: a document with no note
    // format is done without a walk through its text.
    QSet<int> noteFormats;
    const QList<QTextFormat> formats = document.allFormats();
    DocumentNote note;
    for (int i = 0; i < formats.size(); ++i) {
        // The position in allFormats() is the same index that charFormatIndex() gives for a
        // fragment below.
        if (noteOfFormat(formats[i], &note))
            noteFormats.insert(i);
    }
    QList<DocumentNote> notes;
    if (noteFormats.isEmpty())
        return notes;
    int number = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The set rules out ordinary text cheaply. noteOfFormat must run again for a hit,
            // because `note` still holds whichever note was read last.
            if (!noteFormats.contains(fragment.charFormatIndex()) || !noteOfFormat(fragment.charFormat(), &note))
                continue;
            const QString text = fragment.text();
            // Neighbouring characters of equal format form one fragment, so it can hold several
            // notes. Two footnote characters in a fragment at position 40 give notes at 40 and 41
            // with consecutive numbers.
            for (int i = 0; i < text.size(); ++i) {
                if (text[i] != QChar::ObjectReplacementCharacter)
                    continue;
                note.position = fragment.position() + i;
                note.number = rtf::isNoteKind(note.kind) ? ++number : 0;
                notes.append(note);
            }
        }
    }
    return notes;
}

QString notePlainText(const QByteArray &rtf, const NoteTextOf &textOf)
{
    QTextDocument note;
    readNote(note, rtf);
    QString text = textOf ? textOf(note) : note.toRawText();
    text.remove(QChar::ObjectReplacementCharacter);
    for (QChar &ch : text) {
        // Qt's raw text parts paragraphs with U+2029 and lines with U+2028; a text file needs
        // plain line feeds.
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = QLatin1Char('\n');
    }
    return text.trimmed();
}

QString notesAfterBody(const QTextDocument &document, const NoteTextOf &textOf)
{
    QList<QByteArray> notes;
    for (const DocumentNote &note : documentNotes(document)) {
        // Dropping the annotations leaves the rest in counting order, so the i + 1 of the list
        // version equals each note's own number.
        if (note.number != 0)
            notes.append(note.rtf);
    }
    return notesAfterBody(notes, textOf);
}

QString notesAfterBody(const QList<QByteArray> &notes, const NoteTextOf &textOf)
{
    QString text;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // The first break ends the body's last line and the second leaves the empty one: notes "a"
        // and "b" give "\n\n1. a\n2. b".
        text += i == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
        text += QString::number(i + 1) + QStringLiteral(". ") + notePlainText(notes[i], textOf);
    }
    return text;
}

void appendNotesForPrinting(QTextDocument &document)
{
    appendNotesForPrinting(document, document);
}

void appendNotesForPrinting(const QTextDocument &source, QTextDocument &document)
{
    // The list is complete before the first insertion. This matters when `source` and `document`
    // are the same object, as the text added below is then never walked.
    const QList<DocumentNote> notes = documentNotes(source);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    bool first = true;
    for (const DocumentNote &note : notes) {
        if (note.number == 0)
            continue;
        if (first) {
            // Made only once a numbered note turns up, so a document with annotations alone stays
            // unchanged. The default formats keep the last paragraph's indents and alignment out
            // of the empty one.
            cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
            first = false;
        }
        QTextDocument text;
        readNote(text, note.rtf);
        // The note's own number stood in its first paragraph; the line
        // takes the printed one instead.
        cursor.insertBlock(text.begin().blockFormat(), text.begin().charFormat());
        cursor.insertText(QString::number(note.number) + QStringLiteral(". "), text.begin().charFormat());
        // The blanks that followed it go too.
        const QString raw = text.toRawText();
        int spaces = 0;
        while (spaces < raw.size() && raw[spaces] == QLatin1Char(' '))
            ++spaces;
        QTextCursor all(&text);
        all.setPosition(spaces);
        all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        // The fragment's first paragraph continues the line that holds the number; further ones
        // become paragraphs of their own.
        cursor.insertFragment(all.selection());
    }
}
