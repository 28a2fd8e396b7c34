/*
 * Two icon sources: shellIcon maps a symbol name to a freedesktop theme icon name by a linear
 * search of a fixed table, and applicationIcon paints the app's icon from scratch on a 256-pixel
 * pixmap.
 */
#include "app/windows/ShellIcons.h"

#include <array>
#include <utility>

namespace bytemere {

QIcon shellIcon(std::string_view symbol)
{
    static constexpr std::array<std::pair<std::string_view, const char*>, 9> names {{
        {"house", "user-home-symbolic"},
        {"internaldrive", "drive-harddisk-system-symbolic"},
        {"externaldrive", "drive-harddisk-usb-symbolic"},
        {"chevron.right", "go-next-symbolic"},
        {"lock.fill", "changes-prevent-symbolic"},
        {"arrow.clockwise", "view-refresh-symbolic"},
        {"exclamationmark.triangle.fill", "dialog-warning-symbolic"},
        {"sidebar.left", "sidebar-show-symbolic"},
        {"sidebar.right", "sidebar-show-right-symbolic"},
    }};
    for (const auto& [name, themeName] : names) {
        if (name == symbol) {
            return QIcon::fromTheme(QLatin1String(themeName));
        }
    }
    // An unknown symbol, and a known one the current theme lacks, both end in a null QIcon.
    return {};
}

} // namespace bytemere

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace bytemere {

QIcon applicationIcon()
{
    constexpr int side = 256;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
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
    // Qt arc angles are sixteenths of a degree counted anticlockwise from 3 o'clock; 90 * 16
    // starts at the top, and the negative span runs clockwise.
    int start = 90 * 16;
    for (const auto& [span, color] : parts) {
        QPen pen(color, 28, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawArc(ring, start, -span * 16);
        // Each arc starts where the last ended: 200, 100 and 60 degrees add up to 360, so the
        // three close the ring back at the top.
        start -= span * 16;
    }
    return QIcon(pixmap);
}

} // namespace bytemere
