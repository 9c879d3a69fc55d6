/*
 * Turns drops of document files into a call of the open function, and leaves other drops to the
 * widget under them. One event filter serves the frame and each watched widget. The same check
 * runs while the drag moves and again at the drop, so what is accepted on the way is what gets
 * opened.
 */
#include "FileDrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

QStringList droppedDocumentFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    static const QStringList endings = {QStringLiteral("tlo"), QStringLiteral("rtf"), QStringLiteral("txt")};
    QStringList paths;
    for (const QUrl &url : data->urls()) {
        const QString path = url.toLocalFile();
        // One unsuitable entry rejects the whole drop: a.txt together with b.png gives an empty
        // list. toLocalFile is empty for a URL that is not a local file.
        if (path.isEmpty() || !endings.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive))
            return {};
        paths << path;
    }
    return paths;
}

FileDrop::FileDrop(QWidget *frame, std::function<void(const QStringList &)> open)
    : QObject(frame), open_(std::move(open))
{
    frame->setAcceptDrops(true);
    watch(frame);
}

void FileDrop::watch(QWidget *target) { target->installEventFilter(this); }

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // Returning false passes the event on, so a text box still handles dragged text itself.
        if (droppedDocumentFiles(drag->mimeData()).isEmpty())
            return false;
        // A copy is reported even if the source proposed a move, so it has no cause to remove its
        // files.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = droppedDocumentFiles(drop->mimeData());
        if (paths.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Opened once the drop is over: a file that cannot be read shows a
        // message, which must not run inside the drag of another program.
        QTimer::singleShot(0, this, [this, paths] { open_(paths); });
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}
