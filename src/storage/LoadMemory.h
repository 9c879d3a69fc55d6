#pragma once
// Whether a document file can be loaded with the memory there is. Qt's text
// document does not survive running out of memory part-way (its own
// allocations are unchecked), so a load that could not finish is refused
// before it begins. Plain C++, so it builds alike for Windows.

// Memory a document of `fileBytes` takes once loaded, with the room the
// load needs on top: up to about seven times the file where paragraphs are
// short (a peak of 363 MB for a 50 MB file of 36-byte paragraphs, 182 MB for
// the benchmarks' 80-byte ones), so eight times and 32 MB.
long long memoryToLoad(long long fileBytes);
// False when the process's address-space limit, or the memory and swap the
// system has free, cannot take memoryToLoad(fileBytes).
bool memoryEnoughToLoad(long long fileBytes);
// The same for `bytes` more of memory, for work that builds Qt text
// documents after the load (printing lays out a piece at a time).
bool memoryEnoughFor(long long bytes);
