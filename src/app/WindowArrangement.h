#pragma once
// The workspace's tilings and icon arrangement. Qt's workspace has only a
// cascade and a grid tile of its own, so strips, columns and the icon row
// are laid out here.

class QMdiArea;
class QMdiSubWindow;

// Each window gets a strip across the full width, one above the other.
void tileInStrips(QMdiArea *workspace);
// The windows stand side by side, each as high as the workspace.
void tileInColumns(QMdiArea *workspace);
// Lines the minimized windows' icons up along the bottom edge, left to
// right, a new row above when one is full.
void lineUpIcons(QMdiArea *workspace);
// A child whose size cannot change (the about box): the tilings leave it
// where it is, and activating it never maximizes it.
bool hasFixedSize(const QMdiSubWindow *window);
