// The "Icicle" mode: the scope folder as rows of bars, each folder's children hanging below it within
// its width, with the hover card over the bar under the pointer and the map legend below. A click
// selects a folder for the inspector, a double click zooms into it.
#pragma once

#include "app/maps/MapCanvas.h"
#include "app/maps/MapLayers.h"
#include "app/model/maps/IcicleLayout.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

class AppModel;

// The chart itself: lays out on demand from the app-wide model (cached until the scope, tree version,
// scan or size change) and paints the bars, the hover outline, the labels and the hover card.
class IcicleChart final : public MapCanvas {
    Q_OBJECT

public:
    // `app` must outlive the chart.
    explicit IcicleChart(AppModel& app, QWidget* parent = nullptr);

    // The bars at the chart's current size.
    [[nodiscard]] const std::vector<IcicleCell>& cells();

protected:
    [[nodiscard]] std::optional<std::size_t> cellAt(QPointF point) override;
    [[nodiscard]] std::uint64_t cellsGeneration() override { return store_.layoutCount; }
    [[nodiscard]] HoverCardContent cardContent(std::size_t index) override;
    [[nodiscard]] QRegion outlineRegion(std::size_t index) override;
    [[nodiscard]] std::optional<CellFolder> folderOf(std::size_t index) override;

    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    IcicleLayoutStore store_;
    // The bars, then the labels, drawn once per layout; the hover outline goes between them.
    MapLayers layers_;
};

class IcicleView final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* hint = "Each row is one level deeper \xC2\xB7 double-click to zoom in";

    explicit IcicleView(AppModel& app, QWidget* parent = nullptr);

    [[nodiscard]] IcicleChart& canvas() const noexcept { return *chart_; }

private:
    IcicleChart* chart_;
};

} // namespace bytemere
