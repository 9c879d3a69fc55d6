#pragma once
// File > Page Setup: paper size, orientation and the four margins in
// millimetres. Shown through Interaction::pageSetupDialog; the widget itself
// is plain so tests can fill it in without showing it.

#include <QDialog>
#include <QPageLayout>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;

class PageSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PageSetupDialog(const QPageLayout &initial, QWidget *parent = nullptr);

    // The page as the dialog's fields now give it, in millimetres.
    QPageLayout pageLayout() const;
    // False while the margins leave less than an inch for the text across or down.
    bool isAcceptable() const;

    QComboBox *paperSize = nullptr;
    QRadioButton *portrait = nullptr;
    QRadioButton *landscape = nullptr;
    QDoubleSpinBox *marginLeft = nullptr;
    QDoubleSpinBox *marginRight = nullptr;
    QDoubleSpinBox *marginTop = nullptr;
    QDoubleSpinBox *marginBottom = nullptr;

private:
    QPageSize chosenSize() const;
    void update();

    QLabel *problem_ = nullptr;
    QDialogButtonBox *buttons_ = nullptr;
};
