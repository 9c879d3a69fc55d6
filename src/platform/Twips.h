#pragma once
// Layout is given in twips (1/1440 inch); every widget placement converts
// through here, at the screen's logical DPI (15 twips a pixel at 96 DPI).
//
// The result is in Qt's device-independent pixels. On a dense screen Qt
// either keeps the logical DPI at 96 and draws each pixel as several
// (device pixel ratio 2 at 200 %), or, with its scaling off, reports the
// higher logical DPI; either way the layout takes twice the device pixels at
// 200 %, as fonts given in points do. Scaling by the ratio here as well would
// count the density twice.

#include <QRect>
#include <QSize>

int twipsToPixels(int twips);
QRect twipsRect(int left, int top, int width, int height);
QSize twipsSize(int width, int height);
