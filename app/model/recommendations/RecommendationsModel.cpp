/*
 * Lists recommendation groups as a flat Qt list: each group is a header row, followed by its
 * instance rows when that group is expanded. The layout is stored as the row of each header plus a
 * total count, and rows are located by binary search over those headers. Changes in the scan
 * session, review marks and staging rebuild the list. A rebuild keeps the rows with dataChanged
 * when the layout is unchanged and resets the model otherwise. The selection itself lives in
 * AppModel as a selected group or the inspector target. Sums for large groups and the summary bar
 * totals run on a worker and are cached until instances or review marks change.
 */
#include "app/model/recommendations/RecommendationsModel.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SetAndNotify.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace bytemere {

QString RecommendationRow::accessibleDescription() const
{
    // Reviewed rows get a prefix, so the state is announced before the path.
    return reviewState == ReviewState::reviewed ? QStringLiteral("Reviewed, ") + pathText : pathText;
}

namespace recommendationRows {

RecommendationRow instanceRow(
    const Recommendation& group, const CategoryInstance& instance, StagedState staged, std::string_view home)
{
    RecommendationRow row;
    row.instance = instance;
    row.reviewState = group.reviewedPaths.contains(instance.path) ? ReviewState::reviewed : ReviewState::notReviewed;
    row.stagedState = staged;
    // With an empty home path the full path is shown; otherwise abbreviateHome shortens it first.
    row.pathText = plainText::shownName(home.empty() ? instance.path : abbreviateHome(instance.path, home));
    row.sizeText = sizeText(instance.bytes);
    return row;
}

} // namespace recommendationRows

RecommendationsModel::RecommendationsModel(AppModel& app, QObject* parent)
    : QAbstractListModel(parent)
    , app_(app)
{
    ScanSessionModel* session = &app_.session();
    const auto listingChanged = [this] { rebuild(Rebuild::listing); };
    connect(session, &ScanSessionModel::instancesVersionChanged, this, listingChanged);
    connect(session, &ScanSessionModel::scanIdentityChanged, this, listingChanged);
    // Review marks rebuild with their own cause, so rebuild can move the selection to a neighbour
    // when a new mark hides the selected row.
    connect(&app_, &AppModel::reviewIndexChanged, this, [this] { rebuild(Rebuild::reviewMarks); });
    // Staging changes count as listing changes because each instance row carries its staged state.
    connect(&app_.staging(), &StagingModel::fileChanged, this, listingChanged);
    connect(&app_, &AppModel::targetChanged, this, &RecommendationsModel::targetChanged);
    connect(&app_, &AppModel::selectedRecommendationGroupChanged, this, &RecommendationsModel::selectionChanged);
    // Seeding the last target path means the first targetChanged only clears the group selection
    // if the path really differs.
    if (app_.target()) {
        lastTargetPath_ = app_.target()->path;
    }
    rebuild(Rebuild::listing);
}

RecommendationsModel::~RecommendationsModel() = default;

// --- The list

int RecommendationsModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.count);
}

QVariant RecommendationsModel::data(const QModelIndex& index, int role) const
{
    // Out-of-range rows return an empty variant instead of reaching at(), which throws past the
    // end.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Row row = at(static_cast<std::size_t>(index.row()));
    const Recommendation& group = groups_[row.group];
    const bool isGroup = row.isHeader;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return isGroup ? plainText::fromBytes(group.rule.title)
                       : plainText::shownName(group.instances[row.instance].name);
    case Qt::AccessibleDescriptionRole:
        // What the header's chevron does, as its label says it.
        if (isGroup) {
            return expanded_.contains(group.rule.id) ? QStringLiteral("Collapse") : QStringLiteral("Expand");
        }
        return {};
    default: return {};
    }
}

