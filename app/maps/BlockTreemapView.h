// The "Treemap" mode: the block treemap of the scope folder above the map legend.
#pragma once

#include <QWidget>

namespace bytemere {

class AppModel;
class BlockTreemapCanvas;
class MapLegendFooter;

class BlockTreemapView final : public QWidget {
    Q_OBJECT

public:
    explicit BlockTreemapView(AppModel& app, QWidget* parent = nullptr);

    [[nodiscard]] BlockTreemapCanvas& canvas() const noexcept { return *canvas_; }
    [[nodiscard]] MapLegendFooter& legend() const noexcept { return *legend_; }

private:
    BlockTreemapCanvas* canvas_ = nullptr;
    MapLegendFooter* legend_ = nullptr;
};

} // namespace bytemere
