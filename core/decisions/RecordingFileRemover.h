// A remover that changes nothing on disk: it records what it was asked to remove, and fails for the
// paths it was told to. Demonstrations use it, and so do tests of whatever removes items.
#pragma once

#include "core/decisions/FileRemover.h"

#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

// Shared (std::shared_ptr) by every task that removes items.
class RecordingFileRemover final : public FileRemover {
public:
    struct Removal {
        std::string path;
        RemovalMethod method = RemovalMethod::moveToTrash;

        bool operator==(const Removal&) const = default;
    };

    // What a failing path throws: "Couldn’t remove this item (simulated)."
    class Failure : public std::exception {
    public:
        [[nodiscard]] const char* what() const noexcept override;
    };

    explicit RecordingFileRemover(std::set<std::string> failing = {});

    using FileRemover::remove;

    // Throws Failure, recording nothing, for a path in `failing` (exact text); otherwise records the call.
    void remove(const std::string& path, RemovalMethod method) override;

    // A copy of the calls recorded so far, in order.
    [[nodiscard]] std::vector<Removal> removals() const;

private:
    const std::set<std::string> failing_; // read without the lock: it never changes
    mutable std::mutex mutex_;
    std::vector<Removal> log_;
};

} // namespace bytemere
