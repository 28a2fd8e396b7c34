// staged.json on disk: loads the staging list and saves it after every change.
#pragma once

#include "core/decisions/StagingFile.h"
#include "core/decisions/StoreFile.h"

#include <optional>
#include <string>

namespace bytemere {

class StagingStore {
public:
    // staged.json in the application's folder under the user's data folder.
    StagingStore();
    // Any file location; demonstrations keep theirs in a temporary folder.
    explicit StagingStore(std::string fileURL);

    // The file's path.
    [[nodiscard]] const std::string& fileURL() const noexcept { return file_.path(); }

    // The list in the file; StagingFile::empty() when it is missing, unreadable, not JSON, or any one item
    // is malformed. Never fails.
    [[nodiscard]] StagingFile load();
    // Whether the last load found a file there that it could not use; the next save sets it aside.
    [[nodiscard]] bool foundUnusableFile() const noexcept { return file_.setAsidePending(); }

    // Replaces the file atomically (pretty-printed, keys sorted), creating the missing folders. Throws
    // std::system_error; the previous file stays intact on failure.
    void save(const StagingFile& file);

    // Why save would refuse `file` (the text would pass what the next start reads back), in the words it
    // fails with; nullopt when it would write it. Works it out from the items without writing the text,
    // and reads nothing of the store but its location, so it may be asked on any thread.
    [[nodiscard]] std::optional<std::string> refusal(const StagingFile& file) const;

private:
    StoreFile file_;
};

} // namespace bytemere
