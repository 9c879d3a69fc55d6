/*
 * Stretches the text box towards the window's edges: at left 10, a 300 wide window gives 290,
 * unless the layout is wider.
 */
#include "TextBoxPlacement.h"

#include <QtGlobal>

QRect textBoxPlacement(const QRect &layout, const QSize &window)
{
    return QRect(layout.topLeft(), QSize(qMax(layout.width(), window.width() - layout.left()),
                                         qMax(layout.height(), window.height() - layout.top())));
}
