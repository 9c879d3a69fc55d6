#include "GlyphFont.h"

#include <QFontDatabase>
#include <QStringList>

bool glyphFontInstalled()
{
    // By the families themselves: a font lookup would hand back a
    // substitute under any name.
    return QFontDatabase::families().contains(glyphFontName(), Qt::CaseInsensitive);
}

QFont layoutFont(const QString &family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}
