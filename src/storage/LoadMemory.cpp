/*
 * Estimates what a load needs and compares it with the room left to the process and the system. A
 * figure that cannot be read never causes a refusal; only a known shortage does.
 */
#include "LoadMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#endif

namespace {

#ifndef _WIN32
// A "Name:   123 kB" line of a /proc file, in bytes; -1 when it is missing.
long long procValue(const char *file, const char *name)
{
    std::FILE *in = std::fopen(file, "r");
    if (!in)
        return -1;
    char line[256];
    long long value = -1;
    const size_t length = std::strlen(name);
    while (std::fgets(line, sizeof line, in)) {
        // The colon check makes the whole name match, not just the start of a longer one.
        if (std::strncmp(line, name, length) == 0 && line[length] == ':') {
            long long kilobytes = 0;
            if (std::sscanf(line + length + 1, "%lld", &kilobytes) == 1)
                value = kilobytes * 1024;
            break;
        }
    }
    std::fclose(in);
    return value;
}
#endif

} // namespace

// A 50 MiB file gives 8 * 50 + 32 = 432 MiB.
long long memoryToLoad(long long fileBytes) { return 8 * fileBytes + (32LL << 20); }

bool memoryEnoughToLoad(long long fileBytes) { return memoryEnoughFor(memoryToLoad(fileBytes)); }

bool memoryEnoughFor(long long needed)
{
#ifdef _WIN32
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return true;
    return (long long)status.ullAvailVirtual >= needed && (long long)status.ullAvailPageFile >= needed;
#else
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const long long mapped = procValue("/proc/self/status", "VmSize");
        // The limit covers what is mapped already: with 1000 MB allowed and 700 MB mapped, a need
        // of 400 MB is refused.
        if (mapped >= 0 && (long long)limit.rlim_cur - mapped < needed)
            return false;
    }
    const long long available = procValue("/proc/meminfo", "MemAvailable");
    const long long swap = procValue("/proc/meminfo", "SwapFree");
    // Missing swap reads as -1 and counts as none.
    if (available >= 0 && available + (swap > 0 ? swap : 0) < needed)
        return false;
    return true;
#endif
}
