// Content types of files from the desktop's shared MIME database: by file name, or by content.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bytemere::platform {

struct ContentType {
    std::string identifier; // the MIME type name, "application/zip"
    std::string description; // in the user's language, "Zip archive"

    bool operator==(const ContentType&) const = default;
};

// The type whose file-name patterns match `name` (an extension such as "*.tar.gz", or a whole name such
// as "Makefile"); nullopt when none matches or the type has no description. Reads nothing from disk.
[[nodiscard]] std::optional<ContentType> contentTypeForName(const std::string& name);

// The type that the first bytes of a file reveal; nullopt when they reveal nothing beyond "some data"
// or the type has no description. Empty content is a type of its own.
[[nodiscard]] std::optional<ContentType> contentTypeForContent(std::string_view firstBytes);

// The type of every folder ("inode/directory"); nullopt when the database does not describe it.
[[nodiscard]] std::optional<ContentType> contentTypeForFolder();

// How many leading bytes of a file contentTypeForContent needs to see.
inline constexpr std::size_t contentSniffLength = 16 * 1024;

} // namespace bytemere::platform
