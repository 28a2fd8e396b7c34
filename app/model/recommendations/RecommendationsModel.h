// The recommendations list as a flat list model: one header row per recommendation group and, for an
// open group, one row per instance below it; the summary bar's totals; the single selection, read from
// and written to the app-wide model (a selected group, else the inspector target's row); the arrow
// keys, the double click and the context menus. Recomputed from the app-wide model whenever the scan's
// instances, the review marks or the staging list change; the view over it only draws and forwards input.
#pragma once

#include "app/model/app/Recommendation.h"
#include "app/model/common/OutlineMove.h"
#include "app/model/common/SafetyPresentation.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/recommendations/RecommendationMenu.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "core/decisions/ReviewState.h"
#include "core/decisions/StagedState.h"

#include <QAbstractListModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

// The identity of a row: a group header by its rule id, an instance row by its absolute path.
struct RecommendationRowID {
    enum class Kind : std::uint8_t { group, instance };

    Kind kind = Kind::group;
    std::string text;

    [[nodiscard]] static RecommendationRowID group(std::string ruleID) { return {Kind::group, std::move(ruleID)}; }
    [[nodiscard]] static RecommendationRowID instance(std::string path) { return {Kind::instance, std::move(path)}; }

    bool operator==(const RecommendationRowID&) const = default;
};

// What a group header shows.
struct RecommendationHeader {
    std::string ruleID;
    QString title;
    QString explanation;
    FileCategory category = FileCategory::other;
    QString safetyPhrase;
    NamedColor safetyColor = NamedColor::gray;
    QString countText; // "3 · 1.2 GB"
    bool isExpanded = false;

    bool operator==(const RecommendationHeader&) const = default;
};

// What an instance row shows (also the rows of the summary pane).
struct RecommendationRow {
    CategoryInstance instance;
    ReviewState reviewState = ReviewState::notReviewed;
    StagedState stagedState = StagedState::notStaged;
    QString pathText; // the absolute path, home written as "~"
    QString sizeText;

    [[nodiscard]] double opacity() const noexcept { return reviewState == ReviewState::reviewed ? 0.55 : 1.0; }
    // What a screen reader says after the row's name and size: "Reviewed" for a reviewed row (shown
    // dimmed), then the path.
    [[nodiscard]] QString accessibleDescription() const;

    bool operator==(const RecommendationRow&) const = default;
};

class RecommendationsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using Move = OutlineMove;

    // A group of this many instances or more, and the summary bar once the groups hold as many, are
    // summed up on a worker.
    static constexpr std::size_t sumsOnWorkerFrom = 4096;

    // `app` must outlive the model.
    explicit RecommendationsModel(AppModel& app, QObject* parent = nullptr);
    ~RecommendationsModel() override;
    Q_DISABLE_COPY_MOVE(RecommendationsModel)

    // --- The list

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display and accessible text: a header's title or an instance's name; accessible description of a
    // header: "Collapse" when open, else "Expand".
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] RecommendationRowID rowID(int row) const;
    [[nodiscard]] bool isHeader(int row) const { return at(static_cast<std::size_t>(row)).isHeader; }
    // The row with this id; -1 when it is not shown. The first shown for a path is found by a search
    // through its open groups, remembered until that group's instances change.
    [[nodiscard]] int rowOf(const RecommendationRowID& id) const;
    // A large group's count is shown alone until its first sums come from the worker; after that, the
    // last sums until the next.
    [[nodiscard]] RecommendationHeader header(int row) const;
    [[nodiscard]] RecommendationRow instanceRow(int row) const;

    // The groups as last computed, in display order.
    [[nodiscard]] const std::vector<Recommendation>& groups() const noexcept { return groups_; }
    // No groups: the pane shows "No recommendations".
    [[nodiscard]] bool isEmpty() const noexcept { return groups_.empty(); }
    // Empty until the first sums of large groups come from the worker; after that, the last sums.
    [[nodiscard]] QString summaryText() const;

    // "Show reviewed": also list the instances under review marks (dimmed).
    [[nodiscard]] bool showReviewed() const noexcept { return showReviewed_; }
    void setShowReviewed(bool value);

    // --- Opening and closing

    [[nodiscard]] const std::set<std::string, std::less<>>& expanded() const noexcept { return expanded_; }
    void toggleExpanded(const std::string& ruleID);

    // --- Selection

    // The selected group, else the inspector target's row (which need not be listed), else nothing.
    [[nodiscard]] std::optional<RecommendationRowID> selection() const;
    // A row chosen in the list: the list asks for the focus; an instance becomes the inspector target (the
    // group selection cleared), a group the selected group (the target kept).
    void setSelection(const std::optional<RecommendationRowID>& selection);
    // The pane leaves the screen: the group selection is cleared.
    void disappeared();
    // When the last rebuild took the selected row out of the list because the user marked it reviewed:
    // the row that stood after it and is still listed, else the nearest before it. Nothing when rows left
    // for anything else ("Show reviewed" turned off, a group closed, a new scan): the selection stays
    // where the user left it, on no row while its row isn't listed.
    [[nodiscard]] const std::optional<RecommendationRowID>& markedSelectionNeighbour() const noexcept
    {
        return markedSelectionNeighbour_;
    }

    // --- Actions

    // Left and right arrows: right opens a selected group, left closes it, or from an instance row
    // selects the instance's group (left open). Nothing otherwise.
    void moveSelection(Move move);
    // Double click: opens or closes a group; nothing for an instance row.
    void primaryAction(const RecommendationRowID& id);
    // The context menu of a row: a group's staging items for its unreviewed instances; an instance's "Show
    // in Tree", staging and review items. Empty when the row is no longer listed.
    [[nodiscard]] RecommendationMenu rowMenu(const RecommendationRowID& id) const;
    void perform(const RecommendationMenuEntry& entry);

    // The first listed instance with this path, groups and instances in order.
    [[nodiscard]] std::optional<CategoryInstance> instanceForPath(const std::string& path) const;

