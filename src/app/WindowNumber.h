#pragma once
#include <climits>

// Advances a new-window counter and returns the number for the new window.
// INT_MAX is the last number: from then on every window gets it again,
// rather than the counter wrapping round to negative numbers.
inline int nextWindowNumber(int &counter)
{
    if (counter < INT_MAX)
        ++counter;
    return counter;
}
