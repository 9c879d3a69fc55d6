#pragma once
#include <QFont>
#include <QString>

// Face name of the glyph font that draws each byte as a Malayalam letter.
inline QString glyphFontName() { return QStringLiteral("Ombrita"); }

// A font by face name, size in points and weight, as the layout tables give them.
QFont layoutFont(const QString &family, double points, bool bold);
