// Removes one item from the disk. The one way the program changes the user's files.
#pragma once

#include "core/decisions/RemovalMethod.h"

#include <stop_token>
#include <string>

namespace bytemere {

class FileRemover {
public:
    virtual ~FileRemover() = default;

    // Removes the item at the absolute `path`; returns when it is gone and throws (a std::exception whose
    // what() the user can read) when it is not. Synchronous and may block on the disk: call it off the
    // interface thread. Implementations may be called from several threads at once.
    virtual void remove(const std::string& path, RemovalMethod method) = 0;

    // The same, for a caller that may ask it to stop early: a removal that can take long (deleting a
    // large folder permanently) checks `stop` between the entries it deletes and, once a stop is
    // requested, throws with what is left of the item still in place. By default, the removal above.
    virtual void remove(const std::string& path, RemovalMethod method, std::stop_token stop)
    {
        static_cast<void>(stop);
        remove(path, method);
    }
};

} // namespace bytemere
