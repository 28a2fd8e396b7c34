// Answers, for a set of stored absolute paths each with a value, the value stored at a path and the
// value of a stored folder that contains it. Review marks and staged items are looked up through it for
// every row a view draws, so lookups allocate nothing.
#pragma once

#include "core/taxonomy/PathBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace bytemere {

// A stored path K covers a path P when P begins with K followed by "/". Keys are expected to be absolute
// paths without a trailing "/". Built whole and never changed, so it is safe to read from any thread.
template <typename V>
class PathCoverIndex {
public:
    // Up to this many stored paths a lookup tests each as a text prefix; above it, it walks the path's
    // bytes once with a running hash and probes a hash set at each "/".
    static constexpr std::size_t prefixScanLimit = 16;

    PathCoverIndex() = default;

    // Of several entries with the same path the last one is held.
    explicit PathCoverIndex(std::vector<std::pair<std::string, V>> entries)
    {
        slotByPath_.reserve(entries.size());
        for (auto& [path, value] : entries) {
            auto found = slotByPath_.find(std::string_view(path));
            if (found != slotByPath_.end()) {
                slots_[found->second].value = std::move(value);
                continue;
            }
            slotByPath_.emplace(path, slots_.size());
            pathHashes_.insert(PathBytes::hash(path));
            slots_.push_back(Slot {std::move(path) + '/', std::move(value)});
        }
        // Shortest prefixes first: when several stored folders cover a path, the prefix scan answers the
        // outermost one, as the byte walk does, so both give the same answer for every path.
        std::ranges::sort(slots_, [](const Slot& left, const Slot& right) {
            return left.prefix.size() != right.prefix.size() ? left.prefix.size() < right.prefix.size()
                                                             : left.prefix < right.prefix;
        });
        for (std::uint32_t i = 0; i < slots_.size(); ++i) {
            const std::string& prefix = slots_[i].prefix;
            slotByPath_.find(std::string_view(prefix).substr(0, prefix.size() - 1))->second = i;
        }
    }

    [[nodiscard]] bool isEmpty() const noexcept { return slots_.empty(); }

    // The number of distinct stored paths.
    [[nodiscard]] std::size_t count() const noexcept { return slots_.size(); }

    // The value stored at exactly `path`, or nullptr. The pointer lives as long as the index.
    [[nodiscard]] const V* exactValue(std::string_view path) const
    {
        auto found = slotByPath_.find(path);
        return found == slotByPath_.end() ? nullptr : &slots_[found->second].value;
    }

    // The value stored at `path`, else that of the outermost stored path that covers it, else nullptr.
    [[nodiscard]] const V* value(std::string_view path) const
    {
        if (slots_.empty()) {
            return nullptr;
        }
        if (const V* exact = exactValue(path)) {
            return exact;
        }
        return slots_.size() > prefixScanLimit ? ancestorValue(path) : prefixScanValue(path);
    }

    // The byte walk of large sets: the value of the shallowest stored path that covers `path`, or nullptr.
    // Candidates are the prefixes that end just before a "/" after the first byte, so "/" is never one.
    [[nodiscard]] const V* ancestorValue(std::string_view path) const
    {
        if (pathHashes_.empty()) {
            return nullptr;
        }
        std::uint64_t hash = PathBytes::offsetBasis;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '/' && i > 0 && pathHashes_.contains(hash)) {
                // A hash that belongs to no key (a collision) is passed over.
                if (auto found = slotByPath_.find(path.substr(0, i)); found != slotByPath_.end()) {
                    return &slots_[found->second].value;
                }
            }
            hash = PathBytes::step(hash, path[i]);
        }
        return nullptr;
    }

    // The scan of small sets: the value of the first stored prefix, shortest first, that `path` begins
    // with, or nullptr. An empty stored path covers nothing here, as in the byte walk.
    [[nodiscard]] const V* prefixScanValue(std::string_view path) const
    {
        for (const Slot& slot : slots_) {
            if (slot.prefix.size() > 1 && path.starts_with(slot.prefix)) {
                return &slot.value;
            }
        }
        return nullptr;
    }

private:
    struct Slot {
        std::string prefix; // the stored path followed by "/"
        V value;
    };

    // Heterogeneous lookup, so a path given as a view is never copied into a text.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view> {}(text); }
    };

    std::vector<Slot> slots_;
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> slotByPath_;
    std::unordered_set<std::uint64_t> pathHashes_;
};

} // namespace bytemere
