// What the recognizer detail shows of one rule, as plain values: its criteria as lines of text, the
// address of its "Learn more" link, and what it matched in the current scan.
#pragma once

#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/HeuristicRule.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace bytemere {

namespace recognizerDetail {

// The instances listed one by one under "In this scan"; the rest are counted.
inline constexpr std::size_t shownInstances = 8;

// One line per entry of the criteria the user can read ("Location  ~/Library/Caches", "Folders named
// node_modules"), in the order of the lists; marker files and restricting prefixes are not shown.
// Location prefixes write `home` as "~".
[[nodiscard]] QStringList criteriaLines(const MatchSpec& match, std::string_view home);

// The rule's address for "Learn more": only an absolute http or https address with a host, so a
// recognizer file can never make the application open a local file or start another handler.
[[nodiscard]] std::optional<QString> learnMoreAddress(const HeuristicRule& rule);

// "Created by <origin>", or nothing without an origin.
[[nodiscard]] std::optional<QString> originLine(const HeuristicRule& rule);

// What the rule matched in the current scan.
struct ScanSection {
    std::int64_t totalBytes = 0; // of every instance, each byte once
    std::vector<CategoryInstance> shown; // the first shownInstances, largest first
    std::size_t moreCount = 0; // instances beyond those

    bool operator==(const ScanSection&) const = default;
};

// Nothing when the rule matched nothing (the section and its divider are left out).
[[nodiscard]] std::optional<ScanSection> scanSection(const std::vector<CategoryInstance>& instances);

// "and 3 more".
[[nodiscard]] QString moreText(std::size_t count);

} // namespace recognizerDetail
} // namespace bytemere
