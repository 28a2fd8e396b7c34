/*
 * Decides how a preview shows a file's first bytes: read fetches them, classify picks empty, text
 * or binary, looksLikeText tests and mends the text case, and hexDump renders the binary case.
 * Text is judged on at most `limit` bytes and binary is dumped from at most dumpLimit of them;
 * each truncated flag compares the bytes held with those shown.
 */
#include "core/preview/ContentPeek.h"

#include "core/platform/FileAccess.h"
#include "core/platform/Unicode.h"

#include <algorithm>
#include <utility>

namespace bytemere {

namespace {

// Control bytes that make a buffer look less like text; tab, line feed and carriage return are
// ordinary in text, and DEL is left alone.
bool isCountedControl(unsigned char byte)
{
    // NUL is not counted here because looksLikeText rejects any NUL before counting.
    return byte >= 0x01 && byte <= 0x1F && byte != 0x09 && byte != 0x0A && byte != 0x0D;
}

} // namespace

ContentPeek ContentPeek::text(std::string text, bool truncated)
{
    return ContentPeek {Kind::text, std::move(text), truncated};
}

ContentPeek ContentPeek::binary(std::string hexDump, bool truncated)
{
    return ContentPeek {Kind::binary, std::move(hexDump), truncated};
}

ContentPeek ContentPeek::empty()
{
    return ContentPeek {};
}

std::optional<ContentPeek> ContentPeek::read(const std::string& path)
{
    const auto bytes = platform::readShownFilePrefix(path, readSize);
    if (!bytes) {
        return std::nullopt;
    }
    return classify(*bytes, textLimit);
}

ContentPeek ContentPeek::classify(std::string_view bytes, std::size_t limit)
{
    if (bytes.empty()) {
        return empty();
    }
    const std::string_view prefix = bytes.substr(0, std::min(limit, bytes.size()));
    if (auto decoded = looksLikeText(prefix)) {
        // With readSize one above textLimit, a file longer than the limit holds 16385 bytes, so
        // truncated is true.
        return text(std::move(*decoded), bytes.size() > limit);
    }
    const std::string_view dumped = prefix.substr(0, std::min(dumpLimit, prefix.size()));
    // For example, 16385 bytes held and 4096 dumped gives truncated true.
    return binary(hexDump(dumped), dumped.size() < bytes.size());
}

std::optional<std::string> looksLikeText(std::string_view bytes)
{
    if (bytes.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t dropped = 0;
    // Drops only high bytes, at most three, so a character cut at the limit (a four-byte one cut
    // after three) is removed; invalid bytes anywhere else still fail the check below.
    while (!platform::isValidUtf8(bytes) && dropped < ContentPeek::cutSequenceTrim && !bytes.empty()
        && static_cast<unsigned char>(bytes.back()) >= 0x80) {
        bytes.remove_suffix(1);
        ++dropped;
    }
    if (!platform::isValidUtf8(bytes)) {
        return std::nullopt;
    }
    const auto controls = static_cast<std::size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return isCountedControl(static_cast<unsigned char>(c)); }));
    // With a ratio of 50, 100 bytes may hold two control bytes; three give 100 < 150 and the bytes
    // are not text.
    if (bytes.size() < ContentPeek::controlRatio * controls) {
        return std::nullopt;
    }
    return std::string(bytes);
}

std::string hexDump(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    static constexpr std::size_t hexColumnWidth = 49;
    static constexpr std::size_t offsetWidth = 8;
    std::string dump;
    const std::size_t lines = (bytes.size() + ContentPeek::dumpLineWidth - 1) / ContentPeek::dumpLineWidth;
    // Each line is 8 offset digits, 2 spaces, 49 hex characters, 1 space, 16 characters and a
    // newline: 77.
    dump.reserve(lines * 77);
    for (std::size_t start = 0; start < bytes.size(); start += ContentPeek::dumpLineWidth) {
        if (start != 0) {
            dump += '\n';
        }
        const std::string_view line = bytes.substr(start, ContentPeek::dumpLineWidth);
        for (std::size_t shift = offsetWidth; shift-- > 0;) {
            dump += digits[(start >> (shift * 4)) & 0xF];
        }
        dump += "  ";
        const std::size_t columnStart = dump.size();
        for (std::size_t i = 0; i < line.size(); ++i) {
            // An extra space after the eighth byte splits the row in two groups, so 16 bytes fill
            // exactly 49 columns.
            if (i == 8) {
                dump += ' ';
            }
            const auto byte = static_cast<unsigned char>(line[i]);
            dump += digits[byte >> 4];
            dump += digits[byte & 0xF];
            dump += ' ';
        }
        // Pads a short last line so its character column lines up with the full lines above.
        dump.append(hexColumnWidth - (dump.size() - columnStart), ' ');
        dump += ' ';
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            dump += (byte >= 0x20 && byte <= 0x7E) ? c : '.';
        }
    }
    return dump;
}

} // namespace bytemere
