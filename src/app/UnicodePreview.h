#pragma once
// View > "Unicode Preview": beside the documents, a read-only view of the
// active document with its glyph-font runs converted to Unicode in a
// Malayalam font, so it can be read without the glyph font. It follows the
// document's edits (after a short pause in them), the active window and the
// document's scrolling. A large document is shown a part at a time.

#include <QDockWidget>
#include <QPointer>

class Form1;
class QTextEdit;
class QTimer;
class RichTextBox;
class FrameContext;

class UnicodePreview : public QDockWidget
{
    Q_OBJECT
public:
    explicit UnicodePreview(FrameContext &frame);

    QTextEdit *view() const { return view_; }
    // Converts again now rather than after the pause (tests, first showing).
    void refreshNow();

private:
    void follow(Form1 *document);
    void followScroll();

    FrameContext &frame_;
    QTextEdit *view_;
    QTimer *pause_;
    QPointer<RichTextBox> source_;
    QList<QMetaObject::Connection> sourceConnections_;
    bool partShown_ = false; // a large document: only the part around what it shows
};

// The command: shows the preview (made on first use) or hides it, its check
// mark on the menu item following; without a glyph map it says how to get one.
void toggleUnicodePreview(FrameContext &frame);
