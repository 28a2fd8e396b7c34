// Removes one item from the disk. The one way the program changes the user's files.
#pragma once

#include "core/decisions/RemovalMethod.h"

#include <string>

namespace bytemere {

class FileRemover {
public:
    virtual ~FileRemover() = default;

    // Removes the item at the absolute `path`; returns when it is gone and throws (a std::exception whose
    // what() the user can read) when it is not. Synchronous and may block on the disk: call it off the
    // interface thread. Implementations may be called from several threads at once.
    virtual void remove(const std::string& path, RemovalMethod method) = 0;
};

} // namespace bytemere
