// The drawing of the block treemap: the scope folder's nested boxes, the outline of the box under the
// pointer with its hover card, a click that selects a folder and a double click that zooms into it.
#pragma once

#include "app/maps/HoverCard.h"
#include "app/model/maps/BlockTreemapCell.h"
#include "app/model/maps/BlockTreemapLayoutStore.h"

#include <QPixmap>
#include <QPointF>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;

class BlockTreemapCanvas final : public QWidget {
    Q_OBJECT

public:
    // Boxes are drawn only on a canvas larger than this in both directions.
    static constexpr double minimumSide = 40;

    explicit BlockTreemapCanvas(AppModel& app, QWidget* parent = nullptr);

    // The scope folder: the node of the app's scope id, the scan's root without one; nullptr when the
    // scope id names no folder of this scan.
    [[nodiscard]] const DirNode* scopeFolder() const;
    // The boxes for the current scan, scope, tree version and size, laid out again only when one of
    // those changed; empty without a scope folder or on a canvas too small.
    [[nodiscard]] const std::vector<BlockTreemapCell>& cells();
    [[nodiscard]] const BlockTreemapLayoutStore& store() const noexcept { return store_; }

    [[nodiscard]] const std::optional<QPointF>& hoverPoint() const noexcept { return hover_; }
    // Moves the pointer's point (absent: the pointer left), repainting only what the hover drew before
    // and draws now.
    void setHoverPoint(const std::optional<QPointF>& point);
    // The card for the box under the pointer, and where it goes; absent without one.
    [[nodiscard]] std::optional<HoverCardContent> hoverCardContent();
    [[nodiscard]] std::optional<QRectF> hoverCardRect();
    // What the hover paints now: the hovered box's outline and the card with its shadow.
    [[nodiscard]] QRegion hoverRegion();

    // A click at `point`: a single click selects the folder of the box, a double click zooms into a
    // folder box. Boxes that gather small items do nothing.
    void clickAt(QPointF point, bool doubleClick);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // What the cached pictures were drawn for.
    struct PictureKey {
        std::uint64_t layoutCount = 0;
        bool empty = true;
        QSize size;
        qreal ratio = 0;
        qint64 paletteKey = 0;

        bool operator==(const PictureKey&) const = default;
    };

    [[nodiscard]] std::optional<std::size_t> hoveredIndex();
    [[nodiscard]] const HoverCard* hoverCard();
    void ensurePictures(const std::vector<BlockTreemapCell>& cells);

    AppModel& app_;
    BlockTreemapLayoutStore store_;
    std::optional<QPointF> hover_;
    // Passes 1 and 3 drawn once per layout; the hover is painted between them.
    QPixmap cellsPicture_;
    QPixmap labelsPicture_;
    std::optional<PictureKey> pictureKey_;
    // The card of the hovered box, built when another box is hovered.
    std::optional<HoverCard> card_;
    std::optional<std::size_t> cardIndex_;
    std::uint64_t cardLayout_ = 0;
    quint64 cardScan_ = 0;
};

} // namespace bytemere
