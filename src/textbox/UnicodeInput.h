#pragma once
// Unicode Malayalam arriving in a document's box goes in as glyph codes
// through the reverse of the glyph map: key presses whose text is Malayalam
// (the xkb Malayalam layouts), input-method commits (IBus, fcitx) and pastes
// of plain text or RTF. A sign typed after its consonant is put before it,
// as the glyph font wants: the glyphs just before the caret are converted
// again with the new text. Backspace right after such a key takes back what
// that key changed. Without a glyph map nothing is changed.

#include <QObject>
#include <QString>

class QMimeData;
class RichTextBox;

namespace unicode {

class UnicodeInput : public QObject
{
    Q_OBJECT
public:
    // Watches `box` from now on (the watcher is its child).
    static void attach(RichTextBox *box);
    // For the box's paste: inserts `source` as glyph codes and returns true
    // when the box is watched, there is a map and `source` holds Unicode
    // Malayalam; false leaves the paste to the box.
    static bool insertFromMimeData(RichTextBox *box, const QMimeData *source);

    // Puts `unicode` in at the caret as glyph codes (replacing the selection),
    // as a key or an input method would; false when there is no map or no
    // Malayalam in it.
    bool type(const QString &unicode);
    // Puts Latin key text in as glyph codes where the caret is in the
    // Unicode font and a map is there; false leaves the key to the box.
    bool typeGlyphsAfterUnicode(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit UnicodeInput(RichTextBox *box);
    bool takeBackLastKey();

    RichTextBox *box_;
    // What the last key changed: glyphs `before` at `start` became `inserted`.
    struct LastKey
    {
        int start = -1;
        QString before;
        QString inserted;
        int revision = -1;
    } last_;
};

} // namespace unicode
