/*
 * Draws the review and staged badges. Each setState maps its state to an optional glyph.
 * BadgeLabel then either paints that glyph's symbol in its tint and opacity, with its help text as
 * the tooltip, or clears and hides itself when there is no glyph.
 */
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/BadgeViews.h"

#include "app/model/common/PlainText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Typography.h"

namespace bytemere {

QColor badgeColor(const BadgeGlyph& glyph)
{
    // The desktop's green of success marks and orange of warnings.
    QColor tint = glyph.tint == BadgeTint::green ? QColor(52, 199, 89) : typography::orange();
    // The glyph's opacity scales the tint's own alpha: a tint at alpha 1 with opacity 0.5 is drawn
    // at 0.5.
    tint.setAlphaF(static_cast<float>(tint.alphaF() * glyph.opacity));
    return tint;
}

BadgeLabel::BadgeLabel(QWidget* parent)
    : QLabel(parent)
{
    setFixedSize(glyphSide, glyphSide);
    hide();
}

void BadgeLabel::showGlyph(std::optional<BadgeGlyph> glyph)
{
    // An unchanged glyph leaves the pixmap, tooltip and visibility as they are.
    if (glyph_ == glyph) {
        return;
    }
    glyph_ = std::move(glyph);
    if (!glyph_) {
        clear();
        setToolTip({});
        hide();
        return;
    }
    setPixmap(symbolPixmap(glyph_->symbol, glyphSide, badgeColor(*glyph_), devicePixelRatioF()));
    setPlainToolTip(*this, glyph_->helpText);
    show();
}

ReviewBadge::ReviewBadge(ReviewState state, QWidget* parent)
    : BadgeLabel(parent)
{
    setState(state);
}

void ReviewBadge::setState(ReviewState state)
{
    showGlyph(reviewBadge(state));
}

StagedBadge::StagedBadge(StagedState state, QWidget* parent)
    : BadgeLabel(parent)
{
    setState(state);
}

void StagedBadge::setState(StagedState state)
{
    showGlyph(stagedBadge(state));
}

} // namespace bytemere
