#pragma once
// The look the information windows share: black, with orange writing.

#include <QColor>
#include <QPoint>

class QFont;
class QLabel;
class QString;
class QWidget;

inline QColor infoOrange() { return QColor(0xFF, 0x80, 0x00); }

// Gives the window a black background.
void paintBlack(QWidget *window);
// A transparent orange label at its place in twips, sized to its text.
QLabel *orangeLabel(QWidget *parent, const char *name, const QString &text, const QFont &font, QPoint twipsAt);
