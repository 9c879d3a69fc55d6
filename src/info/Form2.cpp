#include "Form2.h"

#include "GlyphFont.h"
#include "InfoLook.h"
#include "Resources.h"
#include "ScreenPlacement.h"
#include "Twips.h"

#include <QPlainTextEdit>

namespace {
// The message in glyph codes, which the font draws as Malayalam letters;
// the codes above 127 are written as the Latin-1 characters of those numbers.
const char *const messageLines = "\\µn. Xm¦Ä¡v Cu t{]mKmw D]tbmKn¨Xv\n"
                                 "\\n§fpsS klIcWØn\\v \\µn";

} // namespace

Form2::Form2(const QString &countText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    ensureResources();
    setObjectName(QStringLiteral("Form2"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowIcon(QIcon(QStringLiteral(":/icons/tulivo.png")));
    setWindowTitle(QStringLiteral("You Have Used This Program ") + countText + QStringLiteral(" Times"));
    setFixedSize(twipsSize(5550, 2550));
    paintBlack(this);
    centreOnScreen(this);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(twipsRect(120, 120, 5175, 2535));
    Text1->setFrameShape(QFrame::NoFrame);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setFont(layoutFont(glyphFontName(), 15.75, true));
    // Disabled, so the palette's disabled colours are the ones shown.
    QPalette colours = Text1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, Qt::black);
        colours.setColor(group, QPalette::Text, infoOrange());
    }
    Text1->setPalette(colours);
    Text1->setPlainText(QString::fromUtf8(messageLines));
    Text1->setReadOnly(true);
    Text1->setEnabled(false);
}
