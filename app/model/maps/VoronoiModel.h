// The Voronoi map of the scope folder: a weighted Voronoi treemap of its largest children, kept between
// layout rounds so the picture changes smoothly while a scan grows the tree, and the drawable cells of
// two levels (the children, and inside each large enough child its own children).
#pragma once

#include "app/model/maps/VoronoiItems.h"
#include "app/model/maps/VoronoiMapCell.h"
#include "app/model/maps/VoronoiMapCellInfo.h"
#include "app/model/maps/VoronoiNestCache.h"
#include "app/model/maps/VoronoiRelaxer.h"
#include "app/model/session/DirNode.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/voronoi/VoronoiCell.h"
#include "core/voronoi/VoronoiSite.h"
#include "core/voronoi/VoronoiTreemap.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bytemere {

// Lives on the main thread. The view drives it from a repeating layout task: each round it calls
// `round` (or `update` then `relax`) with the scope folder, the recognizer database and the canvas size,
// and redraws when renderCells changes. Every property notifies only when its value changes.
//
// Relaxing the largest map takes longer than a frame (a fresh top level of 43 sites and some thirty
// nested layouts of 17), so with `setRelaxOnWorker(true)` a round only reads the tree on the main
// thread and the relaxer works on a copy of the map on a pool thread; the result is applied on the main
// thread when it comes back, or dropped when the map changed meanwhile (the next round starts afresh).
// Destroying the model never waits for a relaxation under way.
//
// The model holds pointers to the DirNodes of the scope's children from `update` until the `relax` that
// follows it in the same round, which reads them and lets go of them: between rounds it holds only
// values and folder ids, so a folder that leaves the tree meanwhile is never reached. The database
// given to `update` must outlive the model's next `relax`.
class VoronoiModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::vector<bytemere::VoronoiMapCell> renderCells READ renderCells NOTIFY renderCellsChanged)
    Q_PROPERTY(std::vector<bytemere::VoronoiCell> topCells READ topCells NOTIFY topCellsChanged)
    Q_PROPERTY(bytemere::VoronoiModel::MapSize size READ size NOTIFY sizeChanged)
    Q_PROPERTY(std::optional<std::uint32_t> scopeID READ scopeID NOTIFY scopeIDChanged)
    Q_PROPERTY(bool haveScope READ haveScope NOTIFY haveScopeChanged)
    Q_PROPERTY(std::string signature READ signature NOTIFY signatureChanged)
    Q_PROPERTY(bool dirty READ dirty NOTIFY dirtyChanged)

