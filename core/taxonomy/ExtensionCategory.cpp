#include "core/taxonomy/ExtensionCategory.h"

#include "core/platform/Unicode.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bytemere {

namespace {

using Entry = ExtensionCategory::Entry;
using enum FileCategory;

constexpr std::array<Entry, 56> table {{
    {"gguf", mlModels},
    {"safetensors", mlModels},
    {"ckpt", mlModels},
    {"onnx", mlModels},
    {"mlmodelc", mlModels},
    {"pt", mlModels},
    {"pth", mlModels},
    {"bin", mlModels},

    {"vmdk", vmImages},
    {"qcow2", vmImages},
    {"utm", vmImages},
    {"pvm", vmImages},
    {"hdd", vmImages},
    {"img", vmImages},

    {"dmg", archivesInstallers},
    {"pkg", archivesInstallers},
    {"iso", archivesInstallers},
    {"zip", archivesInstallers},
    {"gz", archivesInstallers},
    {"tar", archivesInstallers},
    {"bz2", archivesInstallers},
    {"xz", archivesInstallers},
    {"7z", archivesInstallers},
    {"rar", archivesInstallers},

    {"mov", media},
    {"mp4", media},
    {"m4v", media},
    {"avi", media},
    {"mkv", media},
    {"mp3", media},
    {"m4a", media},
    {"wav", media},
    {"aiff", media},
    {"flac", media},
    {"jpg", media},
    {"jpeg", media},
    {"png", media},
    {"gif", media},
    {"heic", media},
    {"raw", media},
    {"tiff", media},
    {"psd", media},

    {"pdf", documents},
    {"doc", documents},
    {"docx", documents},
    {"xls", documents},
    {"xlsx", documents},
    {"ppt", documents},
    {"pptx", documents},
    {"txt", documents},
    {"md", documents},
    {"rtf", documents},
    {"pages", documents},
    {"numbers", documents},
    {"key", documents},
    {"epub", documents},
}};

constexpr std::size_t longestExtension = [] {
    std::size_t longest = 0;
    for (const Entry& entry : table) {
        longest = std::max(longest, entry.extension.size());
    }
    return longest;
}();

// A lowercase extension of at most 16 bytes as two words and its length, so that finding it costs
// a few integer comparisons instead of a binary search over texts (the scan asks for every file).
struct Packed {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::size_t length = 0;

    constexpr bool operator==(const Packed&) const = default;

    constexpr void append(char byte)
    {
        const auto value = static_cast<std::uint64_t>(static_cast<unsigned char>(byte));
        (length < 8 ? low : high) |= value << (8 * (length % 8));
        ++length;
    }
};
constexpr std::size_t packedLimit = 16;
static_assert(longestExtension <= packedLimit);

constexpr Packed pack(std::string_view lower)
{
    Packed packed;
    for (const char byte : lower) {
        packed.append(byte);
    }
    return packed;
}

// An open-addressed table of indexes into `table`, built at compile time and at most half full.
constexpr std::size_t slotBits = 7;
constexpr std::size_t slotCount = std::size_t {1} << slotBits;
static_assert(table.size() * 2 <= slotCount);

constexpr std::size_t firstSlot(const Packed& packed)
{
    const std::uint64_t mixed
        = packed.low * 0x9E3779B97F4A7C15ULL ^ packed.high * 0xC2B2AE3D27D4EB4FULL ^ packed.length;
    return static_cast<std::size_t>(mixed >> (64 - slotBits));
}

constexpr std::array<Packed, table.size()> packedTable = [] {
    std::array<Packed, table.size()> packed {};
    for (std::size_t i = 0; i < table.size(); ++i) {
        packed[i] = pack(table[i].extension);
    }
    return packed;
}();

constexpr std::array<std::int8_t, slotCount> slots = [] {
    std::array<std::int8_t, slotCount> built {};
    built.fill(-1);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::size_t slot = firstSlot(packedTable[i]);
        while (built[slot] >= 0) {
            slot = (slot + 1) % slotCount;
        }
        built[slot] = static_cast<std::int8_t>(i);
    }
    return built;
}();

constexpr bool eachExtensionOnce = [] {
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            if (table[i].extension == table[j].extension) {
                return false;
            }
        }
    }
    return true;
}();
static_assert(eachExtensionOnce, "each extension occurs once");

std::optional<FileCategory> find(const Packed& key) noexcept
{
    for (std::size_t slot = firstSlot(key); slots[slot] >= 0; slot = (slot + 1) % slotCount) {
        const auto index = static_cast<std::size_t>(slots[slot]);
        if (packedTable[index] == key) {
            return table[index].category;
        }
    }
    return std::nullopt;
}

std::optional<FileCategory> findLowercase(std::string_view lower) noexcept
{
    if (lower.size() > longestExtension) {
        return std::nullopt;
    }
    return find(pack(lower));
}

} // namespace

std::optional<FileCategory> ExtensionCategory::category(std::string_view extension)
{
    if (platform::isAscii(extension)) {
        if (extension.size() > longestExtension) {
            return std::nullopt;
        }
        Packed key;
        for (const char c : extension) {
            key.append((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return find(key);
    }
    // Some non-ASCII letters lower-case to ASCII (KELVIN SIGN to "k"), so they go through the tables.
    return findLowercase(platform::lowercased(extension));
}

std::span<const ExtensionCategory::Entry> ExtensionCategory::entries() noexcept
{
    return table;
}

} // namespace bytemere
