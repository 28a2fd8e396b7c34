// The two pictures a map canvas paints from: its cells over the map's background, and their labels,
// which go above the hover outline. They are drawn again only when what they were drawn for changes,
// so moving the pointer repaints no cell.
#pragma once

#include <QPixmap>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace bytemere {

class MapLayers {
public:
    using Paint = std::function<void(QPainter&)>;

    // Draws both pictures for `canvas` again unless its layout (`layout`, a number that changes with
    // each new layout, and `cellCount`), size, pixel ratio and palette are those of the last drawing.
    void ensure(const QWidget& canvas, std::uint64_t layout, std::size_t cellCount, const Paint& paintCells,
        const Paint& paintLabels);
    // The fonts or the style changed: the next ensure() draws again.
    void invalidate() noexcept { key_.reset(); }

    [[nodiscard]] const QPixmap& cells() const noexcept { return cells_; }
    [[nodiscard]] const QPixmap& labels() const noexcept { return labels_; }

private:
    struct Key {
        std::uint64_t layout = 0;
        std::size_t cellCount = 0;
        QSize size;
        qreal ratio = 0;
        qint64 paletteKey = 0;

        bool operator==(const Key&) const = default;
    };

    std::optional<Key> key_;
    QPixmap cells_;
    QPixmap labels_;
};

} // namespace bytemere
