// Component patterns over "/"-separated paths, and joining a folder with a relative path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::PathPattern {

// One component of a compiled pattern: a literal name, or the wildcard (nullopt) that
// stands for any one non-empty component. "*.app", "a*" and "**" are literals.
using Component = std::optional<std::string>;
using Components = std::vector<Component>;

// Splits at every "/" and drops empty pieces; a piece that is exactly "*" is the wildcard.
[[nodiscard]] Components compile(std::string_view pattern);

// Whether the absolute `path` is exactly the location `components` names or, with
// `allowDeeper`, lies below it. Works on the text in place: no allocation, stops at the
// first mismatch. An empty pattern, a relative path, an empty component ("//") and a
// trailing "/" never match.
[[nodiscard]] bool matches(std::string_view path, const Components& components, bool allowDeeper);

// `relative` taken inside `directory`. When `relative` holds ".." anywhere or begins with
// "./", the result is normalised (absolute, no empty, "." or ".." pieces, never above "/");
// otherwise it is the plain concatenation with one "/" between.
[[nodiscard]] std::string join(std::string_view directory, std::string_view relative);

} // namespace bytemere::PathPattern