RecommendationsModel::Row RecommendationsModel::rowAt(const Rows& rows, std::size_t row)
{
    if (row >= rows.count) {
        throw std::out_of_range("no such recommendation row");
    }
    // headers ascend and headers[0] is 0. With headers {0, 1, 5}, row 3 finds 5 at index 2, so
    // group 1, header 1, instance 3 − 1 − 1 = 1. Row 5 lands on header 5 itself.
    const auto after = std::upper_bound(rows.headers.begin(), rows.headers.end(), row);
    const auto group = static_cast<std::size_t>(after - rows.headers.begin()) - 1;
    const std::size_t header = rows.headers[group];
    return {row == header, group, row == header ? 0 : row - header - 1};
}

RecommendationRowID RecommendationsModel::idAt(
    const Rows& rows, const std::vector<Recommendation>& groups, std::size_t row)
{
    const Row shown = rowAt(rows, row);
    const Recommendation& group = groups[shown.group];
    return shown.isHeader ? RecommendationRowID::group(group.rule.id)
                          : RecommendationRowID::instance(group.instances[shown.instance].path);
}

RecommendationRowID RecommendationsModel::rowID(int row) const
{
    return idAt(rows_, groups_, static_cast<std::size_t>(row));
}

// The cache keeps, per rule id, the last path searched and its place. It is reused only while both
// the path and the instance list (isSameList) are unchanged; otherwise a linear search refills it.
std::optional<std::size_t> RecommendationsModel::placeIn(std::size_t group, const std::string& path) const
{
    const Recommendation& shown = groups_[group];
    FoundPath& found = foundPaths_[shown.rule.id];
    if (found.path != path || !found.instances.isSameList(shown.instances)) {
        const auto place = std::ranges::find(shown.instances, path, &CategoryInstance::path);
        found = {shown.instances, path,
            place == shown.instances.end() ? std::nullopt
                                           : std::optional(static_cast<std::size_t>(place - shown.instances.begin()))};
    }
    return found.at;
}

// An instance id is found only in expanded groups, and the first such group in list order wins. A
// path shown only in collapsed groups gives -1.
int RecommendationsModel::rowOf(const RecommendationRowID& id) const
{
    for (std::size_t group = 0; group < groups_.size(); ++group) {
        const std::size_t header = rows_.headers[group];
        if (id.kind == RecommendationRowID::Kind::group) {
            if (groups_[group].rule.id == id.text) {
                return static_cast<int>(header);
            }
        } else if (expanded_.contains(groups_[group].rule.id)) {
            if (const std::optional<std::size_t> place = placeIn(group, id.text)) {
                return static_cast<int>(header + 1 + *place);
            }
        }
    }
    return -1;
}

RecommendationHeader RecommendationsModel::header(int row) const
{
    const Row shown = at(static_cast<std::size_t>(row));
    const Recommendation& group = groups_[shown.group];
    std::optional<recommendationTexts::GroupSummary>& summary = groupSummaries_[shown.group];
    // Small groups are summed here on first use. Large ones wait for the worker, and meanwhile the
    // header shows the last sums stored for that rule, or just the count when there are none.
    if (!summary && group.instances.size() < sumsOnWorkerFrom) {
        summary = recommendationTexts::groupSummary(group);
    }
    const auto count = static_cast<std::int64_t>(group.instances.size());
    QString countText = QString::number(count);
    if (summary) {
        countText = recommendationTexts::groupCountText(count, summary->pendingBytes);
    } else if (const auto known = largeGroupSums_.find(group.rule.id); known != largeGroupSums_.end()) {
        countText = recommendationTexts::groupCountText(count, known->second.summary.pendingBytes);
    }
    return {group.rule.id, plainText::fromBytes(group.rule.title), plainText::fromBytes(group.rule.explanation),
        group.rule.category, safetyPhrase(group.rule.safety), safetyColor(group.rule.safety), countText,
        expanded_.contains(group.rule.id)};
}

RecommendationRow RecommendationsModel::instanceRow(int row) const
{
    const Row shown = at(static_cast<std::size_t>(row));
    const Recommendation& group = groups_[shown.group];
    const CategoryInstance& instance = group.instances[shown.instance];
    return recommendationRows::instanceRow(
        group, instance, app_.staging().index().state(instance.path), app_.ruleHomePath());
}

