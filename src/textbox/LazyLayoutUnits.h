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

// The screen's dots per inch, which Qt's layout scales a printer's against.
int defaultDpi();

// Whether new layouts measure estimated blocks on threads of their own.
bool measuresOnThreads();

} // namespace lazylayout
