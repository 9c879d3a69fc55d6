#pragma once
// What the frame's commands and panels see of the main frame: its window,
// the active document, its menu items and toolbar buttons, and its one way
// to run a command. The frame implements it; the commands include this
// instead of the frame, so the frame can include them.

#include "Command.h"

#include <QMainWindow>

class Form1;
class QAction;
class QMdiArea;
class QString;

class FrameContext
{
public:
    virtual QMainWindow *frameWindow() = 0;
    // The active child window when it is a document window, else nullptr.
    virtual Form1 *activeDocument() const = 0;
    virtual QMdiArea *workspace() const = 0;
    // The action of a menu item by its name ("new", "bol"), or nullptr.
    virtual QAction *menuItem(const QString &name) const = 0;
    virtual QAction *toolButton(const QString &key) const = 0;
    virtual void runCommand(Command command, double value = 0) = 0;

protected:
    ~FrameContext() = default;
};
