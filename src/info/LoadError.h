#pragma once
#include <stdexcept>

// Thrown by a step of the frame's load sequence that cannot go on (the usage
// counter's, among others); the frame shows it and ends the program.
struct LoadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
