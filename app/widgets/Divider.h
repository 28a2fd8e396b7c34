// The horizontal line between sections of a panel, sheet or list.
#pragma once

#include <QFrame>

namespace bytemere {

// How the line is drawn: the style's sunken rule, a flat line in the palette's mid tone, or a flat line
// in the faintest (quaternary) text colour.
enum class DividerLine { sunken, mid, faint };

[[nodiscard]] QFrame* divider(QWidget* parent, DividerLine line = DividerLine::sunken);

} // namespace bytemere
