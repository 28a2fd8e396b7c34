// What a preview shows of a file's contents: its first bytes as text when they are UTF-8 text, a
// classic hex dump when they are not, or the fact that the file is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

struct ContentPeek {
    enum class Kind : std::uint8_t { text, binary, empty };

    // The most bytes read: one more than the text limit, so a longer file shows as truncated.
    static constexpr std::size_t readSize = 16385;
    static constexpr std::size_t textLimit = 16384;
    static constexpr std::size_t dumpLimit = 4096;
    // Text may hold at most one control byte per this many bytes.
    static constexpr std::size_t controlRatio = 50;
    static constexpr std::size_t dumpLineWidth = 16;
    // The most trailing bytes dropped to mend a multi-byte character cut by the limit.
    static constexpr std::size_t cutSequenceTrim = 3;

    Kind kind = Kind::empty;
    // The decoded text for `text`, the dump for `binary`, nothing for `empty`.
    std::string content;
    // text: the bytes held more than were classified; binary: more than were dumped.
    bool truncated = false;

    bool operator==(const ContentPeek&) const = default;

    [[nodiscard]] static ContentPeek text(std::string text, bool truncated);
    [[nodiscard]] static ContentPeek binary(std::string hexDump, bool truncated);
    [[nodiscard]] static ContentPeek empty();

    // Reads at most `readSize` bytes of the regular file at `path` (a link is followed to the file it
    // leads to) and classifies them with `textLimit`. None when the file cannot be opened or read, or
    // is not a regular file, directly or through a link (a FIFO or device is refused at once, never
    // waited on). Blocks on file input: call it off the interface thread.
    [[nodiscard]] static std::optional<ContentPeek> read(const std::string& path);

    // Pure: `text` when the first `limit` bytes look like text, else a dump of at most `dumpLimit`
    // bytes; `empty` for no bytes.
    [[nodiscard]] static ContentPeek classify(std::string_view bytes, std::size_t limit);
};

// The text of `bytes` when they are UTF-8 text with no NUL and few control bytes, after dropping
// up to three trailing bytes of a character cut at the end; none otherwise.
[[nodiscard]] std::optional<std::string> looksLikeText(std::string_view bytes);

// Lines of 16 bytes: "%08x  " offset, the hex column padded to 49 characters, one space, then the
// printable ASCII characters with "." for the rest. Lines joined by "\n", none after the last.
[[nodiscard]] std::string hexDump(std::string_view bytes);

} // namespace bytemere
