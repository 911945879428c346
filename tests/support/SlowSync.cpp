// Preloaded into a program (LD_PRELOAD) to stand in for a slow disk: every fdatasync and fsync
// takes ZARMOT_TEST_SYNC_DELAY_MS milliseconds longer, as on a disk whose syncs take that long.

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {
void waitAsSlowDisk()
{
    static const long delayMs = [] {
        const char* text = std::getenv("ZARMOT_TEST_SYNC_DELAY_MS");
        return text ? std::atol(text) : 0L;
    }();
    timespec pause { delayMs / 1000, (delayMs % 1000) * 1000000L };
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
}

using Sync = int (*)(int);

Sync next(const char* name)
{
    return reinterpret_cast<Sync>(dlsym(RTLD_NEXT, name));
}
} // namespace

extern "C" int fdatasync(int fd)
{
    static const Sync sync = next("fdatasync");
    waitAsSlowDisk();
    return sync(fd);
}

extern "C" int fsync(int fd)
{
    static const Sync sync = next("fsync");
    waitAsSlowDisk();
    return sync(fd);
}
