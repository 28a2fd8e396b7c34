// The pane of one recommendation as a list model: its header (title, safety, what cleaning up would
// free and its share of the scan, the explanation and the link) and one row per instance, reviewed ones
// included; the multiple selection of rows that feeds the inspector; the context menu of selected rows.
// Recomputed whenever the scan's instances, the review marks or the staging list change. What a large
// group frees (every instance sorted by path) is worked out on a worker, once per change of the group,
// and the header shows the last answer until the next one comes.
#pragma once

#include "app/model/app/Recommendation.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/recommendations/RecommendationMenu.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "app/model/recommendations/RecommendationsModel.h"

#include <QAbstractListModel>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

// The header of the pane.
struct RecommendationSummaryHeader {
    QString title;
    FileCategory category = FileCategory::other;
    QString safetyPhrase;
    NamedColor safetyColor = NamedColor::gray;
    QString categoryName;
    QString sizeText; // what the unreviewed instances free
    QString sentence; // "You can free this by cleaning up 3 items — 25% of the space scanned."
    std::optional<QString> reviewedNote;
    QString explanation;
    std::optional<QString> details;
    std::optional<QString> learnMoreAddress; // http or https only

    bool operator==(const RecommendationSummaryHeader&) const = default;
};

class RecommendationSummaryModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using PathSet = std::set<std::string, std::less<>>;

    // Groups of this many instances or more are summed up on a worker.
    static constexpr std::size_t summaryOnWorkerFrom = 4096;

    // `app` must outlive the model.
    RecommendationSummaryModel(AppModel& app, std::string ruleID, QObject* parent = nullptr);
    ~RecommendationSummaryModel() override;
    Q_DISABLE_COPY_MOVE(RecommendationSummaryModel)

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the instance's name.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const std::string& ruleID() const noexcept { return ruleID_; }
    // Another recommendation chosen while the pane is shown: its rows, with nothing selected.
    void setRuleID(std::string ruleID);
    // The group, reviewed instances included; null when the rule recommends nothing in this scan (the
    // pane shows "Nothing to recommend"). Valid until the next rebuild.
    [[nodiscard]] const Recommendation* group() const noexcept { return group_.get(); }
    // What the group frees, as of the last summary worked out; nothing before the first.
    [[nodiscard]] const std::optional<recommendationTexts::GroupSummary>& summary() const noexcept { return summary_; }
    [[nodiscard]] std::optional<RecommendationSummaryHeader> header() const;
    [[nodiscard]] RecommendationRow row(int row) const;
    [[nodiscard]] const std::string& rowPath(int row) const;
    // The row with this path; -1 when it is not listed.
    [[nodiscard]] int rowOf(const std::string& path) const;

    // --- Selection

    [[nodiscard]] const PathSet& selection() const noexcept { return selection_; }
    // The rows chosen in the list: two or more fill the multiple selection (in list order); a newly
    // added row (or the single one left) becomes the inspector target, and the list asks for the focus
    // when that changed the target.
    void setSelection(PathSet selection);
    // The pane came on screen: the target's row is selected (without touching the app-wide model).
    void appeared();
    // The pane left the screen: the multiple selection is emptied.
    void disappeared();

    // --- Actions

    // The menu for the rows at `paths`: Quick Look, "Show in Tree" for one row, a divider, the staging
    // items and the review items of those rows' instances.
    [[nodiscard]] RecommendationMenu rowMenu(const PathSet& paths) const;
    void perform(const RecommendationMenuEntry& entry);

signals:
    void focusRequested();
    // The selection changed by the model itself (appearing, another recommendation); the view shows it.
    void selectionChanged();
    void rowsRebuilt();
    void emptyStateChanged();
    void headerChanged();

private:
    void rebuild();
    // Works out the summary of the group shown, at once or on the worker.
    void summarize();
    [[nodiscard]] std::vector<CategoryInstance> instancesAt(const PathSet& paths) const;

    AppModel& app_;
    std::string ruleID_;
    // Shared with the worker summing it up.
    std::shared_ptr<const Recommendation> group_;
    std::optional<recommendationTexts::GroupSummary> summary_;
    PathSet selection_;
    // The pool outlives the work on it.
    WorkerPool summaries_ {QStringLiteral("Bytemere summary"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork summaryWork_ {summaries_, this};
};

} // namespace bytemere
