#include "core/decisions/RecordingFileRemover.h"

namespace bytemere {

const char* RecordingFileRemover::Failure::what() const noexcept
{
    return "Couldn’t remove this item (simulated).";
}

RecordingFileRemover::RecordingFileRemover(std::set<std::string> failing)
    : failing_(std::move(failing))
{
}

void RecordingFileRemover::remove(const std::string& path, RemovalMethod method)
{
    if (failing_.contains(path)) {
        throw Failure();
    }
    const std::lock_guard lock(mutex_);
    log_.push_back(Removal {path, method});
}

std::vector<RecordingFileRemover::Removal> RecordingFileRemover::removals() const
{
    const std::lock_guard lock(mutex_);
    return log_;
}

} // namespace bytemere
