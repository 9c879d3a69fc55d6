#pragma once
// A hold on the thread that reads a large file in the background, so tests
// of what happens during an open depend on no machine's speed.

#include "BackgroundOpen.h"

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

// Holds the reading thread once it has read its first piece, until opened;
// a cancel lets it go at once. `runOutOfMemory` makes the held read run out of
// memory when the gate opens, as a reader that cannot go on would.
struct ReadGate
{
    std::atomic<bool> reached{false};
    std::atomic<bool> open{false};
    std::atomic<bool> runOutOfMemory{false};

    ReadGate()
    {
        BackgroundOpen::setReadHook([this](qint64 read, const std::atomic<bool> &stop) {
            if (read == 0)
                return;
            reached = true;
            while (!open.load() && !stop.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (runOutOfMemory.load() && !stop.load())
                throw std::bad_alloc();
        });
    }
    ~ReadGate() { BackgroundOpen::setReadHook({}); }
};

