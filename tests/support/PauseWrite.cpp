// Preloaded into the real program by the tests of a write cut off part-way
// (LD_PRELOAD): once TULIVO_TEST_PAUSE_WRITE_AFTER_BYTES bytes have been
// written to the file TULIVO_TEST_PAUSE_WRITE_PATH, the writing thread stops
// for a minute, so that the test can kill the program there. The program
// itself has no such pause.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

using WriteFunction = ssize_t (*)(int, const void *, size_t);

std::atomic<long long> written{0};

// Whether `fd` is the file the test named; the file keeps its inode while it
// is written over in place.
bool isWatchedFile(int fd)
{
    const char *path = std::getenv("TULIVO_TEST_PAUSE_WRITE_PATH");
    if (!path)
        return false;
    struct stat named {}, open {};
    return stat(path, &named) == 0 && fstat(fd, &open) == 0 && named.st_dev == open.st_dev
        && named.st_ino == open.st_ino;
}

long long pauseAfter()
{
    const char *value = std::getenv("TULIVO_TEST_PAUSE_WRITE_AFTER_BYTES");
    return value ? std::atoll(value) : 0;
}

} // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    static const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    const ssize_t done = next(fd, data, size);
    const long long after = pauseAfter();
    if (done > 0 && after > 0 && isWatchedFile(fd)) {
        const long long before = written.fetch_add(done);
        if (before < after && before + done >= after)
            sleep(60);
    }
    return done;
}
