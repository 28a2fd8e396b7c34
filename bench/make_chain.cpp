// Writes a chain of nested folders, each holding one small file and the next folder: a tree whose
// cost lies in its depth, not its entries. The deepest paths are far longer than PATH_MAX, so every
// folder is made relative to its parent's open descriptor.
//
//   bytemere-makechain <folder> <levels> [name bytes]
//
// The folder must not exist. Names are `name bytes` long (105 by default). Prints the number of
// entries written below the folder.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char* what, int level)
{
    std::fprintf(stderr, "bytemere-makechain: %s at level %d: %s\n", what, level, std::strerror(errno));
    std::exit(1);
}

std::string nameOf(char first, int level, std::size_t bytes)
{
    std::string name = std::string(1, first) + std::to_string(level) + "-";
    name.resize(bytes, 'n');
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bytemere-makechain <folder> <levels> [name bytes]\n");
        return 2;
    }
    const int levels = std::atoi(argv[2]);
    const std::size_t nameBytes = argc == 4 ? static_cast<std::size_t>(std::atoi(argv[3])) : 105;
    if (levels < 1 || nameBytes < 8 || nameBytes > 255) {
        std::fprintf(stderr, "bytemere-makechain: levels must be at least 1, name bytes 8 to 255\n");
        return 2;
    }
    if (mkdir(argv[1], 0755) != 0) {
        fail("mkdir of the root", 0);
    }
    int fd = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fail("open of the root", 0);
    }
    long written = 0;
    for (int level = 0; level < levels; ++level) {
        const std::string file = nameOf('f', level, nameBytes);
        const int fileFd = openat(fd, file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fileFd < 0 || write(fileFd, "chain\n", 6) != 6 || close(fileFd) != 0) {
            fail("file", level);
        }
        const std::string folder = nameOf('d', level, nameBytes);
        if (mkdirat(fd, folder.c_str(), 0755) != 0) {
            fail("mkdir", level);
        }
        const int next = openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            fail("open", level);
        }
        close(fd);
        fd = next;
        written += 2;
    }
    close(fd);
    std::printf("%ld\n", written);
    return 0;
}