signals:
    void focusRequested();
    // The selection (as `selection` reads it) may have changed.
    void selectionChanged();
    // The rows were rebuilt; the view applies the selection again.
    void rowsRebuilt();
    void emptyStateChanged();
    void showReviewedChanged();
    void summaryChanged();

private:
    // The rows as where each group's header stands: an open group's instances follow its header in
    // the group's order, so the rows are never written out one by one (an open group may list
    // hundreds of thousands of instances, and the rows are built again at each version of a scan).
    struct Rows {
        std::vector<std::size_t> headers;
        std::size_t count = 0;

        bool operator==(const Rows&) const = default;
    };
    struct Row {
        bool isHeader = true;
        std::size_t group = 0;
        std::size_t instance = 0; // instance rows only
    };
    // The last path found in a group, with the instances it was found in.
    struct FoundPath {
        InstanceList instances;
        std::string path;
        std::optional<std::size_t> at;
    };

    // What made the rows be built again: what is listed (a scan, the switch, a group opened or closed,
    // the staging list), or the review marks.
    enum class Rebuild : std::uint8_t { listing, reviewMarks };

    [[nodiscard]] static Row rowAt(const Rows& rows, std::size_t row);
    [[nodiscard]] Row at(std::size_t row) const { return rowAt(rows_, row); }
    [[nodiscard]] static RecommendationRowID idAt(
        const Rows& rows, const std::vector<Recommendation>& groups, std::size_t row);
    // Where `path` stands in the group at `group` of the groups shown.
    [[nodiscard]] std::optional<std::size_t> placeIn(std::size_t group, const std::string& path) const;
    void rebuild(Rebuild cause);
    // Takes the sums of large groups worked out before where the groups are the same, and works out
    // the others on the worker.
    void sumLargeGroups();
    // Whether review marks now cover what the row `id` of `group` showed: its instance, or every
    // instance of its group.
    [[nodiscard]] bool markedReviewed(const RecommendationRowID& id, const Recommendation& group) const;
    // The first row of `rows` (of `groups`) after `gone` that is listed now, else the nearest before it.
    [[nodiscard]] std::optional<RecommendationRowID> listedNeighbour(
        const Rows& rows, const std::vector<Recommendation>& groups, std::size_t gone) const;
    void targetChanged();

    AppModel& app_;
    std::vector<Recommendation> groups_;
    // What each group and all of them free, worked out once per rebuild when first asked (every instance
    // sorted by path), not at every paint of a header or the summary bar.
    mutable std::vector<std::optional<recommendationTexts::GroupSummary>> groupSummaries_;
    mutable std::optional<recommendationTexts::PendingTotals> pendingTotals_;
    // Sums worked out on the worker, with the groups they are of; shown until the next come.
    struct GroupSums {
        Recommendation group;
        recommendationTexts::GroupSummary summary;
    };
    std::map<std::string, GroupSums, std::less<>> largeGroupSums_;
    struct TotalSums {
        std::vector<Recommendation> groups;
        recommendationTexts::PendingTotals totals;
    };
    std::optional<TotalSums> largeTotals_;
    bool totalsOnWorker_ = false;
    Rows rows_;
    mutable std::map<std::string, FoundPath, std::less<>> foundPaths_;
    std::set<std::string, std::less<>> expanded_;
    bool showReviewed_ = false;
    std::optional<std::string> lastTargetPath_;
    std::optional<RecommendationRowID> markedSelectionNeighbour_;
    // The pool outlives the work on it.
    WorkerPool sums_ {QStringLiteral("Bytemere sums"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork sumWork_ {sums_, this};
};

namespace recommendationRows {

// An instance row of a group: reviewed when the group lists its path as reviewed; staged as the staging
// list says; the path shown with `home` as "~".
[[nodiscard]] RecommendationRow instanceRow(
    const Recommendation& group, const CategoryInstance& instance, StagedState staged, std::string_view home);

} // namespace recommendationRows
} // namespace bytemere
