// Why a file Bytemere keeps could not be read or written, in the user's words: what is wrong, where,
// and what to do, instead of the system's bare error text.
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace bytemere::platform {

// The sentences for the errno of a failed call on `place` (already in the form the user reads, "~"
// and all): a file standing where a folder should be, a full disk, no permission, a read-only disk,
// and so on; the system's own words for an errno without words of its own.
[[nodiscard]] std::string fileProblemText(int error, std::string_view place);

// Where the problem of a failed call on `path` lies: for ENOTDIR, the file that stands where a
// folder on the way to `path` should be; for a full, read-only or forbidden disk, the folder that
// holds `path`; otherwise `path` itself. Reads the disk.
[[nodiscard]] std::string fileProblemPlace(const std::string& path, int error);

// The file that stands where a folder on the way to `path` (or `path` itself) should be; empty when
// there is none. Reads the disk.
[[nodiscard]] std::string fileInPlaceOfFolder(const std::string& path);

// A failure to save one of Bytemere's files: carries the errno, and its text is the whole sentence
// for the user, without the system's error text appended.
class FileFailure final : public std::system_error {
public:
    FileFailure(std::error_code code, std::string message)
        : std::system_error(code)
        , message_(std::move(message))
    {
    }
    [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// "Couldn’t save <file name>: " followed by the problem of `error` at its place.
[[nodiscard]] FileFailure saveFailure(const std::string& path, std::error_code error);

} // namespace bytemere::platform
