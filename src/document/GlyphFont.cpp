/*
 * Turns one layout entry into a QFont, keeping fractional sizes such as 9.75.
 */
#include "GlyphFont.h"

QFont layoutFont(const QString &family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
