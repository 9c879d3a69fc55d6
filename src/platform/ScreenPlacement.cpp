/*
 * Computes a window's top-left corner by centring a rectangle of its size; without a screen
 * nothing moves.
 */
#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget *window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area(QPoint(), window->size());
    area.moveCenter(screen->availableGeometry().center());
    window->move(area.topLeft());
}
