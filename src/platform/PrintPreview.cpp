/*
 * Shows a print preview whose pages are drawn by a function the caller supplies. The preview
 * widget asks for the pages through a signal, which is passed on to that function with the printer
 * to draw on. Toolbar actions change the view, and the page label is read back from it. The dialog
 * prints nothing itself: its Print button merely closes it as accepted.
 */
#include "PrintPreview.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

PrintPreview::PrintPreview(QPrinter &printer, std::function<void(QPrinter *)> paint, QWidget *parent)
    : QDialog(parent), paint_(std::move(paint))
{
    setObjectName(QStringLiteral("printPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    // The view works on the caller's printer without owning it, so the printer must outlive this
    // dialog.
    view_ = new QPrintPreviewWidget(&printer, this);
    view_->setObjectName(QStringLiteral("previewView"));
    connect(view_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { paint_(p); });

    auto *tools = new QToolBar(this);
    // Adds one toolbar action and connects it to a slot; an empty key sequence leaves it without a
    // shortcut.
    const auto add = [&](const QString &text, const QKeySequence &key, auto &&slot) {
        QAction *action = tools->addAction(text);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("Fit &Width"), QKeySequence(), [this] { view_->fitToWidth(); });
    add(QStringLiteral("&Whole Page"), QKeySequence(), [this] { view_->fitInView(); });
    add(QStringLiteral("Zoom &In"), QKeySequence::ZoomIn, [this] { view_->zoomIn(); });
    add(QStringLiteral("Zoom &Out"), QKeySequence::ZoomOut, [this] { view_->zoomOut(); });
    tools->addSeparator();
    // The label is refreshed from the view after the move, so it shows the page the view is really
    // on and not the number asked for.
    add(QStringLiteral("Pre&vious Page"), QKeySequence(Qt::Key_PageUp),
        [this] { view_->setCurrentPage(view_->currentPage() - 1); showPageNumber(); });
    add(QStringLiteral("&Next Page"), QKeySequence(Qt::Key_PageDown),
        [this] { view_->setCurrentPage(view_->currentPage() + 1); showPageNumber(); });
    pageNumber_ = new QLabel(tools);
    pageNumber_->setObjectName(QStringLiteral("pageNumber"));
    pageNumber_->setContentsMargins(8, 0, 8, 0);
    tools->addWidget(pageNumber_);
    // Covers changes that do not come from the paging actions, such as a page count that is known
    // once the preview has been generated.
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &PrintPreview::showPageNumber);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *print = buttons->addButton(QStringLiteral("&Print..."), QDialogButtonBox::AcceptRole);
    print->setObjectName(QStringLiteral("previewPrint"));
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    // Enter therefore chooses Print.
    print->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(view_, 1);
    layout->addWidget(buttons);
    resize(760, 860);
}

void PrintPreview::showPageNumber()
{
    pageNumber_->setText(QStringLiteral("Page %1 of %2").arg(view_->currentPage()).arg(view_->pageCount()));
}
