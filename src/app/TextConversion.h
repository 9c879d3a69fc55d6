#pragma once
// `--convert-to txt` straight from the file: the reader's text path writes
// the text as it reads, with no document in between, so a large file takes
// little time and memory that does not grow with its size. The text is what
// a document window would hold of the file, in UTF-8, one line per
// paragraph, without hidden text and pictures.

#include <QString>
#include <QStringView>

class QTextDocument;

enum class TextConversionResult { Written, ReadFailed, WriteFailed };

// A stage the text passes on its way to the file: it gets the runs as the
// reader gives them and appends what is to be written to `out`.
class TextFilter
{
public:
    virtual ~TextFilter() = default;
    virtual void text(QStringView text, bool glyphFont, QString &out) = 0;
    // A paragraph end (its line end follows), a picture or hidden text, or
    // the end of the text: what the stage still holds is written.
    virtual void boundary(QString &out) = 0;
    // A paragraph end in particular.
    virtual void paragraphEnd(QString &out) { boundary(out); }
    // Whether the stage needs each run's font, which only a document gives:
    // the file is then read the slow way, through documentText().
    virtual bool needsDocument() const { return false; }
    // A foot- or endnote's text, for the list after the body.
    virtual QString noteText(const QTextDocument &note) = 0;
    // The whole text of a document read the slow way, its notes after the
    // body, for files the text path cannot lay out (tables).
    virtual QString documentText(const QTextDocument &document) = 0;
};

// Writes the text of the document at `path` to `target`. On failure
// `error` says why: the same words as a document window's open, or the
// reason the target cannot be written. The target is replaced only by a
// whole text. With `filter` the text passes through it.
TextConversionResult convertToText(const QString &path, const QString &target, QString *error,
                                   TextFilter *filter = nullptr);
