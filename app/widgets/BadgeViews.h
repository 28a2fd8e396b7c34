// The reviewed and staged marks as small glyphs for inspectors and panes: one symbol with a hover help
// text. A neutral state hides the badge, so it takes no room in its layout.
#pragma once

#include "app/model/common/BadgeGlyph.h"

#include <QLabel>

#include <optional>

namespace bytemere {

class BadgeLabel : public QLabel {
    Q_OBJECT

public:
    static constexpr int glyphSide = 13;

    explicit BadgeLabel(QWidget* parent = nullptr);

    [[nodiscard]] const std::optional<BadgeGlyph>& glyph() const noexcept { return glyph_; }

protected:
    void showGlyph(std::optional<BadgeGlyph> glyph);

private:
    std::optional<BadgeGlyph> glyph_;
};

class ReviewBadge final : public BadgeLabel {
    Q_OBJECT

public:
    explicit ReviewBadge(ReviewState state = ReviewState::notReviewed, QWidget* parent = nullptr);
    void setState(ReviewState state);
};

class StagedBadge final : public BadgeLabel {
    Q_OBJECT

public:
    explicit StagedBadge(StagedState state = StagedState::notStaged, QWidget* parent = nullptr);
    void setState(StagedState state);
};

// The colour a badge's symbol is drawn in, its opacity included.
[[nodiscard]] QColor badgeColor(const BadgeGlyph& glyph);

} // namespace bytemere
