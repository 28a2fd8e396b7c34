// The "Voronoi" mode: the scope folder as a weighted Voronoi treemap, one polygonal cell per large
// child folder sized by its bytes, the larger cells divided again among their own children. A layout
// round on a timer keeps the map in step with the scanned tree, so it settles while a scan still runs;
// the relaxation itself runs on a pool thread, so the window never waits for it. A spinner marks the
// cell of the folder being scanned. Hovering shows the hover card, a click selects a folder for the
// inspector, a double click zooms into it; the map legend stands below.
#pragma once

#include "app/maps/MapCanvas.h"
#include "app/maps/MapLayers.h"
#include "app/model/maps/VoronoiMapCell.h"
#include "app/model/maps/VoronoiModel.h"

#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

class AppModel;
class BusyIndicator;

// The cells whose labels the map draws, by index, in the order they were placed: cells large enough,
// largest first, each left out when its label would come within a few points of one placed before. A
// cell divided into nested cells carries its label as a title, on a tab of its own colour, so a
// folder's name never reads as its child's.
[[nodiscard]] std::vector<std::size_t> voronoiLabels(const std::vector<VoronoiMapCell>& cells);

// The spinner on the cell of the folder being scanned: a small spinner on a dark disc, clear of the
// canvas edges. It takes no clicks.
class ScanningIndicator final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 5;
    static constexpr int spinnerSize = 16;
    static constexpr double edge = 16; // the disc's centre stays this far inside the canvas
    static constexpr double raise = 26; // and this far above the cell's centroid

    explicit ScanningIndicator(QWidget* parent = nullptr);

    // Where the disc's centre goes for a cell centred at `centroid` on a canvas of `canvas`.
    [[nodiscard]] static QPointF centreFor(QPointF centroid, QSizeF canvas);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BusyIndicator* spinner_;
};

// The map: paints the model's cells, the hover outline, the labels and the hover card, and turns
// clicks into selection and zoom.
class VoronoiCanvas final : public MapCanvas {
    Q_OBJECT

public:
    // `app` and `model` must outlive the canvas.
    VoronoiCanvas(AppModel& app, VoronoiModel& model, QWidget* parent = nullptr);

    [[nodiscard]] const ScanningIndicator& scanningIndicator() const noexcept { return *indicator_; }
    // Shows the spinner on the cell of the folder being scanned, or hides it.
    void placeScanningIndicator();

protected:
    [[nodiscard]] std::optional<std::size_t> cellAt(QPointF point) override;
    [[nodiscard]] std::uint64_t cellsGeneration() override { return cellsGeneration_; }
    [[nodiscard]] HoverCardContent cardContent(std::size_t index) override;
    [[nodiscard]] QRegion outlineRegion(std::size_t index) override;
    [[nodiscard]] std::optional<CellFolder> folderOf(std::size_t index) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    VoronoiModel& model_;
    ScanningIndicator* indicator_;
    // Raised whenever the model's cells change.
    std::uint64_t cellsGeneration_ = 0;
    // The cells, then the labels, drawn once per change of the cells; the pointer's outline and card go
    // between and over them.
    MapLayers layers_;
};

class VoronoiMapView final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* hint = "Hover for details \xC2\xB7 double-click to zoom in";
    static constexpr int scanningRoundInterval = 200; // milliseconds between rounds while a scan runs
    static constexpr int idleRoundInterval = 300;

    // `app` must outlive the view.
    explicit VoronoiMapView(AppModel& app, QWidget* parent = nullptr);

    [[nodiscard]] VoronoiModel& model() noexcept { return model_; }
    [[nodiscard]] VoronoiCanvas& canvas() const noexcept { return *canvas_; }
    // The time until the next round, as the scan's state asks for it.
    [[nodiscard]] int roundInterval() const;
    [[nodiscard]] bool isRunningRounds() const { return rounds_.isActive(); }
    // One layout round now: the current scope, tree and canvas size go to the model, which relaxes on
    // a pool thread when anything changed.
    void layoutRound();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    AppModel& app_;
    VoronoiModel model_;
    VoronoiCanvas* canvas_;
    QTimer rounds_;
};

} // namespace bytemere
