/*
 * Shows pictures and labels in a frameless window until a one-shot timer fires, then calls the
 * opener it was given and closes. The opener receives this window, and the widget it returns is
 * kept in frame_, which also blocks a second opening. Closing deletes the window, so frame() must
 * be read before that.
 */
#include "frmSplash.h"

#include "GlyphFont.h"
#include "InfoLook.h"
#include "ScreenPlacement.h"
#include "Twips.h"
#include "Resources.h"

#include <QLabel>
#include <QTimer>

namespace {
// A borderless picture box at its place, as large as its bitmap: the
// pictures keep their pixels whatever the screen's DPI.
QLabel *pictureBox(QWidget *parent, const char *name, QPoint twipsAt, const QString &picture)
{
    auto *box = new QLabel(parent);
    box->setObjectName(QLatin1String(name));
    // A picture that cannot be loaded gives a null pixmap of size 0 by 0, so its box does not
    // show.
    const QPixmap pixmap(picture);
    box->setPixmap(pixmap);
    box->setGeometry(QRect(QPoint(twipsToPixels(twipsAt.x()), twipsToPixels(twipsAt.y())), pixmap.size()));
    return box;
}
} // namespace

frmSplash::frmSplash(FrameOpener openFrame, QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), openFrame_(std::move(openFrame))
{
    ensureResources();
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tulivo"));
    setAttribute(Qt::WA_DeleteOnClose);
    paintBlack(this);
    setFixedSize(twipsSize(7380, 4245));
    centreOnScreen(this);

    // The title artwork reaches past the bottom edge; the window cuts it off.
    Picture3 = pictureBox(this, "Picture3", QPoint(120, 120), QStringLiteral(":/pictures/face.png"));
    // Later children lie over earlier ones: where they overlap, Picture1 covers Picture3, and
    // Picture2 covers both.
    Picture1 = pictureBox(this, "Picture1", QPoint(3600, 1440), QStringLiteral(":/pictures/logo.png"));
    Picture2 = pictureBox(this, "Picture2", QPoint(480, 2280), QStringLiteral(":/pictures/title.png"));
    Label2 = orangeLabel(this, "Label2", QStringLiteral("3.0"), layoutFont(QStringLiteral("Times New Roman"), 15.75, true), QPoint(6720, 240));
    Label1 = orangeLabel(this, "Label1", QStringLiteral("Windows 98,XP"), layoutFont(QStringLiteral("Times New Roman"), 9.75, true), QPoint(5880, 720));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    Timer1->start();
}

void frmSplash::Timer1_Timer()
{
    // The slot is public and may be called before the interval is over; stopping the timer keeps
    // the pending timeout from running it again.
    Timer1->stop();
    if (frame_)
        return;
    if (openFrame_)
        frame_ = openFrame_(*this);
    // Without an opener the window still closes, and frame_ stays null.
    close();
}
