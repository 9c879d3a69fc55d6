#pragma once
// Document files dropped on the frame (or on a document's text) open in new
// document windows, as files named on the command line do. Only .TLO, .rtf
// and .txt files are taken; a drop of text into a document is left to the
// document, which inserts it where it is dropped.

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// The local files of `data` that are documents (.tlo, .rtf, .txt, any case);
// empty when it holds anything else.
QStringList droppedDocumentFiles(const QMimeData *data);

class FileDrop : public QObject
{
    Q_OBJECT
public:
    // Takes drops on `frame`; `open` opens the files.
    FileDrop(QWidget *frame, std::function<void(const QStringList &)> open);
    // Also takes file drops on `target` (a text box's viewport, which takes
    // drops of its own).
    void watch(QWidget *target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QStringList &)> open_;
};
