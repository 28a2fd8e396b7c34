/*
 * Maps the review and staged decision states to optional badges. A state without a mark yields
 * nullopt, so it gets no badge and takes no room.
 */
#include "app/model/common/BadgeGlyph.h"

namespace bytemere {

std::optional<BadgeGlyph> reviewBadge(ReviewState state)
{
    if (state != ReviewState::reviewed) {
        return std::nullopt;
    }
    return BadgeGlyph {QStringLiteral("checkmark.circle.fill"), BadgeTint::green, 1,
        QStringLiteral("Reviewed \u2014 stays quiet until you remove the mark")};
}

std::optional<BadgeGlyph> stagedBadge(StagedState state)
{
    // Covered-by-ancestor uses the outlined symbol at 0.7 opacity, so it reads weaker than an item
    // staged itself. notStaged breaks out to nullopt.
    switch (state) {
    case StagedState::notStaged: break;
    case StagedState::staged:
        return BadgeGlyph {
            QStringLiteral("trash.circle.fill"), BadgeTint::orange, 1, QStringLiteral("Staged for deletion")};
    case StagedState::coveredByAncestor:
        return BadgeGlyph {QStringLiteral("trash.circle"), BadgeTint::orange, 0.7,
            QStringLiteral("Inside a folder staged for deletion")};
    }
    return std::nullopt;
}

} // namespace bytemere
