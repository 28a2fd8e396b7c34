// Writes a repeatable tree shaped like a developer's home folder, for scan benchmarks:
// projects with deep dependency folders of many small files, build outputs and git objects,
// package-manager caches, a few large sparse files, about 1% hard links and some symbolic links.
//
//   bytemere-maketree <folder> <entries> [seed]
//   bytemere-maketree --pycache <folder> <count>
//
// The second form writes a home of <count> Python packages, each with a __pycache__ folder holding one
// compiled module, a hundred packages to a project: one recommendation with that many instances.
// The folder must not exist. Prints the number of entries written.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Deterministic generator: each call advances `state` by a fixed step and mixes the result, so one
// seed always yields the same sequence and the same tree.
struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Callers pass `n` of at least 1; `file` checks that `files` is non-empty before drawing an
    // index from it.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

[[noreturn]] void fail(const std::string& what, const std::string& path)
{
    std::fprintf(stderr, "bytemere-maketree: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
    std::exit(1);
}

// Writes entries and counts every one it makes (folders, files, hard links, symbolic links)
// against `target`; the builders check `full()` only between items, so the final count can go
// somewhat past the target.
class TreeWriter {
public:
    TreeWriter(std::uint64_t seed, long target)
        : random {seed}
        , target(target)
        , block(65536, 'x')
    {
    }

    bool full() const { return written >= target; }
    long count() const { return written; }

    void folder(const std::string& path)
    {
        // An existing folder is accepted and still counted.
        if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            fail("mkdir", path);
        }
        ++written;
    }

    void file(const std::string& path, std::size_t bytes)
    {
        // About one file in a hundred is a hard link to a file written earlier, in another folder.
        if (!files.empty() && random.below(100) == 0) {
            if (link(
                    files[static_cast<std::size_t>(random.below(static_cast<int>(files.size())))].c_str(), path.c_str())
                != 0) {
                fail("link", path);
            }
            ++written;
            return;
        }
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            fail("create", path);
        }
        // Data is copied from `block` in chunks of at most 64 KiB; a size of 0 leaves an empty
        // file.
        while (bytes > 0) {
            std::size_t chunk = bytes < block.size() ? bytes : block.size();
            if (write(fd, block.data(), chunk) != static_cast<ssize_t>(chunk)) {
                fail("write", path);
            }
            bytes -= chunk;
        }
        close(fd);
        // At most 4096 paths are kept; after that a random slot is replaced, so later links can
        // still point anywhere in the tree while memory stays bounded.
        if (files.size() < 4096) {
            files.push_back(path);
        } else {
            files[static_cast<std::size_t>(random.below(4096))] = path;
        }
        ++written;
    }

    // Writes `written_bytes` of data, then extends the file to `logical` bytes, so the apparent
    // size far exceeds the blocks it uses; for example, 1 MiB written and 1 GiB logical.
    void sparse(const std::string& path, off_t logical, std::size_t written_bytes)
    {
        file(path, written_bytes);
        if (truncate(path.c_str(), logical) != 0) {
            fail("truncate", path);
        }
    }

    void symlinkTo(const std::string& target, const std::string& path)
    {
        if (symlink(target.c_str(), path.c_str()) != 0) {
            fail("symlink", path);
        }
        ++written;
    }

    // Small source-like files: most under a page, a few tens of kilobytes.
    std::size_t smallSize() { return random.below(10) == 0 ? 4096 + random.below(60000) : 1 + random.below(3000); }

    // Public so that the builder functions draw from the same stream; the order of all draws
    // shapes the tree, so reordering calls changes what a given seed produces.
    Random random;

private:
    long target;
    long written = 0;
    std::string block;
    std::vector<std::string> files;
};

void package(TreeWriter& w, const std::string& dir, int depth)
{
    w.folder(dir);
    w.file(dir + "/package.json", 200 + w.random.below(2000));
    w.file(dir + "/index.js", w.smallSize());
    w.folder(dir + "/lib");
    int sources = 3 + w.random.below(25);
    for (int i = 0; i < sources && !w.full(); ++i) {
        w.file(dir + "/lib/m" + std::to_string(i) + ".js", w.smallSize());
    }
    // Only packages at depths 0 to 2 nest, each with a one-in-four chance and 1 to 4 dependencies,
    // so nesting stops at depth 3.
    if (depth < 3 && w.random.below(4) == 0) {
        w.folder(dir + "/node_modules");
        int nested = 1 + w.random.below(4);
        for (int i = 0; i < nested && !w.full(); ++i) {
            package(w, dir + "/node_modules/dep" + std::to_string(i), depth + 1);
        }
    }
}

