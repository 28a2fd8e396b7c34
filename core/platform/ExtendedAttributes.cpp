#include "core/platform/ExtendedAttributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

namespace bytemere::platform {

std::optional<std::string> extendedAttribute(const std::string& path, const char* name)
{
    const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
    if (size < 1) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::getxattr(path.c_str(), name, bytes.data(), bytes.size());
    if (got < 1) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

} // namespace bytemere::platform
