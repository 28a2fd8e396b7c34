/*
 * Paints the icon once into a transparent 256-pixel pixmap: a rounded tile filled with a vertical
 * gradient, then three thick ring-chart arcs laid end to end.
 */
#include "app/widgets/ApplicationIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <utility>

namespace bytemere {

QIcon applicationIcon()
{
    constexpr int side = 256;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    // A 16-pixel margin on each side leaves a 224-pixel tile with 48-pixel corners.
    tile.addRoundedRect(QRectF(16, 16, side - 32, side - 32), 48, 48);
    QLinearGradient background(0, 16, 0, side - 16);
    background.setColorAt(0, QColor::fromRgb(70, 86, 110));
    background.setColorAt(1, QColor::fromRgb(34, 42, 58));
    painter.fillPath(tile, background);
    // Three arcs of a ring chart: the biggest users of a disk at a glance.
    const QRectF ring(64, 64, 128, 128);
    const std::array<std::pair<int, QColor>, 3> parts {{
        {200, QColor::fromRgb(255, 149, 0)},
        {100, QColor::fromRgb(52, 199, 89)},
        {60, QColor::fromRgb(10, 132, 255)},
    }};
    // Angles are in sixteenths of a degree, so 90*16 starts at twelve o'clock. Each negative span
    // runs clockwise from where the last ended, and 200 + 100 + 60 closes the full 360-degree
    // ring.
    int start = 90 * 16;
    for (const auto& [span, color] : parts) {
        QPen pen(color, 28, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawArc(ring, start, -span * 16);
        start -= span * 16;
    }
    return QIcon(pixmap);
}

} // namespace bytemere
