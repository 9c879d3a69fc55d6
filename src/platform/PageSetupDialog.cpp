/*
 * Builds the page setup form from a given layout and turns its fields back into a layout on
 * request. The widgets themselves hold the state: the paper list carries a page size with each
 * entry, and the landscape button and margin boxes supply the rest. Each change of a field runs
 * the same check, which enables OK or shows the problem text. The given layout is read in the
 * constructor and is not written to; the caller fetches the result after acceptance.
 */
#include "PageSetupDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// One inch, the least width and height that must remain for text.
constexpr double kLeastTextMm = 25.4;
constexpr double kMaxMarginMm = 500;

const QPageSize::PageSizeId kPapers[] = {QPageSize::A3,     QPageSize::A4,    QPageSize::A5,
                                         QPageSize::B5,     QPageSize::Letter, QPageSize::Legal,
                                         QPageSize::Executive};

// Builds one margin field, owned by its parent widget. The object name lets the field be found
// from outside by name.
QDoubleSpinBox *marginBox(QWidget *parent, const char *name, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range must be set before the value: a spin box starts with a maximum of 99.99 and would
    // cut a 120 mm margin down to it. Margins above 500 are still cut to 500.
    box->setRange(0, kMaxMarginMm);
    // One decimal also rounds what is shown and returned, so a margin of 12.72 mm comes back as
    // 12.7.
    box->setDecimals(1);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setValue(value);
    return box;
}
} // namespace

PageSetupDialog::PageSetupDialog(const QPageLayout &initial, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pageSetupDialog"));
    setWindowTitle(QStringLiteral("Page Setup"));

    paperSize = new QComboBox(this);
    paperSize->setObjectName(QStringLiteral("paperSize"));
    const QPageSize given = initial.pageSize();
    int current = -1;
    for (QPageSize::PageSizeId id : kPapers) {
        const QPageSize size(id);
        paperSize->addItem(size.name(), QVariant::fromValue(size));
        // Papers are matched by size and not by name, so a page given under another name still
        // selects the standard entry.
        if (given.isEquivalentTo(size))
            current = paperSize->count() - 1;
    }
    // The entry's label is rounded to whole millimetres, but its data is the given size itself: a
    // 100.4 mm wide paper reads as 100 and is returned unrounded.
    if (current < 0) { // a paper of the document's own keeps its size
        const QSizeF mm = given.size(QPageSize::Millimeter);
        paperSize->addItem(QStringLiteral("Custom (%1 x %2 mm)").arg(mm.width(), 0, 'f', 0).arg(mm.height(), 0, 'f', 0),
                           QVariant::fromValue(given));
        current = paperSize->count() - 1;
    }
    paperSize->setCurrentIndex(current);

    auto *orientation = new QGroupBox(QStringLiteral("Orientation"), this);
    // Both buttons share the group box as parent, which makes them exclusive, so checking one
    // clears the other.
    portrait = new QRadioButton(QStringLiteral("&Portrait"), orientation);
    portrait->setObjectName(QStringLiteral("portrait"));
    landscape = new QRadioButton(QStringLiteral("&Landscape"), orientation);
    landscape->setObjectName(QStringLiteral("landscape"));
    (initial.orientation() == QPageLayout::Landscape ? landscape : portrait)->setChecked(true);
    auto *orientationRow = new QHBoxLayout(orientation);
    orientationRow->addWidget(portrait);
    orientationRow->addWidget(landscape);

    const QMarginsF mm = initial.margins(QPageLayout::Millimeter);
    auto *margins = new QGroupBox(QStringLiteral("Margins"), this);
    marginLeft = marginBox(margins, "marginLeft", mm.left());
    marginRight = marginBox(margins, "marginRight", mm.right());
    marginTop = marginBox(margins, "marginTop", mm.top());
    marginBottom = marginBox(margins, "marginBottom", mm.bottom());
    auto *marginForm = new QFormLayout(margins);
    marginForm->addRow(QStringLiteral("L&eft:"), marginLeft);
    marginForm->addRow(QStringLiteral("&Right:"), marginRight);
    marginForm->addRow(QStringLiteral("&Top:"), marginTop);
    marginForm->addRow(QStringLiteral("&Bottom:"), marginBottom);

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *paperForm = new QFormLayout;
    paperForm->addRow(QStringLiteral("Paper &size:"), paperSize);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(paperForm);
    layout->addWidget(orientation);
    layout->addWidget(margins);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);

    // Connected after the fields are filled, so the initial values do not run the check one by
    // one. The landscape button alone is watched, as it toggles on a switch in either direction.
    connect(paperSize, &QComboBox::currentIndexChanged, this, &PageSetupDialog::update);
    connect(landscape, &QRadioButton::toggled, this, &PageSetupDialog::update);
    for (QDoubleSpinBox *box : {marginLeft, marginRight, marginTop, marginBottom})
        connect(box, &QDoubleSpinBox::valueChanged, this, &PageSetupDialog::update);
    // The starting layout may already leave too little room, so OK must be set right before the
    // dialog is first shown. This needs problem_ and buttons_ to exist.
    update();
}

QPageSize PageSetupDialog::chosenSize() const { return paperSize->currentData().value<QPageSize>(); }

QPageLayout PageSetupDialog::pageLayout() const
{
    // QMarginsF takes left, top, right, bottom, which is not the order the boxes are created in; a
    // mix-up would still compile.
    return QPageLayout(chosenSize(), landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(marginLeft->value(), marginTop->value(), marginRight->value(), marginBottom->value()),
                       QPageLayout::Millimeter);
}

bool PageSetupDialog::isAcceptable() const
{
    // The list holds papers upright, so width and height are swapped for landscape before the
    // margins are taken off. On upright A4, 210 mm wide, side margins of 90 each leave 30 and
    // pass, while 95 each leave 20 and fail.
    QSizeF paper = chosenSize().size(QPageSize::Millimeter);
    if (landscape->isChecked())
        paper.transpose();
    return paper.width() - marginLeft->value() - marginRight->value() >= kLeastTextMm
           && paper.height() - marginTop->value() - marginBottom->value() >= kLeastTextMm;
}

// Hides QWidget::update inside this class, so a call here runs the check and does not request a
// repaint.
void PageSetupDialog::update()
{
    const bool fits = isAcceptable();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(fits);
    problem_->setText(fits ? QString() : QStringLiteral("The margins leave less than an inch for the text."));
}
