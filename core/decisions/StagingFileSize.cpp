#include "core/decisions/StagingFileSize.h"

#include "core/platform/JsonReading.h"
#include "core/platform/Unicode.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace bytemere {

namespace {

namespace jsonCost = platform::jsonCost;

// staged.json is written with two spaces a level: the root object, its "items" array, each item's object.
constexpr std::size_t memberIndent = 6; // a member of an item
constexpr std::size_t itemIndent = 4;

// Whether the store writes `text` as it stands between quotes: valid UTF-8 with nothing to escape.
bool isPlain(std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') {
            return false;
        }
    }
    return platform::isAscii(text) || platform::isValidUtf8(text);
}

std::size_t decimalLength(std::int64_t value)
{
    std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::size_t length = value < 0 ? 2 : 1;
    for (; magnitude >= 10; magnitude /= 10) {
        ++length;
    }
    return length;
}

// One member of an item, or a whole item: its text without the item's own indent, and what reading it
// back counts.
struct Written {
    std::size_t text = 0;
    std::size_t memory = 0;
    std::size_t members = 0;

    void add(std::string_view key, std::size_t valueText, std::size_t valueMemory)
    {
        text += memberIndent + key.size() + 2 + 2 + valueText; // the quoted key, ": "
        memory += jsonCost::key(key.size()) + valueMemory;
        ++members;
    }
    void addScalar(std::string_view key, std::size_t valueText) { add(key, valueText, jsonCost::scalar(false)); }
    void addPlainString(std::string_view key, std::string_view value)
    {
        add(key, value.size() + 2, jsonCost::string(false, value.size()));
    }

    // The object around the members: "{\n", a ",\n" between members, "\n", the item's indent and "}".
    [[nodiscard]] Written item() const
    {
        return {text + 2 * members + 2 + itemIndent, memory + jsonCost::object(true), members};
    }
};

// Any item, as the store writes it and reads it back.
Written anyItem(const StagedItem& item)
{
    Written members;
    const nlohmann::json object = item;
    for (const auto& [key, value] : object.items()) {
        const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (!value.is_string()) {
            members.addScalar(key, text.size());
            continue;
        }
        // Bytes that are not UTF-8 are written replaced; what is read back is the replaced text.
        const std::size_t read = nlohmann::json::parse(text).get_ref<const std::string&>().size();
        members.add(key, text.size(), jsonCost::string(false, read));
    }
    return members.item();
}

// An item whose texts are all plain, the one every staging makes, without building its JSON.
Written plainItem(const StagedItem& item)
{
    Written members;
    members.addScalar("bytesAtStaging", decimalLength(item.bytesAtStaging));
    members.addScalar("isDirectory", item.isDirectory ? 4 : 5);
    members.addPlainString("path", item.path);
    if (item.ruleID) {
        members.addPlainString("ruleID", *item.ruleID);
    }
    members.addPlainString("safety", caseName(item.safety));
    members.addScalar("stagedAt", decimalLength(item.stagedAt));
    return members.item();
}

} // namespace

StagingFileSize StagingFileSize::of(const StagingFile& file)
{
    // {\n  "items": <items>,\n  "version": <version>\n}\n
    StagingFileSize size {31 + decimalLength(file.version),
        jsonCost::object(false) + jsonCost::key(5) + jsonCost::array(false) + jsonCost::key(7)
            + jsonCost::scalar(false)};
    if (file.items.empty()) {
        size.textBytes += 2; // []
        return size;
    }
    // "[\n", each item indented and followed by ",\n" but the last, which "\n  ]" follows.
    size.textBytes += 4;
    for (const StagedItem& item : file.items) {
        const bool plain = isPlain(item.path) && (!item.ruleID || isPlain(*item.ruleID));
        const Written written = plain ? plainItem(item) : anyItem(item);
        size.textBytes += itemIndent + written.text + 2;
        size.readMemory += written.memory;
    }
    return size;
}

} // namespace bytemere
