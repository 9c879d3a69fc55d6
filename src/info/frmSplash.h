#pragma once
// The start-up window: the program's artwork for two seconds, then the main
// frame, which the program's start-up opens through the given opener.

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    // Opens the frame when the artwork has been shown and returns it; the
    // splash window hides once the frame is up.
    using FrameOpener = std::function<QWidget *(frmSplash &splash)>;

    explicit frmSplash(FrameOpener openFrame = {}, QWidget *parent = nullptr);

    QTimer *Timer1 = nullptr;
    QLabel *Picture1 = nullptr; // the maker's logo
    QLabel *Picture2 = nullptr; // the product name artwork
    QLabel *Picture3 = nullptr; // the painted face
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    // The frame this window opened, once its timer has fired.
    QWidget *frame() const { return frame_; }

public slots:
    void Timer1_Timer();

private:
    FrameOpener openFrame_;
    QWidget *frame_ = nullptr;
};
