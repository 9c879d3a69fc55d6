#pragma once
#include <QRect>
#include <QSize>

// Where the document window's text box goes in a window of `window` size:
// at its place in the layout, reaching the window's right and bottom edges
// when the window has room beyond the layout, and never smaller than its
// size in the layout (a smaller window shows its top left part).
QRect textBoxPlacement(const QRect &layout, const QSize &window);
