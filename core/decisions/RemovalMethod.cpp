#include "core/decisions/RemovalMethod.h"

namespace bytemere {

std::string_view rawValue(RemovalMethod method) noexcept
{
    return method == RemovalMethod::moveToTrash ? "moveToTrash" : "deletePermanently";
}

std::optional<RemovalMethod> removalMethodNamed(std::string_view text) noexcept
{
    for (RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
        if (rawValue(method) == text) {
            return method;
        }
    }
    return std::nullopt;
}

} // namespace bytemere
