#include "core/explain/ExplainRequest.h"

#include "core/platform/Unicode.h"

#include <cmath>

namespace bytemere {

std::string lastPathComponent(const std::string& path)
{
    const auto end = path.find_last_not_of('/');
    if (end == std::string::npos) {
        return path.empty() ? std::string() : std::string("/");
    }
    const auto slash = path.rfind('/', end);
    const auto start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(start, end + 1 - start);
}

std::optional<std::string> lowercasedExtension(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return platform::lowercased(std::string_view(name).substr(dot + 1));
}

std::string ExplainRequest::name() const
{
    return lastPathComponent(path);
}

std::optional<std::string> ExplainRequest::pathExtension() const
{
    return lowercasedExtension(name());
}

bool ExplainRequest::hasModifiedDate() const noexcept
{
    return std::isfinite(modified) && modified > 0;
}

const std::string& ExplainRequest::resolvedPath() const noexcept
{
    return absolutePath ? *absolutePath : path;
}

} // namespace bytemere
