// The set of flags a scan attaches to a folder, stored as one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>

namespace bytemere {

struct NodeFlags {
    std::uint8_t rawValue = 0;

    static const NodeFlags inaccessible; // the folder could not be opened or read
    static const NodeFlags package; // its extension is one of the package extensions
    static const NodeFlags matchedRule; // a recognizer rule matched the folder itself
    static const NodeFlags measured; // its whole subtree has been walked; totals are final
    static const NodeFlags dataless; // a cloud-only placeholder; never read
    static const NodeFlags alreadyCounted; // the same (device, inode) was walked through another path

    constexpr NodeFlags() = default;
    constexpr explicit NodeFlags(std::uint8_t raw)
        : rawValue(raw)
    {
    }
    constexpr NodeFlags(std::initializer_list<NodeFlags> members)
    {
        for (NodeFlags member : members)
            rawValue |= member.rawValue;
    }

    [[nodiscard]] constexpr bool isEmpty() const { return rawValue == 0; }
    // True when every member of `other` is set here.
    [[nodiscard]] constexpr bool contains(NodeFlags other) const
    {
        return (rawValue & other.rawValue) == other.rawValue;
    }
    constexpr void insert(NodeFlags other) { rawValue |= other.rawValue; }
    constexpr void remove(NodeFlags other) { rawValue &= static_cast<std::uint8_t>(~other.rawValue); }

    [[nodiscard]] constexpr NodeFlags operator|(NodeFlags other) const
    {
        return NodeFlags(static_cast<std::uint8_t>(rawValue | other.rawValue));
    }
    [[nodiscard]] constexpr NodeFlags operator&(NodeFlags other) const
    {
        return NodeFlags(static_cast<std::uint8_t>(rawValue & other.rawValue));
    }
    constexpr NodeFlags& operator|=(NodeFlags other)
    {
        insert(other);
        return *this;
    }
    constexpr NodeFlags& operator&=(NodeFlags other)
    {
        rawValue &= other.rawValue;
        return *this;
    }

    bool operator==(const NodeFlags&) const = default;
};

inline constexpr NodeFlags NodeFlags::inaccessible {std::uint8_t {0x01}};
inline constexpr NodeFlags NodeFlags::package {std::uint8_t {0x02}};
inline constexpr NodeFlags NodeFlags::matchedRule {std::uint8_t {0x04}};
inline constexpr NodeFlags NodeFlags::measured {std::uint8_t {0x08}};
inline constexpr NodeFlags NodeFlags::dataless {std::uint8_t {0x10}};
inline constexpr NodeFlags NodeFlags::alreadyCounted {std::uint8_t {0x20}};

} // namespace bytemere

template <>
struct std::hash<bytemere::NodeFlags> {
    std::size_t operator()(bytemere::NodeFlags flags) const noexcept { return flags.rawValue; }
};
