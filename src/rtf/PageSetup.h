#pragma once
// The page a document is printed on, as RTF states it for the whole
// document: paper size (\paperw, \paperh) and margins (\margl, \margr,
// \margt, \margb), in twips, and \landscape. A value the document does not
// state is -1; it prints on the printer's paper with margins of 25 mm on
// every side.
//
// The page belongs to the QTextDocument: the RTF reader gives it to a
// document it reads whole, the writer writes it back with the whole
// document, and every print lays the text out inside it.

#include <QList>
#include <QMetaType>

#include <array>
#include <utility>

class QPageLayout;
class QPageSize;
class QPagedPaintDevice;
class QTextDocument;

enum class PageValue { PaperWidth, PaperHeight, MarginLeft, MarginRight, MarginTop, MarginBottom };

struct PageSetup
{
    std::array<int, 6> twips{-1, -1, -1, -1, -1, -1};
    // \landscape: the paper lies on its side. Writers give the paper either
    // as it lies (wider than high) or upright; either way it prints turned.
    bool landscape = false;

    int value(PageValue which) const { return twips[size_t(which)]; }
    bool isStated(PageValue which) const { return value(which) >= 0; }
    bool statesAny() const;
    // Keeps a value from a file within what a page can be; others are ignored.
    void set(PageValue which, int value);
    bool operator==(const PageSetup &other) const { return twips == other.twips && landscape == other.landscape; }
    bool operator!=(const PageSetup &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(PageSetup)

// 25 mm, the margin on every side a document does not state.
constexpr double kDefaultMarginPoints = 25.0 * 72.0 / 25.4;

PageSetup pageSetupOf(const QTextDocument &document);
void setPageSetup(QTextDocument &document, const PageSetup &setup);

// The RTF control words for the stated values, in the order RTF lists them;
// \landscape, a flag, comes last with the value -1 (written without one).
QList<std::pair<const char *, int>> pageSetupWords(const PageSetup &setup);

// Gives the printer (or PDF writer) the document's paper and margins before a print. Margins
// that would leave less than an inch of text across or down give way to the
// default ones.
void applyPageSetup(QPagedPaintDevice &printer, const PageSetup &setup);

// The page as it prints on `paper` when the document states no paper of its
// own, in millimetres: what the page set-up dialog shows.
QPageLayout printedPageLayout(const PageSetup &setup, const QPageSize &paper);
// The page set-up chosen in that dialog: every value stated.
PageSetup pageSetupFromLayout(const QPageLayout &layout);
