/*
 * Splits a path, with home shortened, into pieces after each slash and shortens any piece that is
 * too long. It then packs the pieces greedily into lines. When there are more lines than allowed,
 * it keeps the first line, a line "…" and the last lines.
 */
#include "app/model/maps/PathWrapping.h"

#include "core/decisions/HomePath.h"
#include "core/platform/Unicode.h"

#include <algorithm>
#include <cstddef>

namespace bytemere {
namespace {

struct Piece {
    std::string text;
    std::size_t length = 0; // in characters
};

// Keeps the first and last characters around one "…" so the result is exactly maxLength characters
// long. For example, 10 characters at maxLength 5 give keep 4, head 2 and tail 2, so 2+1+2 = 5. At
// maxLength 3 or less the piece is returned whole.
Piece shortened(std::string text, int maxLength)
{
    const std::vector<std::string_view> characters = platform::characters(text);
    const std::size_t length = characters.size();
    if (maxLength <= 3 || length <= static_cast<std::size_t>(maxLength)) {
        return {std::move(text), length};
    }
    const auto keep = static_cast<std::size_t>(maxLength - 1);
    const std::size_t head = (keep + 1) / 2;
    const std::size_t tail = keep / 2;
    std::string result;
    for (std::size_t i = 0; i < head; ++i) {
        result += characters[i];
    }
    result += "…";
    for (std::size_t i = length - tail; i < length; ++i) {
        result += characters[i];
    }
    return {std::move(result), static_cast<std::size_t>(maxLength)};
}

} // namespace

std::vector<std::string> wrapPath(std::string_view path, int maxLength, int maxLines, std::string_view home)
{
    maxLines = std::max(maxLines, 2);
    const std::string shown = abbreviateHome(path, home);

    std::vector<Piece> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = shown.find('/', start);
        if (slash == std::string::npos) {
            std::string last = shown.substr(start);
            if (!last.empty()) {
                pieces.push_back(shortened(std::move(last), maxLength));
            }
            break;
        }
        // Each piece keeps its trailing slash, so the joined lines read as the path. A trailing
        // slash leaves no empty last piece.
        pieces.push_back(shortened(shown.substr(start, slash + 1 - start), maxLength));
        start = slash + 1;
    }

    std::vector<std::string> lines;
    std::string line;
    std::size_t lineLength = 0;
    for (Piece& piece : pieces) {
        // A line's first piece is always taken, even when it is longer than maxLength, so no line
        // is ever empty.
        if (line.empty()) {
            line = std::move(piece.text);
            lineLength = piece.length;
        } else if (lineLength + piece.length <= static_cast<std::size_t>(std::max(maxLength, 0))) {
            line += piece.text;
            lineLength += piece.length;
        } else {
            lines.push_back(std::move(line));
            line = std::move(piece.text);
            lineLength = piece.length;
        }
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }

    const auto limit = static_cast<std::size_t>(maxLines);
    if (lines.size() <= limit) {
        return lines;
    }
    std::vector<std::string> kept;
    kept.reserve(limit);
    kept.push_back(lines.front());
    kept.emplace_back("…");
    kept.insert(kept.end(), lines.end() - static_cast<std::ptrdiff_t>(limit - 2), lines.end());
    return kept;
}

} // namespace bytemere
