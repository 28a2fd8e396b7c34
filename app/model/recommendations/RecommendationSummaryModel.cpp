/*
 * A Qt list model of one rule's recommendation group, whose rows are the instances' shown names.
 * rebuild runs on changes to the session's instances or scan identity, the review index and the
 * staging file. It finds the rule's group in app.recommendations(true), copies it into a shared
 * group_ and then emits dataChanged, swaps the group silently or resets the model. summarize
 * computes the header's byte summary on this thread for small groups and on a worker for large
 * ones. Selection and menu actions go to AppModel.
 */
#include "app/model/recommendations/RecommendationSummaryModel.h"

#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SafetyPresentation.h"
#include "app/model/common/SelectionSummary.h"
#include "app/model/common/SizeText.h"
#include "app/model/recommendations/RecognizerDetail.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"

#include <algorithm>

namespace bytemere {

namespace {

// Whether two groups list the same instances' paths in the same order.
bool sameInstancePaths(const Recommendation* a, const Recommendation* b)
{
    // Equal pointers, both null included, count as the same, so going from no group to no group
    // needs no reset.
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr || a->instances.size() != b->instances.size()) {
        return false;
    }
    return std::equal(a->instances.begin(), a->instances.end(), b->instances.begin(),
        [](const CategoryInstance& x, const CategoryInstance& y) { return x.path == y.path; });
}

} // namespace

RecommendationSummaryModel::RecommendationSummaryModel(AppModel& app, std::string ruleID, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
    , ruleID_(std::move(ruleID))
{
    // The rows and header are built once here, so the model is filled before any signal arrives.
    ScanSessionModel* session = &app_.session();
    connect(session, &ScanSessionModel::instancesVersionChanged, this, &RecommendationSummaryModel::rebuild);
    connect(session, &ScanSessionModel::scanIdentityChanged, this, &RecommendationSummaryModel::rebuild);
    // The share of the space scanned follows the root's total.
    connect(session, &ScanSessionModel::versionChanged, this, &RecommendationSummaryModel::headerChanged);
    connect(&app_, &AppModel::reviewIndexChanged, this, &RecommendationSummaryModel::rebuild);
    connect(&app_.staging(), &StagingModel::fileChanged, this, &RecommendationSummaryModel::rebuild);
    rebuild();
}

RecommendationSummaryModel::~RecommendationSummaryModel() = default;

void RecommendationSummaryModel::setRuleID(std::string ruleID)
{
    // An unchanged id returns early and keeps the selection and the summary.
    if (ruleID == ruleID_) {
        return;
    }
    ruleID_ = std::move(ruleID);
    // The last summary was another rule's.
    summary_.reset();
    rebuild();
    // The old selection names the previous rule's rows; setSelection({}) also clears the app's
    // multi-selection.
    if (!selection_.empty()) {
        setSelection({});
        emit selectionChanged();
    }
}

int RecommendationSummaryModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no rows, and no group gives zero.
    return parent.isValid() || !group_ ? 0 : static_cast<int>(group_->instances.size());
}

QVariant RecommendationSummaryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) {
        return {};
    }
    return plainText::shownName(group_->instances[static_cast<std::size_t>(index.row())].name);
}

std::optional<RecommendationSummaryHeader> RecommendationSummaryModel::header() const
{
    if (!group_) {
        return std::nullopt;
    }
    const HeuristicRule& rule = group_->rule;
    RecommendationSummaryHeader header;
    header.title = plainText::fromBytes(rule.title);
    header.category = rule.category;
    header.safetyPhrase = safetyPhrase(rule.safety);
    header.safetyColor = safetyColor(rule.safety);
    header.categoryName = plainText::fromBytes(displayName(rule.category));
    // A large group's first summary is on its way: its sums are left blank rather than said to be zero.
    if (summary_) {
        std::optional<std::int64_t> scanned;
        // Without a root, scanned stays nullopt for freeSpaceSentence.
        if (const DirNode* root = app_.session().root()) {
            scanned = root->totalBytes();
        }
        header.sizeText = sizeText(summary_->pendingBytes);
        header.sentence = recommendationTexts::freeSpaceSentence(rule.safety, *summary_, scanned);
        header.reviewedNote = recommendationTexts::reviewedNote(*summary_);
    }
    header.explanation = plainText::fromBytes(rule.explanation);
    if (rule.details) {
        header.details = plainText::fromBytes(*rule.details);
    }
    header.learnMoreAddress = recognizerDetail::learnMoreAddress(rule);
    return header;
}

RecommendationRow RecommendationSummaryModel::row(int row) const
{
    // group_ is dereferenced without a check, so this, like rowPath, needs a group; at() throws
    // for a row out of range.
    const CategoryInstance& instance = group_->instances.at(static_cast<std::size_t>(row));
    return recommendationRows::instanceRow(
        *group_, instance, app_.staging().index().state(instance.path), app_.ruleHomePath());
}

const std::string& RecommendationSummaryModel::rowPath(int row) const
{
    return group_->instances.at(static_cast<std::size_t>(row)).path;
}

