#pragma once
// The common dialog object `cd1`: set the properties, call a Show method,
// read one result. A cancel with CancelError set throws CommonDialogError
// with Number 32755.

#include <QColor>
#include <QObject>
#include <QString>
#include <exception>
#include <memory>

class QPrinter;
class QWidget;

constexpr int cdlCancel = 32755;

struct CommonDialogError : std::exception
{
    explicit CommonDialogError(int number) : Number(number) {}
    const char *what() const noexcept override { return "common dialog cancelled"; }
    int Number;
};

class CommonDialog : public QObject
{
    Q_OBJECT
public:
    explicit CommonDialog(QWidget *owner);
    ~CommonDialog() override;

    QString Filter;      // "Description|pattern" pairs, as in "Tulivo Files (*.TLO)|*.TLO"
    QString DialogTitle;
    bool CancelError = false;
    int Flags = 0;       // 1 preselects printing the selection
    QString InitDir;     // the folder the open and save dialogs start in
    // Set before ShowSave: the name offered (a name in InitDir, or a full
    // path). The result of ShowOpen / ShowSave; empty after a cancel.
    QString FileName;
    QColor Color = QColor(0, 0, 0); // kept between uses; black until one is chosen

    void ShowOpen();
    void ShowSave();
    void ShowPrinter();
    void ShowColor();
    // Action 3 shows the colour dialog.
    void setAction(int action);

    // The printer chosen by the last accepted ShowPrinter.
    QPrinter *hDC() const;

    // The Filter converted to a Qt name filter.
    QString qtNameFilter() const;

private:
    void cancelled();
    QWidget *owner_;
    std::unique_ptr<QPrinter> printer_;
};
