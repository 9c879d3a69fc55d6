#include "WindowMenu.h"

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

void bringUp(QMdiArea *workspace, QMdiSubWindow *window)
{
    if (window->isMinimized())
        window->showNormal();
    workspace->setActiveSubWindow(window);
}
} // namespace

WindowMenu::WindowMenu(QMenu *menu, QMdiArea *workspace, QWidget *frame)
    : QObject(menu), menu_(menu), workspace_(workspace), next_(new QAction(frame)),
      previous_(new QAction(frame))
{
    connect(menu_, &QMenu::aboutToShow, this, &WindowMenu::refresh);

    next_->setObjectName(QStringLiteral("nextWindow"));
    next_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next_, &QAction::triggered, workspace_, &QMdiArea::activateNextSubWindow);
    frame->addAction(next_);

    // Shift turns Tab into Backtab on most keyboards; both spellings are taken.
    previous_->setObjectName(QStringLiteral("previousWindow"));
    previous_->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)});
    connect(previous_, &QAction::triggered, workspace_, &QMdiArea::activatePreviousSubWindow);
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
