// The drawing of the block treemap: the scope folder's nested boxes, the outline of the box under the
// pointer with its hover card, a click that selects a folder and a double click that zooms into it.
#pragma once

#include "app/maps/MapCanvas.h"
#include "app/maps/MapLayers.h"
#include "app/model/maps/BlockTreemapCell.h"
#include "app/model/maps/BlockTreemapLayoutStore.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;

class BlockTreemapCanvas final : public MapCanvas {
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

protected:
    [[nodiscard]] std::optional<std::size_t> cellAt(QPointF point) override;
    [[nodiscard]] std::uint64_t cellsGeneration() override { return store_.layoutCount(); }
    [[nodiscard]] HoverCardContent cardContent(std::size_t index) override;
    [[nodiscard]] QRegion outlineRegion(std::size_t index) override;
    [[nodiscard]] std::optional<CellFolder> folderOf(std::size_t index) override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    BlockTreemapLayoutStore store_;
    // Passes 1 and 3 drawn once per layout; the hover is painted between them.
    MapLayers layers_;
};

} // namespace bytemere
