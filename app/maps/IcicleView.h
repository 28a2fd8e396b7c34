// The "Icicle" mode: the scope folder as rows of bars, each folder's children hanging below it within
// its width, with the hover card over the bar under the pointer and the map legend below. A click
// selects a folder for the inspector, a double click zooms into it.
#pragma once

#include "app/maps/HoverCard.h"
#include "app/maps/MapTap.h"
#include "app/model/maps/IcicleLayout.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace bytemere {

class AppModel;

// The chart itself: lays out on demand from the app-wide model (cached until the scope, tree version,
// scan or size change) and paints the bars, the hover outline, the labels and the hover card.
class IcicleChart final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the chart.
    explicit IcicleChart(AppModel& app, QWidget* parent = nullptr);

    // The bars at the chart's current size.
    [[nodiscard]] const std::vector<IcicleCell>& cells();
    [[nodiscard]] const std::optional<QPointF>& hoverPoint() const noexcept { return hoverPoint_; }
    // What the hover card shows for the bar under the pointer; none when the pointer is off every bar.
    [[nodiscard]] std::optional<HoverCardContent> hoverCardContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // A click that ended at `point`: selects the folder under it, or zooms into it on a double click.
    void tap(QPointF point, bool isDoubleClick);

    AppModel& app_;
    IcicleLayoutStore store_;
    std::optional<QPointF> hoverPoint_;
    MapTap tap_;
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
