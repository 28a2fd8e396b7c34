// Loaded into the programs a test runs (LD_PRELOAD): when a program has listed the folder
// BYTEMERE_VANISH_LISTED to its end, the empty folder BYTEMERE_VANISH is removed, once, before the
// program goes on. So a folder vanishes at a known moment of a search, between the listing of the folder
// above it and the look at it, as a build or a cache at work removes one.
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ReadDirectory = dirent* (*)(DIR*);

void vanishAfter(DIR* folder)
{
    const char* listed = std::getenv("BYTEMERE_VANISH_LISTED");
    const char* vanishing = std::getenv("BYTEMERE_VANISH");
    struct stat expected { };
    struct stat listedNow { };
    if (listed != nullptr && vanishing != nullptr && ::stat(listed, &expected) == 0
        && ::fstat(::dirfd(folder), &listedNow) == 0 && listedNow.st_dev == expected.st_dev
        && listedNow.st_ino == expected.st_ino) {
        ::rmdir(vanishing);
    }
}

} // namespace

extern "C" dirent* readdir(DIR* folder)
{
    static const auto next = reinterpret_cast<ReadDirectory>(::dlsym(RTLD_NEXT, "readdir"));
    dirent* entry = next(folder);
    if (entry == nullptr) {
        // The caller tells the end of the listing from a failure by errno, which must stay as it was.
        const int code = errno;
        vanishAfter(folder);
        errno = code;
    }
    return entry;
}
