#include "core/taxonomy/ExtensionCategory.h"

#include "core/platform/Unicode.h"

#include <algorithm>
#include <array>

namespace bytemere {

namespace {

using Entry = ExtensionCategory::Entry;
using enum FileCategory;

constexpr std::array<Entry, 56> table {{
    {"gguf", mlModels}, {"safetensors", mlModels}, {"ckpt", mlModels}, {"onnx", mlModels},
    {"mlmodelc", mlModels}, {"pt", mlModels}, {"pth", mlModels}, {"bin", mlModels},

    {"vmdk", vmImages}, {"qcow2", vmImages}, {"utm", vmImages}, {"pvm", vmImages}, {"hdd", vmImages},
    {"img", vmImages},

    {"dmg", archivesInstallers}, {"pkg", archivesInstallers}, {"iso", archivesInstallers},
    {"zip", archivesInstallers}, {"gz", archivesInstallers}, {"tar", archivesInstallers},
    {"bz2", archivesInstallers}, {"xz", archivesInstallers}, {"7z", archivesInstallers},
    {"rar", archivesInstallers},

    {"mov", media}, {"mp4", media}, {"m4v", media}, {"avi", media}, {"mkv", media}, {"mp3", media},
    {"m4a", media}, {"wav", media}, {"aiff", media}, {"flac", media}, {"jpg", media}, {"jpeg", media},
    {"png", media}, {"gif", media}, {"heic", media}, {"raw", media}, {"tiff", media}, {"psd", media},

    {"pdf", documents}, {"doc", documents}, {"docx", documents}, {"xls", documents},
    {"xlsx", documents}, {"ppt", documents}, {"pptx", documents}, {"txt", documents}, {"md", documents},
    {"rtf", documents}, {"pages", documents}, {"numbers", documents}, {"key", documents},
    {"epub", documents},
}};

// Sorted at compile time: the table is immutable, so lookups from any thread need no initialisation.
constexpr std::array<Entry, table.size()> sortedTable = [] {
    auto sorted = table;
    std::sort(sorted.begin(), sorted.end(),
        [](const Entry& a, const Entry& b) { return a.extension < b.extension; });
    return sorted;
}();

constexpr std::size_t longestExtension = [] {
    std::size_t longest = 0;
    for (const Entry& entry : table) {
        longest = std::max(longest, entry.extension.size());
    }
    return longest;
}();

static_assert(std::adjacent_find(sortedTable.begin(), sortedTable.end(),
                  [](const Entry& a, const Entry& b) { return a.extension == b.extension; })
        == sortedTable.end(),
    "each extension occurs once");

std::optional<FileCategory> findLowercase(std::string_view lower) noexcept
{
    const auto found = std::lower_bound(sortedTable.begin(), sortedTable.end(), lower,
        [](const Entry& entry, std::string_view key) { return entry.extension < key; });
    if (found == sortedTable.end() || found->extension != lower) {
        return std::nullopt;
    }
    return found->category;
}

} // namespace

std::optional<FileCategory> ExtensionCategory::category(std::string_view extension)
{
    if (platform::isAscii(extension)) {
        if (extension.size() > longestExtension) {
            return std::nullopt;
        }
        std::array<char, longestExtension> buffer {};
        for (std::size_t i = 0; i < extension.size(); ++i) {
            const char c = extension[i];
            buffer[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return findLowercase(std::string_view(buffer.data(), extension.size()));
    }
    // Some non-ASCII letters lower-case to ASCII (KELVIN SIGN to "k"), so they go through the tables.
    return findLowercase(platform::lowercased(extension));
}

std::span<const ExtensionCategory::Entry> ExtensionCategory::entries() noexcept
{
    return table;
}

} // namespace bytemere
