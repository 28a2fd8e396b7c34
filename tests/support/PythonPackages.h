// A home of Python packages in memory, each a module and its __pycache__ with the compiled module, a
// hundred packages to a project: one recommendation ("Python caches") with an instance a package.
#pragma once

#include "core/scan/VirtualFSBuilder.h"

#include <string>

namespace bytemere::testing {

// Adds `packages` packages under `root`; the compiled modules' sizes run over `sizes` multiples of 4 KB.
inline void addPythonPackages(VirtualFSBuilder& builder, const std::string& root, int packages, int sizes)
{
    for (int index = 0; index < packages; ++index) {
        const std::string package
            = root + "/projects/p" + std::to_string(index / 100) + "/pkg" + std::to_string(index % 100);
        builder.addFile(package + "/module.py", 4096);
        builder.addFile(package + "/__pycache__/module.cpython-311.pyc", 4096 * (1 + index % sizes));
    }
}

} // namespace bytemere::testing