int RecommendationSummaryModel::rowOf(const std::string& path) const
{
    if (!group_) {
        return -1;
    }
    // A linear scan that returns the first row with this path, or -1.
    for (std::size_t row = 0; row < group_->instances.size(); ++row) {
        if (group_->instances[row].path == path) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

void RecommendationSummaryModel::rebuild()
{
    const bool wasEmpty = group_ == nullptr;
    const Recommendation* listed = nullptr;
    // The first group with the rule's id is used.
    for (const Recommendation& candidate : app_.recommendations(true)) {
        if (candidate.rule.id == ruleID_) {
            listed = &candidate;
            break;
        }
    }
    // An equal group keeps the current copy and summary and only refreshes the rows.
    if (listed != nullptr && group_ != nullptr && *listed == *group_) {
        // A change of the staging list: the rows' states only.
        if (rowCount() > 0) {
            emit dataChanged(index(0), index(rowCount() - 1));
        }
    } else {
        // The copy is shared so that the worker in summarize can hold it while group_ is replaced.
        std::shared_ptr<const Recommendation> group
            = listed != nullptr ? std::make_shared<const Recommendation>(*listed) : nullptr;
        // The same paths in the same order keep the rows' identity, so only dataChanged is needed;
        // any other change resets the model.
        if (sameInstancePaths(group.get(), group_.get())) {
            group_ = std::move(group);
            if (rowCount() > 0) {
                emit dataChanged(index(0), index(rowCount() - 1));
            }
        } else {
            beginResetModel();
            group_ = std::move(group);
            endResetModel();
        }
        summarize();
    }
    // rowsRebuilt and headerChanged come after every rebuild; emptyStateChanged only when a group
    // appears or disappears.
    emit rowsRebuilt();
    emit headerChanged();
    if (wasEmpty != !group_) {
        emit emptyStateChanged();
    }
}

void RecommendationSummaryModel::summarize()
{
    // Supersede runs on every path, the small-group and no-group ones included, before summary_ is
    // set here.
    summaryWork_.supersede();
    if (group_ == nullptr) {
        summary_.reset();
        return;
    }
    // A group with fewer than summaryOnWorkerFrom instances is summarized right away on this
    // thread.
    if (group_->instances.size() < summaryOnWorkerFrom) {
        summary_ = recommendationTexts::groupSummary(*group_);
        return;
    }
    // Until the answer comes, the header keeps the last summary of this rule.
    summaryWork_.run([group = group_] { return recommendationTexts::groupSummary(*group); },
        [this](recommendationTexts::GroupSummary summary) {
            summary_ = summary;
            emit headerChanged();
        });
}

std::vector<CategoryInstance> RecommendationSummaryModel::instancesAt(const PathSet& paths) const
{
    // Follows the group's order rather than the set's, and drops paths that no row has.
    std::vector<CategoryInstance> instances;
    if (group_) {
        for (const CategoryInstance& instance : group_->instances) {
            if (paths.contains(instance.path)) {
                instances.push_back(instance);
            }
        }
    }
    return instances;
}

// --- Selection

void RecommendationSummaryModel::setSelection(PathSet selection)
{
    // The old set is kept for newlyChosenPath.
    const PathSet old = std::exchange(selection_, std::move(selection));
    // Two or more selected rows become the app's multi-selection; one or none clears it.
    app_.setMultiSelection(selection_.size() >= 2 ? instancesAt(selection_) : std::vector<CategoryInstance> {});
    const std::optional<std::string> chosen = newlyChosenPath(old, selection_);
    if (!chosen || !group_) {
        return;
    }
    const CategoryInstance* instance = nullptr;
    for (const CategoryInstance& candidate : group_->instances) {
        if (candidate.path == *chosen) {
            instance = &candidate;
            break;
        }
    }
    if (instance == nullptr) {
        return;
    }
    // Worked out before selectInstance, which may change the target; focus is requested only when
    // the target actually changes.
    const bool retargets = !app_.target() || app_.target()->path != instance->path;
    app_.selectInstance(*instance);
    if (retargets) {
        emit focusRequested();
    }
}

void RecommendationSummaryModel::appeared()
{
    // The selection becomes the app's target path alone, or empty without a target;
    // selectionChanged fires only when it differs.
    PathSet selection;
    if (app_.target()) {
        selection.insert(app_.target()->path);
    }
    if (selection != selection_) {
        selection_ = std::move(selection);
        emit selectionChanged();
    }
}

void RecommendationSummaryModel::disappeared()
{
    app_.setMultiSelection({});
}

// --- Actions

RecommendationMenu RecommendationSummaryModel::rowMenu(const PathSet& paths) const
{
    using Action = RecommendationMenuEntry::Action;
    RecommendationMenu menu;
    // Empty paths give an empty menu, without even a divider.
    if (paths.empty()) {
        return menu;
    }
    const std::vector<CategoryInstance> instances = instancesAt(paths);
    std::vector<std::string> ordered;
    for (const CategoryInstance& instance : instances) {
        ordered.push_back(instance.path);
    }
    // The preview entry appears only when some path is a row. Show in Tree appears for exactly one
    // path, even a path the group lacks. A divider always comes before the staging entries, and
    // the review entries come last.
    const QString quickLook = previewMenuTitle(ordered.size());
    if (!ordered.empty()) {
        menu.push_back({Action::quickLook, quickLook, {}, ordered});
    }
    if (paths.size() == 1) {
        menu.push_back({Action::showInTree, QStringLiteral("Show in Tree"), {}, {*paths.begin()}});
    }
    menu.push_back({});
    for (RecommendationMenuEntry& entry : recommendationMenu::stagingItems(instances, app_.staging().index())) {
        menu.push_back(std::move(entry));
    }
    for (RecommendationMenuEntry& entry : recommendationMenu::reviewItems(instances, app_.reviewIndex())) {
        menu.push_back(std::move(entry));
    }
    return menu;
}

void RecommendationSummaryModel::perform(const RecommendationMenuEntry& entry)
{
    recommendationMenu::perform(app_, entry);
}

} // namespace bytemere
