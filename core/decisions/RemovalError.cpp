#include "core/decisions/RemovalError.h"

#include <cerrno>
#include <optional>

namespace bytemere {

namespace {

class RemovalCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "bytemere.removal"; }

    std::string message(int code) const override
    {
        switch (static_cast<RemovalErrc>(code)) {
        case RemovalErrc::refused: return "the staging policy protects this item";
        case RemovalErrc::notNormalized: return "not a plain absolute path";
        }
        return "unknown removal error";
    }
};

std::optional<std::error_code> codeOf(const std::exception& error)
{
    if (const auto* failure = dynamic_cast<const RemovalFailure*>(&error)) {
        return failure->code();
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        return system->code();
    }
    return std::nullopt;
}

} // namespace

const std::error_category& removalCategory() noexcept
{
    static const RemovalCategory category;
    return category;
}

std::error_code make_error_code(RemovalErrc code) noexcept
{
    return {static_cast<int>(code), removalCategory()};
}

bool RemovalError::isPermissionDenied(const std::exception& error) noexcept
{
    if (const auto code = codeOf(error)) {
        const bool posix = code->category() == std::generic_category() || code->category() == std::system_category();
        if (posix && (code->value() == EACCES || code->value() == EPERM)) {
            return true;
        }
    }
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    if (nested == nullptr || !nested->nested_ptr()) {
        return false;
    }
    try {
        std::rethrow_exception(nested->nested_ptr());
    } catch (const std::exception& inner) {
        return isPermissionDenied(inner);
    } catch (...) {
        return false;
    }
}

} // namespace bytemere
