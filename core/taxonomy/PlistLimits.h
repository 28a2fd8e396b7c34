// Whether a binary property list is safe to hand to the property-list reader, found without
// recursion. The reader recurses once per level of nesting (a list of one-element arrays nested
// 90,000 deep overflows the stack, and it slows down with the square of the depth) and copies an
// object once for every reference to it (a few dozen levels of arrays that each refer twice to the
// next make billions of nodes); such descriptors are turned away before it sees them.
#pragma once

#include <cstddef>
#include <string_view>

namespace bytemere {

// Far deeper than any descriptor an application writes.
inline constexpr std::size_t plistNestingLimit = 256;

// As many objects as the largest descriptor read (1 MiB) could hold without sharing any.
inline constexpr std::size_t plistExpandedObjectLimit = std::size_t {1} << 20;

// True for anything that is not a binary list ("bplist00"); for a binary list, true when its object
// references, followed from the top object, stay inside the data, form no cycle, nest arrays, sets and
// dictionaries at most plistNestingLimit deep and reach at most plistExpandedObjectLimit objects when
// every reference counts as a copy.
[[nodiscard]] bool plistWithinReaderLimits(std::string_view bytes);

} // namespace bytemere
