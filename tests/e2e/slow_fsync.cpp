// A slow disk for the end-to-end tests: loaded with LD_PRELOAD, it makes every fsync() take
// SLOW_FSYNC_SECONDS longer, as a disk that needs seconds to flush.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

extern "C" int fsync(int fd) {
    static auto realFsync = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
    if (const char* seconds = std::getenv("SLOW_FSYNC_SECONDS")) {
        double delay = std::atof(seconds);
        timespec left{time_t(delay), long((delay - double(time_t(delay))) * 1e9)};
        while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
    }
    return realFsync(fd);
}
