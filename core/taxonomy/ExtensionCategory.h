// The fixed table of 56 lowercase file-name extensions that gives a category to a file no rule matched.
#pragma once

#include "core/taxonomy/FileCategory.h"

#include <optional>
#include <span>
#include <string_view>

namespace bytemere {

class ExtensionCategory {
public:
    struct Entry {
        std::string_view extension; // lowercase, without the dot
        FileCategory category;
    };

    ExtensionCategory() = delete;

    // The category of an extension given without its dot, compared after full Unicode lower-casing;
    // nullopt when the table has no such extension ("tar.gz", ".zip" and "" have none). ASCII input
    // allocates nothing.
    [[nodiscard]] static std::optional<FileCategory> category(std::string_view extension);

    // The whole table, grouped by category in the order it is built.
    [[nodiscard]] static std::span<const Entry> entries() noexcept;
};

} // namespace bytemere
