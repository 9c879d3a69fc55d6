#pragma once
// What the parts of the lazy layout share: Qt's layout counts in 1/64
// pixel, cutting off what a value it takes in has beyond that; the same
// arithmetic puts every line on the same pixel.

#include <QtGlobal>

#include <cstdint>

namespace lazylayout {

inline int64_t fixed(qreal value) { return int64_t(int(value * 64)); }
inline qreal real(int64_t value) { return qreal(value) / 64; }

// Blocks at most this many are laid out at once when an edit changes them;
// more (a paste, a format over everything) get estimates first.
constexpr int kEagerBlocks = 64;

// A plain table's grid, as Qt's layout draws a collapsed one a pixel wide.
constexpr int64_t kPixel = 64;
constexpr int64_t kHalfLine = 32;     // half the grid line, on each side of a cell
constexpr int64_t kOuterGap = 2 * 64; // the table's edge to its cells' edge

// The screen's dots per inch, which Qt's layout scales a printer's against.
int defaultDpi();

// Whether new layouts measure estimated blocks on threads of their own.
bool measuresOnThreads();

} // namespace lazylayout