void project(TreeWriter& w, const std::string& dir)
{
    w.folder(dir);
    w.file(dir + "/package.json", 900);
    w.file(dir + "/Cargo.toml", 400);
    w.folder(dir + "/src");
    for (int d = 0; d < 6 && !w.full(); ++d) {
        std::string sub = dir + "/src/module" + std::to_string(d);
        w.folder(sub);
        for (int i = 0; i < 12 && !w.full(); ++i) {
            w.file(sub + "/file" + std::to_string(i) + ".rs", w.smallSize());
        }
    }
    w.folder(dir + "/node_modules");
    w.folder(dir + "/node_modules/.bin");
    // Between 40 and 159 packages per project.
    int packages = 40 + w.random.below(120);
    for (int p = 0; p < packages && !w.full(); ++p) {
        std::string name = "pkg" + std::to_string(p);
        package(w, dir + "/node_modules/" + name, 0);
        if (p % 8 == 0) {
            // Every eighth package gets a relative link in `.bin`, which resolves to
            // `node_modules/<name>/index.js`.
            w.symlinkTo("../" + name + "/index.js", dir + "/node_modules/.bin/" + name);
        }
    }
    w.folder(dir + "/target");
    w.folder(dir + "/target/debug");
    w.folder(dir + "/target/debug/deps");
    for (int i = 0; i < 80 && !w.full(); ++i) {
        w.file(dir + "/target/debug/deps/lib" + std::to_string(i) + ".rlib", 8000 + w.random.below(120000));
    }
    w.folder(dir + "/.git");
    w.folder(dir + "/.git/objects");
    for (int b = 0; b < 16 && !w.full(); ++b) {
        char bucket[8];
        // Bucket `b` takes a value from b*16 to b*16+15, so the sixteen bucket names are distinct
        // two-digit hex values.
        std::snprintf(bucket, sizeof bucket, "%02x", b * 16 + w.random.below(16));
        std::string sub = dir + "/.git/objects/" + bucket;
        w.folder(sub);
        for (int i = 0; i < 10 && !w.full(); ++i) {
            w.file(sub + "/" + std::to_string(w.random.next()), w.smallSize());
        }
    }
}

// Makes 16 by 8 = 128 leaf folders with entries/128 files each (integer division); 2000 gives 15
// files per leaf.
void cache(TreeWriter& w, const std::string& dir, int entries)
{
    w.folder(dir);
    for (int a = 0; a < 16 && !w.full(); ++a) {
        std::string first = dir + "/" + std::to_string(a);
        w.folder(first);
        for (int b = 0; b < 8 && !w.full(); ++b) {
            std::string second = first + "/" + std::to_string(b);
            w.folder(second);
            for (int i = 0; i < entries / 128 && !w.full(); ++i) {
                w.file(second + "/" + std::to_string(w.random.next()), w.smallSize());
            }
        }
    }
}

} // namespace

// A hundred packages to a project, each a module and its __pycache__ with the compiled module.
void pycacheHome(TreeWriter& w, const std::string& root, long count)
{
    // Each package adds four entries (its folder, the module, `__pycache__` and the compiled
    // file), plus one project folder for every hundred packages.
    w.folder(root + "/projects");
    for (long made = 0; made < count; ++made) {
        const std::string project = root + "/projects/p" + std::to_string(made / 100);
        if (made % 100 == 0) {
            w.folder(project);
        }
        const std::string package = project + "/pkg" + std::to_string(made % 100);
        w.folder(package);
        w.file(package + "/module.py", w.smallSize());
        w.folder(package + "/__pycache__");
        w.file(package + "/__pycache__/module.cpython-311.pyc", w.smallSize());
    }
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--pycache") == 0) {
        const std::string root = argv[2];
        if (mkdir(root.c_str(), 0755) != 0) {
            fail("mkdir", root);
        }
        // With a target of 0, `full()` is true from the start, but `pycacheHome` never consults
        // it, so only `count` decides how much is written.
        TreeWriter w(1, 0);
        pycacheHome(w, root, std::atol(argv[3]));
        std::printf("%ld\n", w.count());
        return 0;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: bytemere-maketree <folder> <entries> [seed] | --pycache <folder> <count>\n");
        return 2;
    }
    std::string root = argv[1];
    long target = std::atol(argv[2]);
    // The seed defaults to 1; the same seed and entry count always produce the same tree.
    std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    if (mkdir(root.c_str(), 0755) != 0) {
        fail("mkdir", root);
    }
    TreeWriter w(seed, target);
    w.folder(root + "/Videos");
    for (int i = 0; i < 4; ++i) {
        // Clips alternate between 1 GiB (i even) and 2 GiB (i odd) of logical size, each with 1
        // MiB of data.
        w.sparse(root + "/Videos/clip" + std::to_string(i) + ".mov", off_t {1} << (30 + i % 2), 1 << 20);
    }
    w.folder(root + "/.cache");
    w.folder(root + "/projects");
    // Whole projects are added until the target is reached; rounds 3, 7, 11 and so on each also
    // add a cache.
    for (int round = 0; !w.full(); ++round) {
        project(w, root + "/projects/p" + std::to_string(round));
        if (round % 4 == 3) {
            cache(w, root + "/.cache/c" + std::to_string(round), 2000);
        }
    }
    std::printf("%ld\n", w.count());
    return 0;
}
