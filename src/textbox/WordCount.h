#pragma once
// The word count of a rich-text box's document, for the status bar: words
// are runs of glyph codes between blanks. Counted lazily: asking gives the
// last count at once and starts a new one only when the document changed;
// a large document is counted once its edits have rested a moment, a
// slice of blocks at a time between other events, so typing never waits
// for a count of the whole text.

#include <QBasicTimer>
#include <QObject>
#include <QPointer>
#include <QStringView>

class QTextDocument;
class RichTextBox;

// Runs of glyph codes in `text`.
qsizetype countWords(QStringView text);

class WordCount : public QObject
{
    Q_OBJECT
public:
    // Documents up to this many characters are counted at once when asked.
    static constexpr int kCountAtOnce = 200 * 1000;

    static WordCount *attach(RichTextBox &box);
    static WordCount *of(const RichTextBox &box);

    // The words of the document as last counted (-1 before the first count),
    // and whether that count is of the document as it is now.
    qsizetype words();
    bool isCurrent() const;

signals:
    void counted(qsizetype words);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    explicit WordCount(RichTextBox &box);
    void start();
    void countSlice();
    // Counts the changes of the box's document, following a new one.
    int changesNow();

    QPointer<QTextDocument> watched_;
    QMetaObject::Connection edits_;
    int changes_ = 0;

    RichTextBox &box_;
    qsizetype words_ = -1;
    QPointer<QTextDocument> countedDocument_;
    int countedRevision_ = -1; // changes_ when counted
    // The count in progress.
    QPointer<QTextDocument> document_;
    int revision_ = -1;
    int nextBlock_ = 0;
    qsizetype sofar_ = 0;
    QBasicTimer settle_; // the edits rest before a large count begins
    QBasicTimer slices_;
};
