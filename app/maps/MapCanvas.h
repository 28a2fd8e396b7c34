// What the three map canvases share: the pointer's point over the map and the hover card of the cell
// under it, built once per hovered cell and repainted only where the hover draws; a click on a cell
// selects its folder for the inspector and a double click zooms into it, both when the button is
// released inside the map. Each canvas says what its cells are: where they lie, what their cards show,
// where their hover outline paints and which folder a click on them reaches.
#pragma once

#include "app/maps/HoverCard.h"
#include "app/maps/MapTap.h"

#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>

class QPainter;

namespace bytemere {

class AppModel;
class DirNode;

class MapCanvas : public QWidget {
    Q_OBJECT

public:
    [[nodiscard]] const std::optional<QPointF>& hoverPoint() const noexcept { return hover_; }
    // Moves the pointer's point (absent: the pointer left), repainting only what the hover drew before
    // and draws now.
    void setHoverPoint(const std::optional<QPointF>& point);
    // What the hover card shows for the cell under the pointer; none when the pointer is off every cell.
    [[nodiscard]] std::optional<HoverCardContent> hoverCardContent();
    // Where the card goes; absent without one.
    [[nodiscard]] std::optional<QRectF> hoverCardRect();
    // What the hover paints now: the hovered cell's outline and the card with its shadow.
    [[nodiscard]] QRegion hoverRegion();
    // A click at `point`: a single click selects the folder of the cell, a double click zooms into it
    // where the cell allows. Cells without a folder do nothing.
    void clickAt(QPointF point, bool doubleClick);

protected:
    // The folder a click on a cell reaches, and whether a double click zooms into it.
    struct CellFolder {
        const DirNode* node = nullptr;
        bool zooms = false;
    };

    // `app` must outlive the canvas.
    MapCanvas(AppModel& app, QWidget* parent);

    [[nodiscard]] AppModel& app() const noexcept { return app_; }

    // The cell under `point`, by index into the canvas's current cells.
    [[nodiscard]] virtual std::optional<std::size_t> cellAt(QPointF point) = 0;
    // A number that changes whenever the cells change, so a card of the old cells is not shown again.
    [[nodiscard]] virtual std::uint64_t cellsGeneration() = 0;
    [[nodiscard]] virtual HoverCardContent cardContent(std::size_t index) = 0;
    // What painting the hover outline of the cell touches.
    [[nodiscard]] virtual QRegion outlineRegion(std::size_t index) = 0;
    // None when clicks on the cell do nothing.
    [[nodiscard]] virtual std::optional<CellFolder> folderOf(std::size_t index) = 0;

    // The card and the folder of a box of the block treemap or the icicle chart: a box that gathers
    // small items shows no safety and takes no clicks; a box with a folder shows the path of the folder
    // its id names in this scan, and only a folder's own box zooms.
    template <class Box>
    [[nodiscard]] HoverCardContent boxCard(const Box& box) const
    {
        HoverCardContent content {box.name, box.bytes, box.category, box.safety, std::nullopt};
        if (box.kind == Box::Kind::aggregate) {
            content.safety.reset();
        }
        addFolderPath(content, box.nodeID);
        return content;
    }
    template <class Box>
    [[nodiscard]] std::optional<CellFolder> boxFolder(const Box& box) const
    {
        if (!box.nodeID) {
            return std::nullopt;
        }
        return CellFolder {folderForID(*box.nodeID), box.kind == Box::Kind::directory};
    }

    [[nodiscard]] std::optional<std::size_t> hoveredIndex();
    // Paints the card of the hovered cell, if any.
    void paintHoverCard(QPainter& painter);
    // The fonts or palette changed: the card is built again.
    void forgetHoverCard() noexcept { card_.reset(); }

    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    [[nodiscard]] const HoverCard* hoverCard();
    [[nodiscard]] const DirNode* folderForID(std::uint32_t id) const;
    // The path of the folder with `id`, and whether it could be read; nothing without such a folder.
    void addFolderPath(HoverCardContent& content, std::optional<std::uint32_t> id) const;

    AppModel& app_;
    std::optional<QPointF> hover_;
    MapTap tap_;
    // The card of the hovered cell, built when another cell is hovered or the cells changed.
    std::optional<HoverCard> card_;
    std::size_t cardIndex_ = 0;
    std::uint64_t cardGeneration_ = 0;
    std::uint64_t cardScan_ = 0;
};

} // namespace bytemere
