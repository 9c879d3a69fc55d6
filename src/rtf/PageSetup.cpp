/*
 * Keeps a document's page set-up and converts it between twips, RTF control words and Qt's page
 * layouts. The set-up travels as a dynamic property of the QTextDocument, and a negative entry
 * means that the document does not state the value. applyPageSetup sets up a printing device and
 * printedPageLayout computes the same page without one; both take their margins from marginsAlong.
 * pageSetupFromLayout goes the other way, through PageSetup::set, which filters by range.
 */
#include "PageSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QVariant>

#include <cmath>

namespace {
const char *const kProperty = "tulivoPageSetup";
constexpr int kTwipsPerPoint = 20;
constexpr int kMaxPaperTwips = 2 * 31680; // 44 inches, beyond any paper
// One inch, or 72 points. PageSetup::set also takes it as the least paper width and height.
constexpr int kLeastTextTwips = 1440;     // the room margins must leave

// Indexed by PageValue through the `twips` array, so the order must match that enum.
const char *const kWords[] = {"paperw", "paperh", "margl", "margr", "margt", "margb"};

bool isPaper(PageValue which) { return which == PageValue::PaperWidth || which == PageValue::PaperHeight; }

// A margin pair in points: the stated ones, or the default for both when
// they leave too little of `length` (points) for the text.
std::pair<double, double> marginsAlong(const PageSetup &setup, PageValue first, PageValue second, double length)
{
    // An unstated margin takes part in the check with its default, about 70.9 points.
    const auto points = [&](PageValue which) {
        return setup.isStated(which) ? double(setup.value(which)) / kTwipsPerPoint : kDefaultMarginPoints;
    };
    const double a = points(first);
    const double b = points(second);
    // On paper 595 points wide, margins of 5000 and 6000 twips are 250 and 300 points. They leave
    // 45, less than the 72 needed, so both sides fall back, not just the larger one.
    if (length - a - b >= double(kLeastTextTwips) / kTwipsPerPoint)
        return {a, b};
    return {kDefaultMarginPoints, kDefaultMarginPoints};
}
} // namespace

bool PageSetup::statesAny() const
{
    // Zero counts as stated, since a margin of 0 is a real value; only negative entries are unset.
    for (int v : twips)
        if (v >= 0)
            return true;
    return landscape;
}

void PageSetup::set(PageValue which, int value)
{
    // A value out of range leaves the earlier one in place. Passing -1 therefore does not clear an
    // entry.
    const bool fits = isPaper(which) ? value >= kLeastTextTwips && value <= kMaxPaperTwips
                                     : value >= 0 && value <= kMaxPaperTwips;
    if (fits)
        twips[size_t(which)] = value;
}

PageSetup pageSetupOf(const QTextDocument &document)
{
    // Without the property the variant is invalid and value() gives a default PageSetup, in which
    // nothing is stated.
    return document.property(kProperty).value<PageSetup>();
}

void setPageSetup(QTextDocument &document, const PageSetup &setup)
{
    document.setProperty(kProperty, QVariant::fromValue(setup));
}

QList<std::pair<const char *, int>> pageSetupWords(const PageSetup &setup)
{
    QList<std::pair<const char *, int>> words;
    for (size_t i = 0; i < setup.twips.size(); ++i)
        if (setup.twips[i] >= 0)
            words.append({kWords[i], setup.twips[i]});
    if (setup.landscape)
        words.append({"landscape", -1});
    return words;
}

void applyPageSetup(QPagedPaintDevice &printer, const PageSetup &setup)
{
    // Paper counts only when both sides are stated. With one alone the printer keeps its own
    // paper.
    if (setup.isStated(PageValue::PaperWidth) && setup.isStated(PageValue::PaperHeight)) {
        const double width = double(setup.value(PageValue::PaperWidth)) / kTwipsPerPoint;
        const double height = double(setup.value(PageValue::PaperHeight)) / kTwipsPerPoint;
        // A page size is named upright; a wider than high one is turned,
        // and so is one the document says lies on its side.
        const bool landscape = width > height || setup.landscape;
        // Paper of 15840 by 12240 twips is 792 by 612 points. It is set as 612 by 792 and turned
        // to landscape; passing it as it lies and turning it as well would turn it twice.
        const QSizeF upright(qMin(width, height), qMax(width, height));
        printer.setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    } else if (setup.landscape) {
        printer.setPageOrientation(QPageLayout::Landscape);
    }
    // Read back only after size and orientation are set, because the margins must be checked
    // against the paper as it lies.
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const auto [left, right] = marginsAlong(setup, PageValue::MarginLeft, PageValue::MarginRight, paper.width());
    const auto [top, bottom] = marginsAlong(setup, PageValue::MarginTop, PageValue::MarginBottom, paper.height());
    printer.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Point);
}

// Follows the same rules as applyPageSetup, with `paper` in place of the printer's own; a change
// to one belongs in the other too.
QPageLayout printedPageLayout(const PageSetup &setup, const QPageSize &paper)
{
    QPageSize size = paper;
    bool landscape = setup.landscape;
    if (setup.isStated(PageValue::PaperWidth) && setup.isStated(PageValue::PaperHeight)) {
        const double width = double(setup.value(PageValue::PaperWidth)) / kTwipsPerPoint;
        const double height = double(setup.value(PageValue::PaperHeight)) / kTwipsPerPoint;
        landscape = landscape || width > height;
        size = QPageSize(QSizeF(qMin(width, height), qMax(width, height)), QPageSize::Point, QString(),
                         QPageSize::FuzzyMatch);
    }
    QPageLayout layout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Point);
    const QSizeF full = layout.fullRect(QPageLayout::Point).size();
    const auto [left, right] = marginsAlong(setup, PageValue::MarginLeft, PageValue::MarginRight, full.width());
    const auto [top, bottom] = marginsAlong(setup, PageValue::MarginTop, PageValue::MarginBottom, full.height());
    // setMargins takes numbers in the layout's current unit, here still points. Switching to
    // millimetres first would make a default margin of 70.9 points one of 70.9 mm; done
    // afterwards, setUnits converts it to 25 mm.
    layout.setMargins(QMarginsF(left, top, right, bottom));
    layout.setUnits(QPageLayout::Millimeter);
    return layout;
}

PageSetup pageSetupFromLayout(const QPageLayout &layout)
{
    // The paper as it lies, as Word and LibreOffice write it: a landscape
    // page is wider than high and says \landscape as well.
    // Millimetres: Qt gives the paper in whole points only.
    const QSizeF full = layout.fullRect(QPageLayout::Millimeter).size();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // An inch is 25.4 mm or 1440 twips. A4 gives 11906 for 210 mm and 16838 for 297 mm, rounded to
    // the nearest twip.
    const auto twips = [](double mm) { return int(std::lround(mm * 1440 / 25.4)); };
    PageSetup setup;
    // Values go through set(), so one outside its range stays at -1, unstated.
    setup.set(PageValue::PaperWidth, twips(full.width()));
    setup.set(PageValue::PaperHeight, twips(full.height()));
    setup.set(PageValue::MarginLeft, twips(margins.left()));
    setup.set(PageValue::MarginRight, twips(margins.right()));
    setup.set(PageValue::MarginTop, twips(margins.top()));
    setup.set(PageValue::MarginBottom, twips(margins.bottom()));
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    return setup;
}
