#pragma once
// Whether a document file can be loaded with the memory there is. Qt's text
// document does not survive running out of memory part-way (its own
// allocations are unchecked), so a load that could not finish is refused
// before it begins. Plain C++, so it builds alike for Windows.

// Memory a document of `fileBytes` takes once loaded, with the room the
// load needs on top: about four times the file (182 MB at the peak of a
// 50 MB file), and a little more.
long long memoryToLoad(long long fileBytes);
// False when the process's address-space limit, or the memory and swap the
// system has free, cannot take memoryToLoad(fileBytes).
bool memoryEnoughToLoad(long long fileBytes);
