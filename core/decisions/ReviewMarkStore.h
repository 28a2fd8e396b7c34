// reviewed.json on disk: loads the review marks and saves them after every change.
#pragma once

#include "core/decisions/ReviewMarksFile.h"
#include "core/decisions/StoreFile.h"

#include <string>

namespace bytemere {

class ReviewMarkStore {
public:
    // reviewed.json in the application's folder under the user's data folder.
    ReviewMarkStore();
    // Any file location; demonstrations keep theirs in a temporary folder.
    explicit ReviewMarkStore(std::string fileURL);

    // The file's path.
    [[nodiscard]] const std::string& fileURL() const noexcept { return file_.path(); }

    // The marks in the file; ReviewMarksFile::empty() when it is missing, unreadable, not JSON, or any one
    // mark is malformed. Never fails.
    [[nodiscard]] ReviewMarksFile load();
    // Whether the last load found a file there that it could not use; the next save sets it aside.
    [[nodiscard]] bool foundUnusableFile() const noexcept { return file_.setAsidePending(); }

    // Replaces the file atomically (pretty-printed, keys sorted), creating the missing folders. Throws
    // std::system_error; the previous file stays intact on failure.
    void save(const ReviewMarksFile& file);

private:
    StoreFile file_;
};

} // namespace bytemere
