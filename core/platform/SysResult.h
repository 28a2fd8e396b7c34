// The outcome of a system call: its value, or the errno it failed with.
#pragma once

#include <utility>
#include <variant>

namespace bytemere::platform {

template <typename T>
class SysResult {
public:
    SysResult(T value)
        : state_(std::in_place_index<0>, std::move(value))
    {
    }

    // `error` is the errno the call failed with; it is never 0.
    [[nodiscard]] static SysResult failure(int error) { return SysResult(Error {error}); }

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The errno of a failure; 0 for a success.
    [[nodiscard]] int error() const { return ok() ? 0 : std::get<1>(state_).code; }

    [[nodiscard]] T& value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& value() const& { return std::get<0>(state_); }
    [[nodiscard]] T&& value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    struct Error {
        int code;
    };

    explicit SysResult(Error error)
        : state_(std::in_place_index<1>, error)
    {
    }

    std::variant<T, Error> state_;
};

} // namespace bytemere::platform
