#include "WindowMenu.h"

#include "WindowArrangement.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {
QString entryText(int number, const QString &title)
{
    QString caption = title;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    // Access keys 1 to 9, as far as there are digits.
    const QString prefix = number <= 9 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
    return prefix + caption;
}

// The workspace maximizes a window it activates while the current one is
// maximized; a window of fixed size would lose its title bar to the menu bar
// that way, so it comes up as it is, over the maximized one.
void activate(QMdiArea *workspace, QMdiSubWindow *window)
{
    const bool keepSizes = workspace->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    if (hasFixedSize(window))
        workspace->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    workspace->setActiveSubWindow(window);
    workspace->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keepSizes);
}

void bringUp(QMdiArea *workspace, QMdiSubWindow *window)
{
    if (window->isMinimized())
        window->showNormal();
    activate(workspace, window);
}

// Activates the next (by 1) or previous (by -1) shown window in the
// workspace's order, wrapping round.
void step(QMdiArea *workspace, int by)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : workspace->subWindowList(workspace->activationOrder()))
        if (!window->isHidden())
            windows.append(window);
    if (windows.isEmpty())
        return;
    const int n = int(windows.size());
    const int at = int(windows.indexOf(workspace->currentSubWindow()));
    const int next = at < 0 ? (by > 0 ? 0 : n - 1) : ((at + by) % n + n) % n;
    activate(workspace, windows.at(next));
}
} // namespace

WindowMenu::WindowMenu(QMenu *menu, QMdiArea *workspace, QWidget *frame)
    : QObject(menu), menu_(menu), workspace_(workspace), next_(new QAction(frame)),
      previous_(new QAction(frame))
{
    connect(menu_, &QMenu::aboutToShow, this, &WindowMenu::refresh);

    next_->setObjectName(QStringLiteral("nextWindow"));
    next_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next_, &QAction::triggered, this, [this] { step(workspace_, 1); });
    frame->addAction(next_);

    // Shift turns Tab into Backtab on most keyboards; both spellings are taken.
    previous_->setObjectName(QStringLiteral("previousWindow"));
    previous_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous_, &QAction::triggered, this, [this] { step(workspace_, -1); });
    frame->addAction(previous_);
}

void WindowMenu::refresh()
{
    qDeleteAll(entries_);
    entries_.clear();
    delete separator_;
    separator_ = nullptr;

    const QList<QMdiSubWindow *> windows = workspace_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    separator_ = menu_->addSeparator();
    separator_->setObjectName(QStringLiteral("windowListSeparator"));
    QMdiSubWindow *current = workspace_->currentSubWindow();
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        auto *entry = menu_->addAction(entryText(i + 1, window->windowTitle()));
        entry->setObjectName(QStringLiteral("windowList%1").arg(i + 1));
        // Only the active one carries a mark; the others show none at all.
        entry->setCheckable(window == current);
        entry->setChecked(window == current);
        const QPointer<QMdiSubWindow> target = window;
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target)
                bringUp(workspace_, target);
        });
        entries_.append(entry);
    }
}