QString RecommendationsModel::summaryText() const
{
    // The same pattern as the headers: totals are computed now unless they are due from the
    // worker. Until the worker answers, the last worker totals are shown, or an empty string when
    // there are none.
    if (!pendingTotals_ && !totalsOnWorker_) {
        pendingTotals_ = recommendationTexts::pendingTotals(groups_);
    }
    if (pendingTotals_) {
        return recommendationTexts::summaryBarText(*pendingTotals_);
    }
    return largeTotals_ ? recommendationTexts::summaryBarText(largeTotals_->totals) : QString();
}

void RecommendationsModel::setShowReviewed(bool value)
{
    // The list is rebuilt only when the flag actually changed.
    if (setAndNotify(this, showReviewed_, value, &RecommendationsModel::showReviewedChanged)) {
        rebuild(Rebuild::listing);
    }
}

void RecommendationsModel::rebuild(Rebuild cause)
{
    // The selection and its row are read before the groups change, so a row that disappears can
    // still be found in the old layout.
    const bool wasEmpty = groups_.empty();
    const std::optional<RecommendationRowID> selected = selection();
    const int selectedRow = selected ? rowOf(*selected) : -1;
    std::vector<Recommendation> groups = app_.recommendations(showReviewed_);
    Rows rows;
    for (const Recommendation& group : groups) {
        // Each header sits at the running count, then takes one row plus its instances when
        // expanded.
        rows.headers.push_back(rows.count);
        rows.count += 1 + (expanded_.contains(group.rule.id) ? group.instances.size() : 0);
    }
    // The same groups, and an open group's instances at the same paths (read only when its instances
    // changed but not their number).
    const bool sameRows = rows == rows_
        && std::equal(
            groups.begin(), groups.end(), groups_.begin(), [this](const Recommendation& a, const Recommendation& b) {
                return a.rule.id == b.rule.id
                    && (!expanded_.contains(a.rule.id) || a.instances.isSameList(b.instances)
                        || std::ranges::equal(
                            a.instances, b.instances, {}, &CategoryInstance::path, &CategoryInstance::path));
            });
    // The old groups are kept alive because `rows` and `selectedRow` still index into them after
    // groups_ is replaced.
    std::vector<Recommendation> before;
    const auto takeGroups = [this, &groups, &before] {
        before = std::exchange(groups_, std::move(groups));
        // Per-group summaries are dropped because group indexes may have shifted; sumLargeGroups
        // then refills those it can reuse.
        groupSummaries_.assign(groups_.size(), std::nullopt);
        pendingTotals_.reset();
        // What was found in instances no longer shown is not kept alive.
        std::erase_if(foundPaths_, [this](const auto& found) {
            return std::ranges::none_of(groups_,
                [&found](const Recommendation& group) { return group.instances.isSameList(found.second.instances); });
        });
        sumLargeGroups();
    };
    if (sameRows) {
        // In the reset branch below, the groups are swapped in between beginResetModel and
        // endResetModel, so the view never sees groups_ and rows_ out of step.
        takeGroups();
        rows_ = std::move(rows);
        if (rows_.count != 0) {
            // With an unchanged layout, one dataChanged over all rows refreshes the text while the
            // view keeps its rows.
            emit dataChanged(index(0), index(rowCount() - 1));
        }
    } else {
        beginResetModel();
        takeGroups();
        // swap, not move, leaves the previous layout in `rows` for the neighbour search below.
        std::swap(rows_, rows);
        endResetModel();
    }
    // The neighbour is cleared on every rebuild and set again only when a review mark just hid the
    // selected row.
    markedSelectionNeighbour_.reset();
    // `rows` holds the rows as they were.
    if (cause == Rebuild::reviewMarks && selectedRow >= 0 && !sameRows && rowOf(*selected) < 0
        && markedReviewed(*selected, before[rowAt(rows, static_cast<std::size_t>(selectedRow)).group])) {
        // Rows are walked in the old layout: the first later row still listed after the rebuild,
        // otherwise the nearest earlier one.
        markedSelectionNeighbour_ = listedNeighbour(rows, before, static_cast<std::size_t>(selectedRow));
    }
    emit rowsRebuilt();
    emit summaryChanged();
    if (wasEmpty != groups_.empty()) {
        emit emptyStateChanged();
    }
}

