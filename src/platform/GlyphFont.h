#pragma once
#include <QFont>
#include <QString>

// Face name of the glyph font that draws each byte as a Malayalam letter.
inline QString glyphFontName() { return QStringLiteral("Ombrita"); }

// Whether the system has the glyph font; without it the text, the keys and
// the count window show the codes as Latin letters. Read once a run: the
// font list is the one the process started with.
bool glyphFontInstalled();

// A font by face name, size in points and weight, as the layout tables give them.
QFont layoutFont(const QString &family, double points, bool bold);
