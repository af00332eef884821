// Stands in for fsync() and fdatasync() in a program under test: they fail with EIO for the files
// whose path ends with $FAIL_SYNC_OF, as on a disk that cannot save them, and work for the rest.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

bool failsFor(int fd)
{
    const char *suffix = std::getenv("FAIL_SYNC_OF");
    if (!suffix || !*suffix) return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length < 0) return false;
    path[length] = 0;
    const size_t wanted = std::strlen(suffix);
    return size_t(length) >= wanted && std::strcmp(path + length - wanted, suffix) == 0;
}

using Sync = int (*)(int);

} // namespace

extern "C" {

int fsync(int fd)
{
    if (failsFor(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

int fdatasync(int fd)
{
    if (failsFor(fd)) {
        errno = EIO;
        return -1;
    }
    const auto real = reinterpret_cast<Sync>(dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}
}