void RecommendationsModel::sumLargeGroups()
{
    // Earlier work is superseded first, since its group indexes refer to the list being replaced.
    sumWork_.supersede();
    std::size_t instances = 0;
    std::vector<std::size_t> toSum;
    for (std::size_t at = 0; at < groups_.size(); ++at) {
        const Recommendation& group = groups_[at];
        instances += group.instances.size();
        // Groups below the threshold are summed lazily by header().
        if (group.instances.size() < sumsOnWorkerFrom) {
            continue;
        }
        // The same instances and review marks: the same sums.
        const auto known = largeGroupSums_.find(group.rule.id);
        // Stored sums are reused only when both the instance list and the reviewed paths are the
        // same as when they were computed.
        if (known != largeGroupSums_.end() && known->second.group.instances.isSameList(group.instances)
            && known->second.group.reviewedPaths == group.reviewedPaths) {
            groupSummaries_[at] = known->second.summary;
        } else {
            toSum.push_back(at);
        }
    }
    // Totals move to the worker when all groups together reach the threshold, even if no single
    // group does. For example, two groups of 3000 instances each send the totals to the worker,
    // while each group is still summed in header().
    const bool totalsOnWorker = instances >= sumsOnWorkerFrom;
    totalsOnWorker_ = totalsOnWorker;
    if (!totalsOnWorker) {
        largeTotals_.reset();
    }
    // The worker's last totals still hold when every group has the same instance list and review
    // marks, in the same order.
    const bool sameTotals = largeTotals_ && largeTotals_->groups.size() == groups_.size()
        && std::equal(groups_.begin(), groups_.end(), largeTotals_->groups.begin(),
            [](const Recommendation& a, const Recommendation& b) {
                return a.instances.isSameList(b.instances) && a.reviewedPaths == b.reviewedPaths;
            });
    if (sameTotals) {
        pendingTotals_ = largeTotals_->totals;
    }
    // No job is queued when every large group had stored sums and the totals are either not due on
    // the worker or still valid.
    if (toSum.empty() && (!totalsOnWorker || sameTotals)) {
        return;
    }
    struct Sums {
        std::vector<recommendationTexts::GroupSummary> groups;
        std::optional<recommendationTexts::PendingTotals> totals;
    };
    // The groups share their instances with the application's list: copying them copies no instance.
    sumWork_.run(
        [groups = groups_, toSum, totals = totalsOnWorker && !sameTotals] {
            Sums sums;
            for (const std::size_t index : toSum) {
                sums.groups.push_back(recommendationTexts::groupSummary(groups[index]));
            }
            if (totals) {
                sums.totals = recommendationTexts::pendingTotals(groups);
            }
            return sums;
        },
        [this, toSum](const Sums& sums) {
            // Results are written back by index into groups_, which holds only while no newer
            // rebuild has replaced it; every rebuild supersedes this work first.
            for (std::size_t i = 0; i < toSum.size(); ++i) {
                const Recommendation& group = groups_[toSum[i]];
                groupSummaries_[toSum[i]] = sums.groups[i];
                // Sums are stored by rule id together with the group they came from, so a later
                // rebuild can check whether they still apply.
                largeGroupSums_.insert_or_assign(group.rule.id, GroupSums {group, sums.groups[i]});
            }
            if (sums.totals) {
                pendingTotals_ = sums.totals;
                // The groups are stored next to the totals so that sameTotals can compare them at
                // the next rebuild.
                largeTotals_ = TotalSums {groups_, *sums.totals};
            }
            if (rows_.count != 0) {
                emit dataChanged(index(0), index(rowCount() - 1));
            }
            emit summaryChanged();
        });
}

