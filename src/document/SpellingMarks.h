#pragma once
// The spelling of a document window's text: misspelt Malayalam words in the
// glyph font get a red wavy underline, drawn over the text and never put in
// the document. Paragraphs are checked in slices on the user-interface
// thread, those in view first, then the rest from the top; an edit (typing,
// paste, Open, undo) has its paragraphs checked again. The word's context
// menu offers corrections in glyph codes, "Add to Dictionary" and "Ignore
// All"; F7 goes to the next misspelt word.

#include "BlockSpelling.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextBlock>

#include <memory>

class QMenu;
class QPainter;
class QTextDocument;
class QTimer;
class RichTextBox;

class SpellingMarks : public QObject
{
    Q_OBJECT
public:
    // Follows `box` from now on; owned by it.
    static SpellingMarks *attach(RichTextBox *box);
    static SpellingMarks *of(const RichTextBox *box);

    // The misspelt words of `block` as they are underlined, checked now when
    // they are not known yet; none while checking is off.
    QList<spelling::CheckedWord> misspellings(const QTextBlock &block);
    // Whether every paragraph has been checked since the last change.
    bool isDone();
    // Checks what is left now rather than in slices (tests).
    void checkRemaining();

    // F7: selects the next misspelt word after the selection, from the
    // start again after the end. False when there is none.
    bool selectNextMisspelling();

    // Puts the spelling items of the word at `viewPosition` at the top of
    // `menu`: its corrections, "Add to Dictionary" and "Ignore All". Nothing
    // for a word that is not misspelt.
    void fillContextMenu(QMenu *menu, const QPoint &viewPosition);
    // The corrections of a misspelt `word` as glyph codes, at most eight;
    // those the map cannot express are left out. Each pair: the Unicode
    // shown and the glyph codes written.
    QList<std::pair<QString, QString>> corrections(const QString &word);
    // Replaces the misspelt word at `start` of `block` with `glyphs`, as one
    // step of undo, in the format of the word's first character.
    void replaceWord(const QTextBlock &block, const spelling::CheckedWord &word, const QString &glyphs);

private:
    explicit SpellingMarks(RichTextBox *box);

    struct Marks;
    Marks *knownMarks(const QTextBlock &block) const;
    Marks *marksOf(const QTextBlock &block);
    void ensureDocument();
    void restart();
    void contentsChanged(int position, int removed, int added);
    void schedule();
    void slice();
    void paint(QPainter &painter, const QRectF &area);
    template <typename Visit>
    void forVisibleBlocks(const QRectF &area, Visit visit) const;
    bool active() const;
    QRectF viewArea() const;

    RichTextBox *box_;
    QPointer<QTextDocument> document_;
    QMetaObject::Connection documentConnection_;
    std::unique_ptr<spelling::BlockSpelling> checker_;
    int generation_ = 1;
    QList<std::pair<int, int>> pending_; // document ranges still to check
    QTimer *slices_;
};
