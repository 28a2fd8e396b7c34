// The two forms of a path: absolute in memory, and stored with "~" for the home folder in
// reviewed.json, staged.json and the user's rules.
#pragma once

#include <string>
#include <string_view>

namespace bytemere {

// "~" for the home folder itself, "~/rest" for a path inside it, any other path unchanged.
[[nodiscard]] std::string abbreviateHome(std::string_view path, std::string_view home);

// The home folder for "~", the home folder followed by the rest for "~/rest", any other path unchanged
// ("~x" and "~other/x" too). expandHome(abbreviateHome(p, home), home) == p for every absolute p.
[[nodiscard]] std::string expandHome(std::string_view path, std::string_view home);

// Whether `path` equals `folder` or lies inside it ("/a/b" inside "/a", "/ab" not). The folder "/" holds
// every absolute path.
[[nodiscard]] bool isAtOrInside(std::string_view path, std::string_view folder) noexcept;

// Whether `path` starts at "/" and names each folder once: no empty, "." or ".." component, no "/" at the
// end (except "/" itself) and no NUL byte. Only such paths are removed or written into a script, so a
// path read from a store can never reach further than the item it names.
[[nodiscard]] bool isNormalAbsolutePath(std::string_view path) noexcept;

} // namespace bytemere
