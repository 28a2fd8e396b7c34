#include "core/taxonomy/PathPattern.h"

namespace bytemere::PathPattern {

Components compile(std::string_view pattern)
{
    Components components;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find('/', start);
        if (end == std::string_view::npos) {
            end = pattern.size();
        }
        if (end > start) {
            std::string_view piece = pattern.substr(start, end - start);
            if (piece == "*") {
                components.emplace_back(std::nullopt);
            } else {
                components.emplace_back(std::string(piece));
            }
        }
        start = end + 1;
    }
    return components;
}

bool matches(std::string_view path, const Components& components, bool allowDeeper)
{
    if (components.empty() || path.empty() || path.front() != '/') {
        return false;
    }
    size_t position = 1;
    size_t index = 0;
    while (position < path.size()) {
        size_t end = path.find('/', position);
        const bool last = end == std::string_view::npos;
        if (last) {
            end = path.size();
        }
        if (end == position) {
            return false;
        }
        const Component& component = components[index];
        if (component && *component != path.substr(position, end - position)) {
            return false;
        }
        if (last) {
            return index + 1 == components.size();
        }
        position = end + 1;
        ++index;
        if (index == components.size()) {
            return allowDeeper && position < path.size();
        }
    }
    return false;
}

std::string join(std::string_view directory, std::string_view relative)
{
    const bool normalise = relative.find("..") != std::string_view::npos || relative.starts_with("./");
    std::string result;
    result.reserve(directory.size() + 1 + relative.size());
    if (!normalise) {
        result.append(directory).append("/").append(relative);
        return result;
    }
    // The pieces of directory + "/" + relative, resolved in place: no piece crosses the inserted "/".
    const auto addPieces = [&result](std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('/', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            const std::string_view piece = text.substr(start, end - start);
            if (piece == "..") {
                if (!result.empty()) {
                    result.resize(result.rfind('/'));
                }
            } else if (!piece.empty() && piece != ".") {
                result.append("/").append(piece);
            }
            start = end + 1;
        }
    };
    addPieces(directory);
    addPieces(relative);
    return result.empty() ? std::string("/") : result;
}

} // namespace bytemere::PathPattern
