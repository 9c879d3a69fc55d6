#pragma once
// The notes a document keeps from the RTF it was read from (footnotes,
// endnotes, annotations): their text for the screen, for the plain-text
// conversion and for printing.

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QTextDocument;
class QTextFormat;

struct DocumentNote
{
    int position = 0; // of its object character
    int kind = 0;     // rtf::KeptKind: Footnote, Endnote or Annotation
    int number = 0;   // foot- and endnotes 1, 2, ... in document order; 0 for annotations
    QByteArray rtf;   // its document
    QString author;   // an annotation's
};

// The notes and annotations of `document`, in document order.
QList<DocumentNote> documentNotes(const QTextDocument &document);

// The note whose object character has `format`; false when it is none.
bool noteOfFormat(const QTextFormat &format, DocumentNote *note);

// How a note's document becomes text, for a caller that converts it (to
// Unicode); without one, its characters as they are.
using NoteTextOf = std::function<QString(const QTextDocument &)>;

// A note's text: its paragraphs joined by '\n', without the number it
// shows for itself (\chftn) and without object characters, trimmed.
QString notePlainText(const QByteArray &rtf, const NoteTextOf &textOf = {});

// What the plain text of `document` is followed by when converted to a
// text file: nothing when it has no foot- or endnotes; else an empty line,
// then for each note in document order a line of its number, ". " and
// its text (notePlainText, whose line breaks stay), each line ended by '\n'
// but the last.
QString notesAfterBody(const QTextDocument &document, const NoteTextOf &textOf = {});
// The same for the foot- and endnotes `notes` (each one's document), in
// document order: the rule both the document and the direct text path follow.
QString notesAfterBody(const QList<QByteArray> &notes, const NoteTextOf &textOf = {});

// Adds the foot- and endnotes to the end of `document`, for printing: an
// empty paragraph, then each note as "N. " and its formatted text.
void appendNotesForPrinting(QTextDocument &document);
// The same for the notes of `source`, added to the end of `target` (the
// last piece of a document printed in pieces).
void appendNotesForPrinting(const QTextDocument &source, QTextDocument &target);
