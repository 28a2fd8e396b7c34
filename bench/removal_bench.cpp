// Removal on the real disk, in the system's temporary folder; every tree is made afresh for each
// iteration, outside the timing. The processor time (the CPU column) is the removal's own.
// - BM_DeleteDeepChain: permanent deletion of a chain of nested folders, each holding one small file and
//   the next folder, with 100-byte names: the deepest paths are about a megabyte long. 20,000 levels
//   should cost twice what 10,000 do.
// - BM_MoveLargeFolderToTrash: moving a folder of 1,000 folders of 100 files each to the Trash, which
//   first looks through all of it for mounts and protected folders.
// - BM_MoveLockedFoldersToTrash: moving to the Trash a folder holding folders its user cannot open
//   (mode 000), one to each of `levels` nested folders, or all `levels` side by side in the item, all with
//   100-byte names. The mount table is read once for them all; 10,000 nested levels should cost about five
//   times what 2,000 do, and what as many side by side do. Permission
//   bits stop nothing for root, so each iteration runs in a child that has dropped to "nobody" when run
//   as root; the time is the move's own, as the child measured it.
#include "core/platform/RemoveTree.h"
#include "core/platform/Trash.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Steps from the folder `fd` down into its folder of the chain's `level`, making it first when `make`:
// closes `fd` and answers the folder below, or -1 with the failure's errno.
int stepDown(int fd, long level, bool make)
{
    const std::string folder = nameOf('d', level);
    const int next = !make || ::mkdirat(fd, folder.c_str(), 0755) == 0
        ? ::openat(fd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
        : -1;
    const int code = errno;
    ::close(fd);
    errno = code;
    return next;
}

// The answer of a walk down that ended at `fd`: the errno of the call that failed, or 0.
int walkEnded(int fd)
{
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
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
        if (!written) {
            const int code = errno;
            ::close(fd);
            return code;
        }
        fd = stepDown(fd, level, true);
    }
    return walkEnded(fd);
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

// In the new folder `root`: `count` folders of mode `mode`, one in each of `count` nested folders when
// `nested`, otherwise side by side in `root`; every name is 100 bytes long, so a path made per folder shows
// in the time. With `made`, they are there already and only take `mode`. Answers the errno of the call that
// failed, or 0.
int makeLockedFolders(const std::string& root, long count, bool nested, mode_t mode, bool made)
{
    if (!made && ::mkdir(root.c_str(), 0755) != 0) {
        return errno;
    }
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long level = 0; fd >= 0 && level < count; ++level) {
        const std::string locked = nameOf('l', level);
        const int result = made ? ::fchmodat(fd, locked.c_str(), mode, 0) : ::mkdirat(fd, locked.c_str(), mode);
        if (result != 0) {
            const int code = errno;
            ::close(fd);
            return code;
        }
        if (!nested) {
            continue;
        }
        fd = stepDown(fd, level, !made);
    }
    return walkEnded(fd);
}

// One iteration, run in a child as an unprivileged user: makes the folder, moves it to the Trash and
// removes what it made. The seconds the move took, or why it failed.
struct LockedRun {
    double seconds = 0;
    std::string failure;
};

LockedRun moveLockedFolders(long count, bool nested)
{
    if (::geteuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
            || ::setresuid(65534, 65534, 65534) != 0)) {
        return {0, "could not drop root"};
    }
    const Scratch scratch;
    if (!scratch.made()) {
        return {0, "no temporary folder"};
    }
    const std::string tree = scratch.path() + "/tree";
    if (const int made = makeLockedFolders(tree, count, nested, 0, false); made != 0) {
        return {0, "making the folder failed: " + std::string(std::strerror(made))};
    }
    const bytemere::platform::Trash trash(scratch.path() + "/Trash", static_cast<std::uint32_t>(::getuid()));
    const auto start = std::chrono::steady_clock::now();
    const auto failure = trash.moveToTrash(tree);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const std::string where = failure ? tree : scratch.path() + "/Trash/files/tree";
    if (const int opened = makeLockedFolders(where, count, nested, 0700, true); opened != 0 && !failure) {
        return {0, "opening the folders again failed: " + std::string(std::strerror(opened))};
    }
    return {took.count(), failure ? failure->message : std::string()};
}

void BM_MoveLockedFoldersToTrash(benchmark::State& state)
{
    const long count = state.range(0);
    const bool nested = state.range(1) != 0;
    for (auto _ : state) {
        std::array<int, 2> pipe {};
        if (::pipe2(pipe.data(), O_CLOEXEC) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            const LockedRun run = moveLockedFolders(count, nested);
            const std::string answer = std::to_string(run.seconds) + "\n" + run.failure;
            const bool written = ::write(pipe[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
            ::_exit(written ? 0 : 1);
        }
        ::close(pipe[1]);
        std::string answer;
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(pipe[0], buffer, sizeof buffer)) > 0) {
            answer.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(pipe[0]);
        int status = 0;
        const bool exited
            = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        const auto newline = answer.find('\n');
        if (!exited || newline == std::string::npos) {
            state.SkipWithError("the child did not answer");
            break;
        }
        if (newline + 1 < answer.size()) {
            state.SkipWithError(answer.substr(newline + 1).c_str());
            break;
        }
        state.SetIterationTime(std::stod(answer.substr(0, newline)));
    }
    state.counters["locked"] = static_cast<double>(count);
    state.counters["nested"] = nested ? 1 : 0;
}
BENCHMARK(BM_MoveLockedFoldersToTrash)
    ->Args({2000, 1})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
