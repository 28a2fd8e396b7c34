// Removal on the real disk, in the system's temporary folder; every tree is made afresh for each
// iteration, outside the timing. The processor time (the CPU column) is the removal's own.
// - BM_DeleteDeepChain: permanent deletion of a chain of nested folders, each holding one small file and
//   the next folder, with 100-byte names: the deepest paths are about a megabyte long. 20,000 levels
//   should cost twice what 10,000 do.
// - BM_MoveLargeFolderToTrash: moving a folder of 1,000 folders of 100 files each to the Trash, which
//   first looks through all of it for mounts and protected folders.
#include "core/platform/RemoveTree.h"
#include "core/platform/Trash.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t nameBytes = 100;

std::string nameOf(char first, long level)
{
    std::string name = std::string(1, first) + std::to_string(level) + "-";
    name.resize(nameBytes, 'n');
    return name;
}

// Makes `levels` nested folders in the new folder `root`, each made relative to its parent's descriptor.
// Answers the errno of the call that failed, or 0.
int makeChain(const std::string& root, long levels)
{
    if (::mkdir(root.c_str(), 0755) != 0) {
        return errno;
    }
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long level = 0; fd >= 0 && level < levels; ++level) {
        const int file = ::openat(fd, nameOf('f', level).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written = file >= 0 && ::write(file, "chain\n", 6) == 6;
        if (file >= 0) {
            ::close(file);
        }
        const std::string folder = nameOf('d', level);
        const int next = written && ::mkdirat(fd, folder.c_str(), 0755) == 0
            ? ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
            : -1;
        const int code = errno;
        ::close(fd);
        fd = next;
        errno = code;
    }
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

// A fresh temporary folder for one benchmark, removed with what is left in it.
class Scratch {
public:
    Scratch()
        : path_((std::filesystem::temp_directory_path() / "bytemere-removal-XXXXXX").string())
    {
        made_ = ::mkdtemp(path_.data()) != nullptr;
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        if (made_) {
            static_cast<void>(bytemere::platform::removeTree(path_));
        }
    }
    [[nodiscard]] bool made() const { return made_; }
    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
    bool made_ = false;
};

void BM_DeleteDeepChain(benchmark::State& state)
{
    const Scratch scratch;
    if (!scratch.made()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string chain = scratch.path() + "/chain";
    for (auto _ : state) {
        state.PauseTiming();
        const int made = makeChain(chain, state.range(0));
        state.ResumeTiming();
        if (made != 0) {
            state.SkipWithError(("making the chain failed: " + std::string(std::strerror(made))).c_str());
            break;
        }
        if (const auto failure = bytemere::platform::removeTree(chain)) {
            state.SkipWithError(failure->message.c_str());
            break;
        }
    }
    state.counters["levels"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DeleteDeepChain)->Arg(10000)->Arg(20000)->Iterations(3)->Unit(benchmark::kMillisecond);

// `folders` folders of `files` empty files each in the new folder `root`. Answers the errno of the call
// that failed, or 0.
int makeWideTree(const std::string& root, int folders, int files)
{
    if (::mkdir(root.c_str(), 0755) != 0) {
        return errno;
    }
    for (int folder = 0; folder < folders; ++folder) {
        const std::string path = root + "/folder-" + std::to_string(folder);
        if (::mkdir(path.c_str(), 0755) != 0) {
            return errno;
        }
        for (int file = 0; file < files; ++file) {
            const int fd = ::open(
                (path + "/file-" + std::to_string(file)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) {
                return errno;
            }
            ::close(fd);
        }
    }
    return 0;
}

void BM_MoveLargeFolderToTrash(benchmark::State& state)
{
    const Scratch scratch;
    if (!scratch.made()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string tree = scratch.path() + "/tree";
    const bytemere::platform::Trash trash(scratch.path() + "/Trash", static_cast<std::uint32_t>(::getuid()));
    constexpr int folders = 1000;
    constexpr int files = 100;
    for (auto _ : state) {
        state.PauseTiming();
        const int made = makeWideTree(tree, folders, files);
        state.ResumeTiming();
        if (made != 0) {
            state.SkipWithError(("making the folder failed: " + std::string(std::strerror(made))).c_str());
            break;
        }
        if (const auto failure = trash.moveToTrash(tree)) {
            state.SkipWithError(failure->message.c_str());
            break;
        }
        state.PauseTiming();
        const auto emptied = bytemere::platform::removeTree(scratch.path() + "/Trash");
        state.ResumeTiming();
        if (emptied) {
            state.SkipWithError(emptied->message.c_str());
            break;
        }
    }
    state.counters["entries"] = folders * (files + 1);
}
BENCHMARK(BM_MoveLargeFolderToTrash)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
