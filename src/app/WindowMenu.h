#pragma once
// The Window menu's list of the open child windows, below the menu's own
// items, and stepping through the windows with Ctrl+Tab and Ctrl+Shift+Tab.

#include <QObject>

class QAction;
class QMdiArea;
class QMenu;
class QWidget;

class WindowMenu : public QObject
{
    Q_OBJECT
public:
    // The stepping keys are added to `frame`, so they work wherever the
    // focus is inside it, a document's text included.
    WindowMenu(QMenu *menu, QMdiArea *workspace, QWidget *frame);

    // Rebuilds the list; done each time the menu opens.
    void refresh();
    // The list's entries, in order (no separator).
    QList<QAction *> entries() const { return entries_; }

    QAction *nextWindow() const { return next_; }
    QAction *previousWindow() const { return previous_; }

private:
    QMenu *menu_;
    QMdiArea *workspace_;
    QAction *separator_ = nullptr;
    QList<QAction *> entries_;
    QAction *next_;
    QAction *previous_;
};
