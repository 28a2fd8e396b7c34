// The sums and sentences of the recommendation panes: what the groups would free without counting a
// byte twice, the summary bar's sentence, a group's size sentence and its reviewed note.
#pragma once

#include "app/model/app/Recommendation.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

namespace recommendationTexts {

// The bytes of `instances` with every instance that lies inside another of them (or repeats one's
// path) left out: a folder matched by one recognizer inside a folder matched by another is an
// instance of both, and its bytes are already part of the outer folder's.
[[nodiscard]] std::int64_t outermostBytes(const std::vector<const CategoryInstance*>& instances);

// What the summary bar adds up: the pending bytes of the safe-to-delete and regenerable groups, and
// of the usually-safe ones, each instance counted once, in the class of the outermost instance.
struct PendingTotals {
    std::int64_t safe = 0;
    std::int64_t usuallySafe = 0;

    bool operator==(const PendingTotals&) const = default;
};
[[nodiscard]] PendingTotals pendingTotals(const std::vector<Recommendation>& groups);

// "<size> the classifier indicates is safe to delete or can be regenerated[, plus <size> that is
// usually safe to remove]".
[[nodiscard]] QString summaryBarText(const PendingTotals& totals);

// "1 item", "0 items", "3 items".
[[nodiscard]] QString itemsText(std::int64_t count);

// A share as a percentage in the user's locale with at most one fraction digit ("12.3%", "50%").
[[nodiscard]] QString percentText(double fraction);

// One group as the summary pane shows it.
struct GroupSummary {
    std::int64_t pendingBytes = 0; // unreviewed instances, each byte once
    std::int64_t pendingCount = 0;
    std::int64_t reviewedBytes = 0; // reviewed instances, each byte once
    std::int64_t reviewedCount = 0;

    bool operator==(const GroupSummary&) const = default;
};
[[nodiscard]] GroupSummary groupSummary(const Recommendation& group);

// "You can free this by cleaning up 3 items — 25% of the space scanned." (regenerable and disposable)
// or "You could free this by removing 1 item you no longer need." (usually safe); the share only when
// the scanned total is known and above zero.
[[nodiscard]] QString freeSpaceSentence(
    SafetyClass safety, const GroupSummary& summary, std::optional<std::int64_t> scannedTotal);

// "Not counting 2 MB in 1 item you've marked reviewed."; nothing without reviewed instances.
[[nodiscard]] std::optional<QString> reviewedNote(const GroupSummary& summary);

// A group header's trailing text: the instance count and the pending size, "3 · 1.2 GB".
[[nodiscard]] QString groupCountText(std::int64_t count, std::int64_t pendingBytes);

} // namespace recommendationTexts
} // namespace bytemere
