/*
 * Shows the help icon in a label and turns a left double-click into activated(); opening the page
 * is left to whoever connects to it.
 */
#include "HelpPageBox.h"

#include "Resources.h"

#include <QIcon>
#include <QMouseEvent>

HelpPageBox::HelpPageBox(QWidget *parent) : QLabel(parent)
{
    ensureResources();
    setObjectName(QStringLiteral("OLE1"));
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::PointingHandCursor);
    // The bundled icon serves where the desktop theme has none.
    const QIcon icon = QIcon::fromTheme(QStringLiteral("text-html"), QIcon(QStringLiteral(":/icons/help.png")));
    setPixmap(icon.pixmap(16, 16));
}

void HelpPageBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit activated();
    QLabel::mouseDoubleClickEvent(event);
}
