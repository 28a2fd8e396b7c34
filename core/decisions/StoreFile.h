// The file behind one JSON store (reviewed.json, staged.json). Loading never fails: a missing or bad
// file gives nothing. A file that exists but could not be read or decoded is set aside before the next
// save replaces it, so a damaged or newer file is never silently lost. Loading and saving both clear away
// the temporary files of saves that were stopped mid-write.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

class StoreFile {
public:
    explicit StoreFile(std::string path);

    [[nodiscard]] const std::string& path() const noexcept { return path_; }

    // The file decoded as T (through nlohmann's from_json), or nullopt when it is missing, unreadable,
    // not JSON or not a valid T.
    template <typename T>
    [[nodiscard]] std::optional<T> load()
    {
        const std::optional<nlohmann::json> root = loadJson();
        if (!root) {
            return std::nullopt;
        }
        try {
            return root->get<T>();
        } catch (const nlohmann::json::exception&) {
            setAsidePending_ = true;
            return std::nullopt;
        }
    }

    // Whether the last load found a file it could not use (unreadable, not JSON, not a valid T), which
    // the next save sets aside.
    [[nodiscard]] bool setAsidePending() const noexcept { return setAsidePending_; }

    // Sets aside a file that the last load could not use, then writes `text` atomically: a reader sees
    // the old or the new content, never a mix. Creates the missing folders. Throws std::system_error
    // (generic category, the failing call's errno; a platform::FileFailure whose text tells the user
    // what is wrong, where and what to do) and leaves the old file in place on failure; text
    // that load would refuse (larger than platform::stateFileSizeLimit, or past the JSON reader's
    // limits) is not written and fails with file_too_large and a message that says so.
    void save(std::string_view text);

    // Why save would refuse a text of `textBytes` bytes whose values reading counts as `readMemory` bytes
    // (see platform::jsonCost), in the words it fails with; nullopt when it fits both limits. For a
    // writer that works out its text's size without writing it.
    [[nodiscard]] std::optional<std::string> refusal(std::size_t textBytes, std::size_t readMemory) const;

private:
    std::optional<nlohmann::json> loadJson();

    std::string path_;
    bool setAsidePending_ = false;
};

} // namespace bytemere
