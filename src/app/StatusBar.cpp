#include "StatusBar.h"

#include "GlyphFont.h"
#include "GlyphFontPanel.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent), status_(new QLabel(QStringLiteral("Status"), this)),
      glyphFont_(new QLabel(this)), caret_(new QLabel(this)), words_(new QLabel(this)), zoom_(new QLabel(this)),
      date_(new QLabel(this)), time_(new QLabel(this)), clock_(new QTimer(this))
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(false);
    addWidget(status_, 1);
    addPermanentWidget(glyphFont_);
    showGlyphFontState(glyphFont_, glyphFontInstalled());
    caret_->setObjectName(QStringLiteral("caretPanel"));
    words_->setObjectName(QStringLiteral("wordsPanel"));
    zoom_->setObjectName(QStringLiteral("zoomPanel"));
    for (QLabel *panel : {caret_, words_, zoom_}) {
        addPermanentWidget(panel);
        panel->hide();
    }
    addPermanentWidget(date_);
    addPermanentWidget(time_);
    clock_->setSingleShot(true);
    clock_->setTimerType(Qt::PreciseTimer); // a coarse one may come seconds early
    connect(clock_, &QTimer::timeout, this, &StatusBar::refreshClock);
    refreshClock();
}

void StatusBar::setSimpleText(const QString &text)
{
    // Written ten times a second by the menu-state timer: unchanged text
    // must not repaint anything.
    if (text == simpleText_)
        return;
    simpleText_ = text;
    status_->setText(text.isEmpty() ? QStringLiteral("Status") : text);
}

void StatusBar::setDocumentPanels(const QString &caret, const QString &words, const QString &zoom)
{
    // Also written at every tick of the menu state: unchanged, nothing moves.
    const QString texts[] = {caret, words, zoom};
    QLabel *panels[] = {caret_, words_, zoom_};
    for (int i = 0; i < 3; ++i) {
        if (panels[i]->text() != texts[i])
            panels[i]->setText(texts[i]);
        if (panels[i]->isVisibleTo(this) == texts[i].isEmpty())
            panels[i]->setVisible(!texts[i].isEmpty());
    }
}

QString minuteFormat(const QLocale &locale)
{
    // Some short formats (the C locale's) carry seconds, which a clock
    // refreshed once a minute cannot keep.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format;
}

void StatusBar::refreshClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    date_->setText(locale.toString(now.date(), QLocale::ShortFormat));
    time_->setText(locale.toString(now.time(), minuteFormat(locale)));
    // The panels show minutes: wake up once a minute, just after it turns.
    const int intoMinute = now.time().second() * 1000 + now.time().msec();
    clock_->start(60000 - intoMinute + 50);
}
