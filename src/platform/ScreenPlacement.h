#pragma once
// Where a window first stands on the screen.

class QWidget;

// Moves the window so that its current size sits in the middle of the
// primary screen's free area.
void centreOnScreen(QWidget *window);
