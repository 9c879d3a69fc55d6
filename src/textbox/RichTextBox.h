#pragma once
// The rich-text box: a QTextEdit with the operations the program relies on,
// under the names the rest of the code uses. A glyph code is the QChar of the
// same number; nothing is translated anywhere.

#include "DocumentPrinter.h"

#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextEdit>

#include <functional>

class QMenu;
class QMimeData;
class QPainter;
class QPrinter;

class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);
    // Takes its helpers that watch its events away first: the box's own
    // teardown sends events, which they must not see once it is only a QWidget.
    ~RichTextBox() override;

    // The whole plain text, one character per caret position: a paragraph
    // break is one '\n'. Unlike toPlainText(), code 160 stays 160.
    QString Text() const;
    // Replaces the whole content with unformatted text in the base font.
    void setText(const QString &text);
    // Number of caret positions in the document (the length of Text()).
    int TextLength() const;

    // Insertion point: setting it moves the caret there with nothing selected.
    int SelStart() const;
    void setSelStart(int position);
    int SelLength() const;
    QString SelText() const;
    void setSelText(const QString &text);

    // The selection as RTF, and replacing the selection with RTF. Text that
    // is not RTF is inserted as plain text.
    QString SelRTF() const;
    void setSelRTF(const QString &rtf);

    double SelFontSize() const;
    void setSelFontSize(double points);
    // A style reads true only when the whole selection carries it.
    bool SelBold() const;
    void setSelBold(bool on);
    bool SelItalic() const;
    void setSelItalic(bool on);
    bool SelUnderline() const;
    void setSelUnderline(bool on);
    // 0 left, 1 right, 2 centred (3 justified is read from files only).
    int SelAlignment() const;
    void setSelAlignment(int alignment);
    QColor SelColor() const;
    void setSelColor(const QColor &color);

    // Background of the whole box; belongs to the box, never to the text.
    QColor BackColor() const;
    void setBackColor(const QColor &color);

    // Font.Name and Font.Size: the base font of the box, which unformatted
    // text and what is typed into an empty box take.
    QString FontName() const;
    void setFontName(const QString &family);
    double FontSize() const;
    void setFontSize(double points);
    QTextCharFormat baseCharFormat() const;

    // Reads a file (RTF, or plain bytes when it is no RTF) into the box,
    // replacing its content. On failure the box is unchanged, false is
    // returned and *error tells why.
    bool LoadFile(const QString &path, QString *error = nullptr);
    // Writes the whole content as RTF, atomically: a failed save leaves an
    // existing file as it was.
    bool SaveFile(const QString &path, QString *error = nullptr) const;
    // Prints the selection, or the whole content when nothing is selected.
    PrintOutcome SelPrint(QPrinter *printer) const;

    // Searches for the exact text, letter case included (the glyphs of "a"
    // and "A" are different letters), from the end of the selection, then
    // from the start of the document. Selects the match and returns its
    // position; returns -1 and leaves the selection alone when there is none.
    int Find(const QString &text);
    void SetFocus();

    // The clipboard holds the RTF of a selection as plain text, and the same
    // bytes as "text/rtf" for word processors that read rich text. The menu
    // commands and the box's own keys, mouse and drag and drop share this.
    // Copy and Cut put the RTF there also when nothing is selected; Cut then
    // deletes nothing. Paste hands the clipboard's RTF, or else its text, to
    // setSelRTF; a clipboard without either pastes nothing.
    void copyToClipboard() const;
    void cutToClipboard();
    void pasteFromClipboard();
    // Offered the RTF (or text) of every paste first; returning true takes
    // the paste over (a large paste is built off the user-interface thread).
    void setPasteHandler(std::function<bool(const QString &)> handler) { pasteHandler_ = std::move(handler); }

    // Drawn over the text after every repaint of the view, with the painter
    // in document coordinates: marks that belong to the view (the spelling
    // underline) and never to the document, its files or its clipboard.
    void setOverlayPainter(std::function<void(QPainter &, const QRectF &)> painter)
    {
        overlayPainter_ = std::move(painter);
    }
    // Offered the context menu of a click at `position` (the view's
    // coordinates) before it is shown, to put items at its top.
    void setContextMenuFiller(std::function<void(QMenu *, const QPoint &)> filler) { menuFiller_ = std::move(filler); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    QFont baseFont_;
    std::function<bool(const QString &)> pasteHandler_;
    std::function<void(QPainter &, const QRectF &)> overlayPainter_;
    std::function<void(QMenu *, const QPoint &)> menuFiller_;
};
