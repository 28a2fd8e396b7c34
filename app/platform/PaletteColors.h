// The edge between the model's colours and hatching and what QPainter draws.
#pragma once

#include "app/model/common/HsbColor.h"
#include "app/model/common/SafetyPresentation.h"

#include <QColor>
#include <QPainterPath>
#include <QRectF>

namespace bytemere {

// The sRGB colour of `color`, opacity included.
[[nodiscard]] QColor toQColor(const HsbColor& color);
[[nodiscard]] QColor toQColor(const RgbColor& color);
[[nodiscard]] QColor toQColor(NamedColor color, double opacity = 1);

// `color` with its opacity scaled by `opacity` (0 to 1): the faded tones of secondary text and tracks.
[[nodiscard]] QColor withOpacity(QColor color, double opacity);

// hatchPath's lines as one path, ready to be clipped and stroked.
[[nodiscard]] QPainterPath hatchPainterPath(const QRectF& rect);

} // namespace bytemere
