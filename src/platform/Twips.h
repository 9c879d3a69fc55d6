#pragma once
// Layout is given in twips (1/1440 inch); every widget placement converts
// through here, at the screen's logical DPI (15 twips a pixel at 96 DPI).

#include <QRect>
#include <QSize>

int twipsToPixels(int twips);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);
