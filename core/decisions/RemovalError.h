// The errors a removal throws, and the test for the ones that come from a lack of permission.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bytemere {

// Why Bytemere itself declined a removal; these codes belong to removalCategory().
enum class RemovalErrc {
    refused = 1, // the staging policy protects the path
    notNormalized, // the path is not a plain absolute path
};

[[nodiscard]] const std::error_category& removalCategory() noexcept;
[[nodiscard]] std::error_code make_error_code(RemovalErrc code) noexcept;

// A failed removal: what() is the complete sentence for the user, code() where it came from (the
// generic category with the errno of the call that failed, or removalCategory()). Another error may be
// wrapped in it with std::throw_with_nested.
class RemovalFailure : public std::runtime_error {
public:
    RemovalFailure(const std::string& message, std::error_code code)
        : std::runtime_error(message)
        , code_(code)
    {
    }

    [[nodiscard]] const std::error_code& code() const noexcept { return code_; }

private:
    std::error_code code_;
};

class RemovalError {
public:
    RemovalError() = delete;

    // Whether `error`, or an error it wraps at any depth (std::nested_exception), failed for lack of
    // permission: EACCES or EPERM in the generic or system category, from a RemovalFailure or any
    // std::system_error. The same numbers in another category do not count.
    [[nodiscard]] static bool isPermissionDenied(const std::exception& error) noexcept;
};

} // namespace bytemere

template <>
struct std::is_error_code_enum<bytemere::RemovalErrc> : std::true_type {
};
