#pragma once
// Bold, Italic and Underline on the toolbar and in the Format menu show
// whether the text at the caret of the active document has that style: a
// selection counts when all of it has it, which is also when a press takes
// the style away. With no active document they show none.

#include <QObject>
#include <QPointer>

class QTimer;
class RichTextBox;
class FrameContext;

class CaretStyleMarks : public QObject
{
    Q_OBJECT
public:
    explicit CaretStyleMarks(FrameContext &frame);

private:
    void follow();   // the box of the active document, if any
    void schedule(); // one refresh after the events at hand, however many
    void refresh();

    FrameContext &frame_;
    QPointer<RichTextBox> box_;
    QList<QMetaObject::Connection> boxConnections_;
    QTimer *pending_;
};
