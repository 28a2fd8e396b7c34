// The pane of one recommendation as a list model: its header (title, safety, what cleaning up would
// free and its share of the scan, the explanation and the link) and one row per instance, reviewed ones
// included; the multiple selection of rows that feeds the inspector; the context menu of selected rows.
// Recomputed whenever the scan's instances, the review marks or the staging list change.
#pragma once

#include "app/model/app/Recommendation.h"
#include "app/model/recommendations/RecommendationMenu.h"
#include "app/model/recommendations/RecommendationsModel.h"

#include <QAbstractListModel>
#include <QString>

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
    // The group, reviewed instances included; nothing when the rule recommends nothing in this scan (the
    // pane shows "Nothing to recommend").
    [[nodiscard]] const std::optional<Recommendation>& group() const noexcept { return group_; }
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
    [[nodiscard]] std::vector<CategoryInstance> instancesAt(const PathSet& paths) const;

    AppModel& app_;
    std::string ruleID_;
    std::optional<Recommendation> group_;
    PathSet selection_;
};

} // namespace bytemere