bool RecommendationsModel::markedReviewed(const RecommendationRowID& id, const Recommendation& group) const
{
    // An instance counts as marked when any mark covers its path. A group counts only when every
    // one of its instances is covered, which is also true for a group with no instances.
    const ReviewIndex& marks = app_.reviewIndex();
    if (id.kind == RecommendationRowID::Kind::instance) {
        return marks.coveringMark(id.text) != nullptr;
    }
    const std::vector<CategoryInstance>& instances = group.instances;
    return std::ranges::all_of(
        instances, [&marks](const CategoryInstance& instance) { return marks.coveringMark(instance.path) != nullptr; });
}

std::optional<RecommendationRowID> RecommendationsModel::listedNeighbour(
    const Rows& rows, const std::vector<Recommendation>& groups, std::size_t gone) const
{
    // Ids are read from the old layout, and rowOf checks each one against the new layout.
    for (std::size_t row = gone + 1; row < rows.count; ++row) {
        if (RecommendationRowID id = idAt(rows, groups, row); rowOf(id) >= 0) {
            return id;
        }
    }
    // `row-- > 0` counts down from gone − 1 to 0 without wrapping the unsigned index.
    for (std::size_t row = gone; row-- > 0;) {
        if (RecommendationRowID id = idAt(rows, groups, row); rowOf(id) >= 0) {
            return id;
        }
    }
    return std::nullopt;
}

// --- Opening and closing

void RecommendationsModel::toggleExpanded(const std::string& ruleID)
{
    // Opening and closing change the layout, so each toggle is followed by a full listing rebuild.
    if (const auto found = expanded_.find(ruleID); found != expanded_.end()) {
        expanded_.erase(found);
    } else {
        expanded_.insert(ruleID);
    }
    rebuild(Rebuild::listing);
}

// --- Selection

std::optional<RecommendationRowID> RecommendationsModel::selection() const
{
    // A selected group takes precedence over the inspector target.
    if (const std::optional<std::string>& group = app_.selectedRecommendationGroup()) {
        return RecommendationRowID::group(*group);
    }
    if (const std::optional<InspectorTarget>& target = app_.target()) {
        return RecommendationRowID::instance(target->path);
    }
    return std::nullopt;
}

void RecommendationsModel::setSelection(const std::optional<RecommendationRowID>& selection)
{
    // Focus is requested even when there is nothing to select.
    emit focusRequested();
    if (!selection) {
        return;
    }
    if (selection->kind == RecommendationRowID::Kind::group) {
        app_.setSelectedRecommendationGroup(selection->text);
        return;
    }
    // The path is looked up across all recommendations, not only the shown rows, so an instance
    // can be selected whether or not its group is expanded.
    const std::optional<CategoryInstance> instance = instanceForPath(selection->text);
    if (!instance) {
        return;
    }
    // The group selection is cleared first; otherwise selection() would keep reporting the group
    // instead of the instance.
    if (app_.selectedRecommendationGroup()) {
        app_.setSelectedRecommendationGroup(std::nullopt);
    }
    app_.selectInstance(*instance);
}

void RecommendationsModel::targetChanged()
{
    std::optional<std::string> path;
    if (app_.target()) {
        path = app_.target()->path;
    }
    // The group selection is cleared only when the target path really changes, so a refresh of the
    // same target keeps the group selected. selectionChanged is emitted in every case.
    if (path != lastTargetPath_) {
        lastTargetPath_ = path;
        if (app_.selectedRecommendationGroup()) {
            app_.setSelectedRecommendationGroup(std::nullopt);
        }
    }
    emit selectionChanged();
}

void RecommendationsModel::disappeared()
{
    // Only the group selection is cleared; the inspector target is left as it is.
    if (app_.selectedRecommendationGroup()) {
        app_.setSelectedRecommendationGroup(std::nullopt);
    }
}

