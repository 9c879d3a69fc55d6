#pragma once
// The start-up window: the program's artwork for two seconds, then the main frame.

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;
class frmMain;

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QTimer *Timer1 = nullptr;
    QLabel *Picture1 = nullptr; // the maker's logo
    QLabel *Picture2 = nullptr; // the product name artwork
    QLabel *Picture3 = nullptr; // the painted face
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

    // The frame this window opened, once its timer has fired.
    frmMain *mainFrame() const { return mainFrame_; }
    // Lets the caller prepare the frame before its load sequence runs.
    void setFramePreparer(std::function<void(frmMain &)> prepare) { prepare_ = std::move(prepare); }

public slots:
    void Timer1_Timer();

private:
    frmMain *mainFrame_ = nullptr;
    std::function<void(frmMain &)> prepare_;
};
