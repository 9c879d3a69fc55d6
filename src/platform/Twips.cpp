/*
 * Converts twips to whole pixels at the primary screen's horizontal logical DPI, looked up afresh
 * for each value.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace {
double logicalDpi()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const double dpi = screen->logicalDotsPerInchX();
        if (dpi > 0)
            return dpi;
    }
    return 96.0;
}
} // namespace

int twipsToPixels(int twips) { return int(std::lround(twips * logicalDpi() / 1440.0)); }

QRect twipsRect(int left, int top, int width, int height)
{
    // Each value is rounded separately: at 96 DPI, left 10 and width 10 both give 1.
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QSize twipsSize(int width, int height) { return QSize(twipsToPixels(width), twipsToPixels(height)); }