public:
    struct MapSize {
        double width = 0;
        double height = 0;

        bool operator==(const MapSize&) const = default;
    };

    static constexpr int topM = 42; // folders shown at the top level before gathering the rest
    static constexpr int nestTopM = 16; // folders shown inside a nested cell
    static constexpr double minimumCanvas = 40; // a canvas this small or smaller in either direction is ignored

    // Relaxes on a worker of its own; or on `relaxations`, which must outlive the model.
    explicit VoronoiModel(QObject* parent = nullptr);
    explicit VoronoiModel(WorkerPool& relaxations, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(VoronoiModel)

    // --- Observed state

    [[nodiscard]] const std::vector<VoronoiMapCell>& renderCells() const noexcept { return renderCells_; }
    [[nodiscard]] const std::vector<VoronoiCell>& topCells() const noexcept { return topCells_; }
    [[nodiscard]] MapSize size() const noexcept { return size_; }
    [[nodiscard]] std::optional<std::uint32_t> scopeID() const noexcept { return scopeID_; }
    [[nodiscard]] bool haveScope() const noexcept { return haveScope_; }
    [[nodiscard]] const std::string& signature() const noexcept { return signature_; }
    [[nodiscard]] bool dirty() const noexcept { return dirty_; }

    // The top level's treemap; absent while there is nothing to show.
    [[nodiscard]] const std::optional<VoronoiTreemap>& map() const noexcept { return map_; }
    [[nodiscard]] const std::unordered_map<std::int64_t, VoronoiMapCellInfo>& topInfo() const noexcept
    {
        return topInfo_;
    }
    // The heads `update` chose, until the next `relax` or `relaxInBackground` lets go of them.
    [[nodiscard]] const std::unordered_map<std::int64_t, const DirNode*>& topHeadByID() const noexcept
    {
        return topHeadByID_;
    }
    [[nodiscard]] const VoronoiNestCache& nestCache() const noexcept { return nestCache_; }

    // --- Rounds

    // Brings the map in line with the scope, its children and the canvas: a new scope seeds a fresh
    // map, a resize rescales it, changed items reseed it keeping the surviving sites. Nothing happens
    // without a scope or on a canvas of 40 points or less in either direction.
    void update(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height);
    // When the map changed, relaxes it and rebuilds topCells and renderCells; otherwise does nothing.
    void relax();
    // As `relax`, on a pool thread; does nothing while a relaxation of the map as it stands is under way.
    void relaxInBackground();
    [[nodiscard]] bool isRelaxing() const noexcept { return relaxer_.isRelaxing(); }
    // Whether `round` relaxes on a pool thread; off at first.
    void setRelaxOnWorker(bool onWorker) noexcept { relaxOnWorker_ = onWorker; }
    // One layout round of the view: `update` then `relax`, except that the model is first cleared when
    // the scan identity changed (folder ids restart with every scan), and the round is skipped when
    // neither the scope, the tree version, the canvas, the scan nor the database changed since the last.
    void round(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height,
        std::int64_t treeVersion, std::uint64_t scanIdentity);
    // Makes the next `round` run even when nothing it compares changed; for a replaced recognizer
    // database, which the view gives at the same address.
    void invalidateRound() noexcept { lastRound_.reset(); }
    // Back to the empty state.
    void clear();

    // --- Questions of the view, over renderCells

    // The deepest cell whose polygon contains the point; its drawn inset does not matter.
    [[nodiscard]] std::optional<VoronoiMapCell> hitTest(double x, double y) const;
    // The deepest cell whose folder is the scanned path or holds it (the first of equal depth).
    [[nodiscard]] std::optional<VoronoiMapCell> cellForScanPath(std::string_view path) const;

signals:
    void renderCellsChanged();
    void topCellsChanged();
    void sizeChanged();
    void scopeIDChanged();
    void haveScopeChanged();
    void signatureChanged();
    void dirtyChanged();

private:
    struct RoundKey {
        std::optional<std::uint32_t> scopeID;
        std::int64_t treeVersion = 0;
        double width = 0;
        double height = 0;
        std::uint64_t scanIdentity = 0;
        const HeuristicsDatabase* heuristics = nullptr;

        bool operator==(const RoundKey&) const = default;
    };

    void rescale(double width, double height);
    void reseed(const std::vector<VoronoiItem>& items);
    // The sources of the nested layouts of the top level's heads, read from the tree, by site id; the
    // heads are let go of.
    [[nodiscard]] std::unordered_map<std::int64_t, VoronoiItems::NestSource> takeTopNestSources();
    void apply(VoronoiRelaxer::Result result);
    void finishBackgroundRelax();

    void setRenderCells(std::vector<VoronoiMapCell> cells);
    void setTopCells(std::vector<VoronoiCell> cells);
    void setSize(MapSize size);
    void setScopeID(std::optional<std::uint32_t> id);
    void setHaveScope(bool have);
    void setSignature(std::string signature);
    void setDirty(bool dirty);

    std::vector<VoronoiMapCell> renderCells_;
    std::optional<VoronoiTreemap> map_;
    std::vector<VoronoiCell> topCells_;
    std::unordered_map<std::int64_t, VoronoiMapCellInfo> topInfo_;
    std::unordered_map<std::int64_t, const DirNode*> topHeadByID_;
    MapSize size_;
    std::optional<std::uint32_t> scopeID_;
    bool haveScope_ = false;
    std::string signature_;
    bool dirty_ = false;
    const HeuristicsDatabase* heuristics_ = nullptr;
    VoronoiNestCache nestCache_;
    std::optional<RoundKey> lastRound_;
    std::optional<std::uint64_t> scanIdentity_;
    bool relaxOnWorker_ = false;
    VoronoiRelaxer relaxer_;
};

} // namespace bytemere