std::optional<CategoryInstance> RecommendationsModel::instanceForPath(const std::string& path) const
{
    // This reads the app's current recommendations rather than groups_, and returns the first
    // instance with a matching path.
    for (const Recommendation& group : app_.recommendations(showReviewed_)) {
        for (const CategoryInstance& instance : group.instances) {
            if (instance.path == path) {
                return instance;
            }
        }
    }
    return std::nullopt;
}

// --- Actions

void RecommendationsModel::moveSelection(Move move)
{
    const std::optional<RecommendationRowID> current = selection();
    if (!current) {
        return;
    }
    // On a group row, right opens the group and left closes it; every other move is ignored.
    if (current->kind == RecommendationRowID::Kind::group) {
        const bool isOpen = expanded_.contains(current->text);
        if (move == Move::right && !isOpen) {
            toggleExpanded(current->text);
        } else if (move == Move::left && isOpen) {
            toggleExpanded(current->text);
        }
        return;
    }
    // On an instance row, only left acts: it selects the first listed group that contains the
    // path.
    if (move != Move::left) {
        return;
    }
    for (const Recommendation& group : groups_) {
        for (const CategoryInstance& instance : group.instances) {
            if (instance.path == current->text) {
                app_.setSelectedRecommendationGroup(group.rule.id);
                return;
            }
        }
    }
}

void RecommendationsModel::primaryAction(const RecommendationRowID& id)
{
    if (id.kind == RecommendationRowID::Kind::group) {
        toggleExpanded(id.text);
    }
}

RecommendationMenu RecommendationsModel::rowMenu(const RecommendationRowID& id) const
{
    using Action = RecommendationMenuEntry::Action;
    // A group's menu holds only the staging items for its unreviewed instances; an unknown rule id
    // gives an empty menu.
    if (id.kind == RecommendationRowID::Kind::group) {
        for (const Recommendation& group : groups_) {
            if (group.rule.id != id.text) {
                continue;
            }
            std::vector<CategoryInstance> pending;
            for (const CategoryInstance& instance : group.instances) {
                if (!group.reviewedPaths.contains(instance.path)) {
                    pending.push_back(instance);
                }
            }
            return recommendationMenu::stagingItems(pending, app_.staging().index());
        }
        return {};
    }
    RecommendationMenu menu;
    // "Show in Tree" needs only the path, and the empty entry after it is the divider.
    menu.push_back({Action::showInTree, QStringLiteral("Show in Tree"), {}, {id.text}});
    menu.push_back({});
    // Without a matching instance, the Stage and Mark as Reviewed items are left out, because both
    // carry the instance.
    const std::optional<CategoryInstance> instance = instanceForPath(id.text);
    // Inside a staged folder nothing is offered, as in the outline: staging would change nothing, and only
    // the folder itself can be unstaged.
    switch (app_.staging().index().state(id.text)) {
    case StagedState::staged: menu.push_back({Action::unstage, QStringLiteral("Unstage"), {}, {id.text}}); break;
    case StagedState::notStaged:
        if (instance) {
            menu.push_back({Action::stage, QStringLiteral("Stage for Deletion"), {*instance}, {}});
        }
        break;
    case StagedState::coveredByAncestor: break;
    }
    // When mark() finds a mark for this path, the menu offers to remove it, using the path stored
    // in that mark.
    if (const ReviewMark* mark = app_.reviewIndex().mark(id.text)) {
        menu.push_back({Action::removeReviewedMarks, QStringLiteral("Remove Reviewed Mark"), {}, {mark->path}});
    } else if (instance) {
        menu.push_back({Action::markReviewed, QStringLiteral("Mark as Reviewed"), {*instance}, {}});
    }
    return menu;
}

void RecommendationsModel::perform(const RecommendationMenuEntry& entry)
{
    // Every action is carried out by recommendationMenu::perform against the app model.
    recommendationMenu::perform(app_, entry);
}

} // namespace bytemere
