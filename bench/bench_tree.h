// An in-memory tree shaped like a developer's home folder, shared by the benchmark programs.
#pragma once

#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <string>

namespace bytemere::bench {

inline constexpr const char* treeRoot = "/home/bench";

// About 17,000 folders and 96,000 entries: `projects` projects of source folders, dependency
// folders nested two deep and build outputs, the shape that dominates a developer's home folder.
// Built once per process and never changed.
inline const InMemoryFileSystem& developerTree()
{
    static const InMemoryFileSystem tree = [] {
        constexpr int projects = 40;
        VirtualFSBuilder builder(treeRoot, 1);
        const std::string base = treeRoot;
        for (int p = 0; p < projects; ++p) {
            const std::string project = base + "/projects/p" + std::to_string(p);
            builder.addFile(project + "/package.json", 4096);
            for (int m = 0; m < 6; ++m) {
                for (int f = 0; f < 12; ++f) {
                    builder.addFile(
                        project + "/src/module" + std::to_string(m) + "/file" + std::to_string(f) + ".rs", 4096);
                }
            }
            for (int k = 0; k < 60; ++k) {
                const std::string package = project + "/node_modules/pkg" + std::to_string(k);
                builder.addFile(package + "/package.json", 4096);
                for (int f = 0; f < 16; ++f) {
                    builder.addFile(package + "/lib/m" + std::to_string(f) + ".js", 4096);
                }
                for (int d = 0; d < 2; ++d) {
                    const std::string nested = package + "/node_modules/dep" + std::to_string(d);
                    builder.addFile(nested + "/index.js", 4096);
                    for (int f = 0; f < 6; ++f) {
                        builder.addFile(nested + "/lib/m" + std::to_string(f) + ".js", 4096);
                    }
                }
            }
            for (int f = 0; f < 40; ++f) {
                builder.addFile(project + "/target/debug/deps/lib" + std::to_string(f) + ".rlib", 65536);
            }
            builder.addFile(project + "/build/app.bin", 8 << 20);
        }
        return builder.build();
    }();
    return tree;
}

} // namespace bytemere::bench
