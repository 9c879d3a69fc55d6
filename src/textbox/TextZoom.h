#pragma once
// The zoom of one rich-text box, from 50 % to 400 %. It changes what is
// drawn, never the document: the document's layout measures its fonts for
// a paint device of a higher (or lower) resolution, so the text is laid out
// and drawn larger, and mouse clicks hit the same larger layout. At 100 %
// the layout measures for the box's viewport, as before. Ctrl+wheel over the box
// zooms it too.

#include <QObject>
#include <QPointer>

class QTextDocument;
class RichTextBox;

class TextZoom : public QObject
{
    Q_OBJECT
public:
    static constexpr int minimum = 50;
    static constexpr int maximum = 400;

    // The box's one instance (its child).
    static TextZoom *attach(RichTextBox &box);
    static TextZoom *of(const RichTextBox &box);

    int percent() const { return percent_; }
    // Clamped to 50..400.
    void setPercent(int percent);
    // One step up or down the usual ladder (100, 110, 125, 150, ...).
    void zoomIn();
    void zoomOut();
    void actualSize() { setPercent(100); }

    // The step above or below `percent`, within the range.
    static int stepAbove(int percent);
    static int stepBelow(int percent);

signals:
    void changed(int percent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TextZoom(RichTextBox &box);
    // Gives the box's document the device of the zoom when it has another
    // (a document swapped in by a load, a paste or an undo of an open).
    void applyTo(QTextDocument *document);

    RichTextBox &box_;
    int percent_ = 100;
    int wheelTurn_ = 0; // eighths of a degree not yet taken as a step
};
