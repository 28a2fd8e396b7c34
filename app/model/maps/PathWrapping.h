// A long path broken into a few short display lines at folder boundaries, for narrow cards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// The path with `home` written as "~", split after each "/", pieces longer than `maxLength` characters
// shortened with "…" in their middle, then packed greedily into lines of at most `maxLength`
// characters (a longer piece stands alone). More than `maxLines` lines become the first line, a line
// "…" and the last `maxLines` - 2 lines. Lengths count user-perceived characters, not bytes.
// A `maxLines` below 2 counts as 2, so the first line and the "…" always fit. An empty path gives
// no lines.
[[nodiscard]] std::vector<std::string> wrapPath(
    std::string_view path, int maxLength, int maxLines, std::string_view home);

} // namespace bytemere
