#include "WindowArrangement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {
enum class Split { Strips, Columns };

// The windows taking part, in the order they were opened: explicitly
// hidden ones take no place.
QList<QMdiSubWindow *> shownWindows(QMdiArea *workspace)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : workspace->subWindowList(QMdiArea::CreationOrder))
        if (!window->isHidden())
            windows.append(window);
    return windows;
}

// Places the icons; returns the top of the icon rows (the workspace's
// height when there are none), so a tiling can stay above them.
int placeIcons(QMdiArea *workspace)
{
    const QRect area = workspace->viewport()->rect();
    int rowBottom = area.bottom() + 1;
    int rowHeight = 0;
    int x = area.left();
    for (QMdiSubWindow *window : shownWindows(workspace)) {
        if (!window->isMinimized())
            continue;
        const QSize icon = window->size();
        if (x > area.left() && x + icon.width() > area.right() + 1) {
            rowBottom -= rowHeight;
            rowHeight = 0;
            x = area.left();
        }
        window->move(x, rowBottom - icon.height());
        x += icon.width();
        rowHeight = qMax(rowHeight, icon.height());
    }
    return rowBottom - rowHeight;
}

void tile(QMdiArea *workspace, Split split)
{
    const QPointer<QMdiSubWindow> active = workspace->currentSubWindow();
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : shownWindows(workspace)) {
        if (window->isMinimized() || hasFixedSize(window))
            continue;
        // A maximized window would cover the others; the workspace also
        // maximizes each newly activated window while one is maximized.
        if (window->isMaximized())
            window->showNormal();
        windows.append(window);
    }
    const int iconsTop = placeIcons(workspace);
    if (!windows.isEmpty()) {
        QRect area = workspace->viewport()->rect();
        area.setBottom(iconsTop - 1);
        const int n = int(windows.size());
        const int length = split == Split::Strips ? area.height() : area.width();
        for (int i = 0; i < n; ++i) {
            // Rounding spread over the windows, so together they fill the area.
            const int from = length * i / n;
            const int to = length * (i + 1) / n;
            const QRect place = split == Split::Strips
                                    ? QRect(area.left(), area.top() + from, area.width(), to - from)
                                    : QRect(area.left() + from, area.top(), to - from, area.height());
            QMdiSubWindow *window = windows.at(i);
            // A document window's fixed layout asks for more room than a
            // strip may have; its content is cut off instead.
            window->setMinimumSize(1, 1);
            window->setGeometry(place);
        }
    }
    if (active)
        workspace->setActiveSubWindow(active);
}
} // namespace

bool hasFixedSize(const QMdiSubWindow *window) { return window->minimumSize() == window->maximumSize(); }

void tileInStrips(QMdiArea *workspace) { tile(workspace, Split::Strips); }

void tileInColumns(QMdiArea *workspace) { tile(workspace, Split::Columns); }

void lineUpIcons(QMdiArea *workspace) { placeIcons(workspace); }
