#pragma once
#include <QStatusBar>

class QLabel;
class QLocale;
class QTimer;

// The locale's short time format without seconds.
QString minuteFormat(const QLocale &locale);

// The frame's status bar: a stretching first panel, the glyph font's
// panel, the date and the time. The first panel shows the simple text, the
// program's status message, while there is one, and "Status" otherwise. The
// glyph font's panel is empty and hidden while the font is installed, and
// says that it is missing otherwise. The active document's panels follow:
// the caret's line and column, the word count and the zoom.
class StatusBar : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    QString SimpleText() const { return simpleText_; }
    void setSimpleText(const QString &text);
    // The active document's caret ("Ln 3, Col 12"), word count and zoom
    // ("150%"); a panel given the empty text is hidden (no document).
    void setDocumentPanels(const QString &caret, const QString &words, const QString &zoom);

    QLabel *statusPanel() const { return status_; }
    QLabel *glyphFontPanel() const { return glyphFont_; }
    QLabel *caretPanel() const { return caret_; }
    QLabel *wordsPanel() const { return words_; }
    QLabel *zoomPanel() const { return zoom_; }
    QLabel *datePanel() const { return date_; }
    QLabel *timePanel() const { return time_; }

private:
    void refreshClock();

    QLabel *status_;
    QLabel *glyphFont_;
    QLabel *caret_;
    QLabel *words_;
    QLabel *zoom_;
    QLabel *date_;
    QLabel *time_;
    QTimer *clock_;
    QString simpleText_;
};
