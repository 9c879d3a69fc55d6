/*
 * Colours widgets through their palettes and places labels given in twips.
 */
#include "InfoLook.h"

#include "Twips.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

void paintBlack(QWidget *window)
{
    // A widget inside a parent does not paint its palette background by itself, so the colour
    // alone might not show.
    window->setAutoFillBackground(true);
    QPalette black = window->palette();
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
}

QLabel *orangeLabel(QWidget *parent, const char *name, const QString &text, const QFont &font, QPoint twipsAt)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, infoOrange());
    label->setPalette(p);
    label->move(twipsToPixels(twipsAt.x()), twipsToPixels(twipsAt.y()));
    // Comes after setFont, since the fitting size depends on the font.
    label->adjustSize();
    return label;
}
