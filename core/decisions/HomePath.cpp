#include "core/decisions/HomePath.h"

namespace bytemere {

std::string abbreviateHome(std::string_view path, std::string_view home)
{
    if (path == home) {
        return "~";
    }
    if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
        // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict inside "~" + std::string.
        std::string abbreviated;
        abbreviated.reserve(path.size() - home.size() + 1);
        abbreviated += '~';
        abbreviated += path.substr(home.size());
        return abbreviated;
    }
    return std::string(path);
}

std::string expandHome(std::string_view path, std::string_view home)
{
    if (path == "~") {
        return std::string(home);
    }
    if (path.starts_with("~/")) {
        return std::string(home) + std::string(path.substr(1));
    }
    return std::string(path);
}

bool isAtOrInside(std::string_view path, std::string_view folder) noexcept
{
    return path.starts_with(folder)
        && (path.size() == folder.size() || folder.ends_with('/') || path[folder.size()] == '/');
}

bool isNormalAbsolutePath(std::string_view path) noexcept
{
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) {
        return false;
    }
    if (path == "/") {
        return true;
    }
    std::string_view rest = path.substr(1);
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        rest.remove_prefix(slash + 1);
    }
}

} // namespace bytemere
