// The version of an application as its AppStream metadata (<id>.metainfo.xml) states it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere::appstream {

// Larger metadata files are refused unread.
inline constexpr std::size_t sizeLimit = 1024 * 1024;

// The version of the first <release> under the root <component>'s <releases> that is not a
// development release (AppStream lists the newest first); nullopt when there is none, the text is
// over the size limit or it is not well-formed XML. External entities are never fetched.
[[nodiscard]] std::optional<std::string> releaseVersion(std::string_view xml);

} // namespace bytemere::appstream
