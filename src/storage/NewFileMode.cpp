#include "NewFileMode.h"

#include <QFile>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <cstring>
#endif

namespace {

#ifndef _WIN32
// The process's umask. /proc tells it without changing it (umask() can
// only be read by setting it, which another thread could see for a moment).
mode_t currentUmask()
{
    if (FILE *status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return mode_t(mask);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}
#endif

} // namespace

bool giveNewFileMode(const QString &path)
{
#ifndef _WIN32
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~currentUmask()) == 0;
#else
    Q_UNUSED(path);
    return true;
#endif
}
