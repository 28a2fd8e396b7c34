// A borrowed test "does this absolute path exist?" handed to a classifier for one call.
#pragma once

#include <memory>
#include <string_view>
#include <type_traits>

namespace bytemere {

namespace detail {
inline constexpr auto pathNeverExists = [](std::string_view) noexcept { return false; };
} // namespace detail

// Refers to a callable `bool(std::string_view path)` without owning or copying it, so passing one
// per directory entry costs two pointers and no allocation. The callable must outlive the
// PathExists, which is meant to live only as a parameter.
class PathExists {
public:
    template <typename Callable>
    requires(
        !std::is_same_v<std::remove_cvref_t<Callable>,
            PathExists> && !std::is_function_v<std::remove_reference_t<Callable>> && std::is_invocable_r_v<bool, Callable&, std::string_view>)
        PathExists(Callable&& callable)
    noexcept // NOLINT(google-explicit-constructor): used as a parameter
        : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable))))
        , call_([](void* object, std::string_view path) -> bool {
            return (*static_cast<std::remove_reference_t<Callable>*>(object))(path);
        })
    {
    }

    // A test that finds nothing: for callers that have no file system at hand.
    [[nodiscard]] static PathExists never() noexcept { return PathExists(detail::pathNeverExists); }

    [[nodiscard]] bool operator()(std::string_view path) const { return call_(object_, path); }

private:
    void* object_;
    bool (*call_)(void*, std::string_view);
};

} // namespace bytemere
