#include "GlyphFontPanel.h"

#include "GlyphFont.h"

#include <QLabel>

void showGlyphFontState(QLabel *panel, bool installed)
{
    panel->setObjectName(QStringLiteral("glyphFontPanel"));
    panel->setFocusPolicy(Qt::NoFocus);
    // Its text must not widen the frame's least size: the restored frame is
    // narrower than the bar's panels, and a window manager does not maximize
    // a window that grew past the size it was given. It gets its width when
    // there is room.
    panel->setMinimumWidth(1);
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
