#include "PageSetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QTextDocument>
#include <QVariant>

namespace {
const char *const kProperty = "tulivoPageSetup";
constexpr int kTwipsPerPoint = 20;
constexpr int kMaxPaperTwips = 2 * 31680; // 44 inches, beyond any paper
constexpr int kLeastTextTwips = 1440;     // the room margins must leave

const char *const kWords[] = {"paperw", "paperh", "margl", "margr", "margt", "margb"};

bool isPaper(PageValue which) { return which == PageValue::PaperWidth || which == PageValue::PaperHeight; }

// A margin pair in points: the stated ones, or the default for both when
// they leave too little of `length` (points) for the text.
std::pair<double, double> marginsAlong(const PageSetup &setup, PageValue first, PageValue second, double length)
{
    const auto points = [&](PageValue which) {
        return setup.isStated(which) ? double(setup.value(which)) / kTwipsPerPoint : kDefaultMarginPoints;
    };
    const double a = points(first);
    const double b = points(second);
    if (length - a - b >= double(kLeastTextTwips) / kTwipsPerPoint)
        return {a, b};
    return {kDefaultMarginPoints, kDefaultMarginPoints};
}
} // namespace

bool PageSetup::statesAny() const
{
    for (int v : twips)
        if (v >= 0)
            return true;
    return false;
}

void PageSetup::set(PageValue which, int value)
{
    const bool fits = isPaper(which) ? value >= kLeastTextTwips && value <= kMaxPaperTwips
                                     : value >= 0 && value <= kMaxPaperTwips;
    if (fits)
        twips[size_t(which)] = value;
}

PageSetup pageSetupOf(const QTextDocument &document)
{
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
    return words;
}

void applyPageSetup(QPagedPaintDevice &printer, const PageSetup &setup)
{
    if (setup.isStated(PageValue::PaperWidth) && setup.isStated(PageValue::PaperHeight)) {
        const double width = double(setup.value(PageValue::PaperWidth)) / kTwipsPerPoint;
        const double height = double(setup.value(PageValue::PaperHeight)) / kTwipsPerPoint;
        // A page size is named upright; a wider than high one is turned.
        const bool landscape = width > height;
        const QSizeF upright = landscape ? QSizeF(height, width) : QSizeF(width, height);
        printer.setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    const QSizeF paper = printer.pageLayout().fullRectPoints().size();
    const auto [left, right] = marginsAlong(setup, PageValue::MarginLeft, PageValue::MarginRight, paper.width());
    const auto [top, bottom] = marginsAlong(setup, PageValue::MarginTop, PageValue::MarginBottom, paper.height());
    printer.setPageMargins(QMarginsF(left, top, right, bottom), QPageLayout::Point);
}

QPageLayout pageLayoutFor(const PageSetup &setup, const QPageSize &defaultPaper)
{
    QPageLayout layout(defaultPaper, QPageLayout::Portrait, QMarginsF(), QPageLayout::Point);
    if (setup.isStated(PageValue::PaperWidth) && setup.isStated(PageValue::PaperHeight)) {
        const double width = double(setup.value(PageValue::PaperWidth)) / kTwipsPerPoint;
        const double height = double(setup.value(PageValue::PaperHeight)) / kTwipsPerPoint;
        const bool landscape = width > height;
        const QSizeF upright = landscape ? QSizeF(height, width) : QSizeF(width, height);
        layout.setPageSize(QPageSize(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch));
        layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    const QSizeF paper = layout.fullRectPoints().size();
    const auto [left, right] = marginsAlong(setup, PageValue::MarginLeft, PageValue::MarginRight, paper.width());
    const auto [top, bottom] = marginsAlong(setup, PageValue::MarginTop, PageValue::MarginBottom, paper.height());
    layout.setMargins(QMarginsF(left, top, right, bottom));
    return layout;
}
