// The error of a recognizer file that does not decode; a file decodes whole or not at all.
#pragma once

#include <stdexcept>
#include <string>

namespace bytemere {

// what() names where decoding stopped and why: "rules[3].category: Unknown FileCategory 'x'".
class RuleDecodingError : public std::runtime_error {
public:
    RuleDecodingError(std::string codingPath, std::string reason)
        : std::runtime_error(codingPath.empty() ? reason : codingPath + ": " + reason)
        , codingPath_(std::move(codingPath))
        , reason_(std::move(reason))
    {
    }

    [[nodiscard]] const std::string& codingPath() const noexcept { return codingPath_; }
    [[nodiscard]] const std::string& reason() const noexcept { return reason_; }

private:
    std::string codingPath_;
    std::string reason_;
};

} // namespace bytemere
