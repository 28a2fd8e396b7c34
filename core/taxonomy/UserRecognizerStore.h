// Reads and writes recognizers.json, and makes the ids of new user rules.
#pragma once

#include "core/taxonomy/UserRecognizersFile.h"

#include <span>
#include <string>
#include <string_view>

namespace bytemere {

// Holds only the file's location; each load reads the file afresh and each save writes it whole.
// One writer is assumed: the running application.
class UserRecognizerStore {
public:
    // <Application Support>/Bytemere/recognizers.json.
    UserRecognizerStore();
    explicit UserRecognizerStore(std::string fileURL);

    [[nodiscard]] const std::string& fileURL() const noexcept { return fileURL_; }

    // The file's content, or UserRecognizersFile::empty() when it is missing, unreadable or does not
    // decode. Never fails and reports nothing.
    [[nodiscard]] UserRecognizersFile load() const;
    // The same, setting `unusable` when a file is there that does not decode (the next save sets it aside).
    [[nodiscard]] UserRecognizersFile load(bool& unusable) const;

    // Replaces the file atomically, creating its folder first. A file already there that cannot be
    // read or decoded is first renamed to "<file>.unreadable" (or "-2", "-3", ...) so the user's old
    // rules are never silently overwritten. Throws std::system_error when the folder, the set-aside
    // or the write fails (a platform::FileFailure whose text says what is wrong, where and what to do), or (file_too_large, with a message that says so) when load would refuse the
    // file, and nlohmann::json::type_error for text that is not UTF-8; the file on disk is then
    // unchanged. Loading and saving both clear away the temporary files of saves stopped mid-write.
    void save(const UserRecognizersFile& file) const;

    // "user." and a slug of `title` (lower-cased; every character that is not a letter or a number
    // becomes "-", runs of "-" become one, "-" trimmed from both ends; "rule" when nothing is left),
    // followed by "-2", "-3", ... when that id is among `existingIDs`.
    [[nodiscard]] static std::string makeRuleID(std::string_view title, std::span<const std::string> existingIDs);

private:
    std::string fileURL_;
};

} // namespace bytemere
