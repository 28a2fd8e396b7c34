// What the maps share about labels on their cells: which text colour reads on a cell's fill, and which
// labels to leave out so that none covers another.
#pragma once

#include <QColor>
#include <QPalette>
#include <QRectF>

#include <cstddef>
#include <vector>

namespace bytemere {

// What shows behind a map's cells: the text background at opacity 0.4 over the window.
[[nodiscard]] QColor mapCanvasBackground(const QPalette& palette);

// Whether a label over `fill`, painted over `background`, takes dark ink (black at 0.85) rather than
// white: the rule of labelInk, for every map.
[[nodiscard]] bool wantsDarkLabel(const QColor& fill, const QColor& background);

// The labels to draw, by index into `rects`: the candidates taken in `order`, each kept unless its
// rectangle comes within `clearance` of one kept before it (overlaps it, for no clearance).
[[nodiscard]] std::vector<std::size_t> labelsWithoutOverlap(
    const std::vector<QRectF>& rects, const std::vector<std::size_t>& order, double clearance = 0);

} // namespace bytemere
