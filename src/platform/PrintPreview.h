#pragma once
// File > Print Preview: the pages as they will print, drawn by the same
// code as the print, with zoom and paging, and a Print button that closes
// the preview accepted so the caller prints on its usual path.

#include <QDialog>
#include <functional>

class QPrinter;
class QPrintPreviewWidget;
class QLabel;

class PrintPreview : public QDialog
{
    Q_OBJECT
public:
    PrintPreview(QPrinter &printer, std::function<void(QPrinter *)> paint, QWidget *parent = nullptr);

    QPrintPreviewWidget *view() const { return view_; }

private:
    void showPageNumber();

    std::function<void(QPrinter *)> paint_;
    QPrintPreviewWidget *view_ = nullptr;
    QLabel *pageNumber_ = nullptr;
};
