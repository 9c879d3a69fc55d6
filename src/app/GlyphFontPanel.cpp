#include "GlyphFontPanel.h"

#include "GlyphFont.h"

#include <QLabel>

void showGlyphFontState(QLabel *panel, bool installed)
{
    panel->setObjectName(QStringLiteral("glyphFontPanel"));
    panel->setFocusPolicy(Qt::NoFocus);
    if (installed) {
        panel->clear();
        panel->setToolTip(QString());
        panel->hide();
        return;
    }
    panel->setText(QStringLiteral("No %1 font").arg(glyphFontName()));
    panel->setToolTip(QStringLiteral("The glyph font \"%1\" is not installed. Malayalam shows as Latin "
                                     "letters until it is installed.")
                          .arg(glyphFontName()));
    panel->show();
}
