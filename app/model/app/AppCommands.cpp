#include "app/model/app/AppCommands.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/platform/PlatformTexts.h"

#include <algorithm>

namespace bytemere {
namespace {

PeekItem itemForTarget(const InspectorTarget& target)
{
    return PeekItem {target.path, target.name, target.isDirectory, target.bytes, target.modifiedSec, target.nodeID,
        target.isDataless};
}

QString fromStd(const std::string& value)
{
    return QString::fromStdString(value);
}

std::vector<std::string> selectedPaths(const AppModel& app)
{
    std::vector<std::string> paths;
    for (const CategoryInstance& instance : app.multiSelection()) {
        paths.push_back(instance.path);
    }
    if (paths.empty() && app.target()) {
        paths.push_back(app.target()->path);
    }
    return paths;
}

} // namespace

std::optional<PeekItem> peekItem(const AppModel& app, const std::string& path)
{
    const ScanSessionModel& session = app.session();
    if (const DirNode* node = session.nodeForPath(path)) {
        return PeekItem {node->path(), std::string(node->name()), true, node->totalBytes(), node->newestMtimeSec(),
            node->id(), node->flags().contains(NodeFlags::dataless)};
    }
    std::optional<CategoryInstance> instance = session.fileInstanceForPath(path);
    if (!instance) {
        const auto& selection = app.multiSelection();
        const auto found = std::find_if(selection.begin(), selection.end(),
            [&](const CategoryInstance& candidate) { return candidate.path == path; });
        if (found != selection.end()) {
            instance = *found;
        }
    }
    const std::optional<InspectorTarget>& target = app.target();
    const bool isTarget = target && target->path == path;
    if (instance) {
        return PeekItem {instance->path, instance->name, instance->isDirectory, instance->bytes,
            isTarget ? target->modifiedSec : 0, std::nullopt, false};
    }
    if (isTarget) {
        const std::vector<PeekItem> items = quickLookItems(app);
        if (!items.empty()) {
            return items.front();
        }
    }
    return std::nullopt;
}

std::vector<PeekItem> quickLookItems(const AppModel& app)
{
    const auto& selection = app.multiSelection();
    if (selection.size() < 2) {
        if (app.target()) {
            return {itemForTarget(*app.target())};
        }
        return {};
    }
    std::vector<PeekItem> items;
    for (const CategoryInstance& instance : selection) {
        if (std::optional<PeekItem> item = peekItem(app, instance.path)) {
            items.push_back(std::move(*item));
        }
    }
    return items;
}

QString previewMenuTitle(std::size_t count)
{
    constexpr std::string_view word = platform::standIn("Quick Look");
    const QString title = plainText::fromBytes(word);
    return count == 1 ? title : QStringLiteral("%1 %2 Items").arg(title).arg(count);
}

std::optional<PreviewMenuItem> previewMenuItem(const AppModel& app, const std::vector<std::string>& paths)
{
    PreviewMenuItem menuItem;
    for (const std::string& path : paths) {
        if (std::optional<PeekItem> item = peekItem(app, path)) {
            menuItem.items.push_back(std::move(*item));
        }
    }
    if (menuItem.items.empty()) {
        return std::nullopt;
    }
    menuItem.title = previewMenuTitle(menuItem.items.size());
    return menuItem;
}

std::optional<Recommendation> recommendationForRule(AppModel& app, const std::string& ruleID)
{
    for (const Recommendation& recommendation : app.recommendations(false)) {
        if (recommendation.id() == ruleID) {
            return recommendation;
        }
    }
    return std::nullopt;
}

std::optional<StagingSubject> stagingSubject(AppModel& app)
{
    const std::optional<SidebarItem>& sidebar = app.sidebarSelection();
    if (sidebar && sidebar->kind == SidebarItem::Kind::staged) {
        std::vector<std::string> owners = app.staging().stagedOwners(selectedPaths(app));
        if (owners.empty()) {
            return std::nullopt;
        }
        return StagingSubject {StagingSubject::StagedOwners {std::move(owners)}};
    }
    if (app.multiSelection().size() >= 2) {
        return StagingSubject {StagingSubject::Instances {app.multiSelection()}};
    }
    if (sidebar && sidebar->kind == SidebarItem::Kind::recommendations && app.selectedRecommendationGroup()) {
        if (std::optional<Recommendation> found = recommendationForRule(app, *app.selectedRecommendationGroup())) {
            return StagingSubject {StagingSubject::Instances {std::move(found->instances)}};
        }
    }
    if (const std::optional<InspectorTarget>& target = app.target()) {
        if (app.staging().index().state(target->path) == StagedState::coveredByAncestor) {
            return std::nullopt;
        }
        return StagingSubject {StagingSubject::Target {*target}};
    }
    if (sidebar && sidebar->kind == SidebarItem::Kind::recommendation) {
        if (std::optional<Recommendation> found = recommendationForRule(app, sidebar->ruleID)) {
            return StagingSubject {StagingSubject::Instances {std::move(found->instances)}};
        }
    }
    return std::nullopt;
}

bool toggleStagingSubject(AppModel& app)
{
    const std::optional<StagingSubject> subject = stagingSubject(app);
    if (!subject) {
        return false;
    }
    if (const auto* instances = std::get_if<StagingSubject::Instances>(&subject->value)) {
        app.toggleStaging(instances->instances);
    } else if (const auto* target = std::get_if<StagingSubject::Target>(&subject->value)) {
        if (app.staging().index().state(target->target.path) == StagedState::staged) {
            app.staging().unstage({target->target.path});
        } else {
            app.stageTarget(target->target);
        }
    } else if (const auto* owners = std::get_if<StagingSubject::StagedOwners>(&subject->value)) {
        app.staging().unstage(owners->paths);
    }
    return true;
}

QString stagingTitle(AppModel& app)
{
    const QString stage = QStringLiteral("Stage for Deletion");
    const QString unstage = QStringLiteral("Unstage");
    const std::optional<StagingSubject> subject = stagingSubject(app);
    if (!subject) {
        return stage;
    }
    const StagingIndex& index = app.staging().index();
    if (const auto* instances = std::get_if<StagingSubject::Instances>(&subject->value)) {
        const auto n = static_cast<qsizetype>(instances->instances.size());
        const bool allStaged = std::all_of(instances->instances.begin(), instances->instances.end(),
            [&](const CategoryInstance& instance) { return index.state(instance.path) == StagedState::staged; });
        if (allStaged) {
            return n == 1 ? unstage : QStringLiteral("Unstage %1 Items").arg(n);
        }
        return n == 1 ? stage : QStringLiteral("Stage %1 Items for Deletion").arg(n);
    }
    if (const auto* target = std::get_if<StagingSubject::Target>(&subject->value)) {
        return index.state(target->target.path) == StagedState::staged ? unstage : stage;
    }
    const auto n = static_cast<qsizetype>(std::get<StagingSubject::StagedOwners>(subject->value).paths.size());
    return n == 1 ? unstage : QStringLiteral("Unstage %1 Items").arg(n);
}

std::int64_t stagedTotal(const AppModel& app)
{
    std::int64_t total = 0;
    for (const StagedItem& item : app.staging().file().items) {
        const std::string path = expandHome(item.path, app.ruleHomePath());
        const DirNode* node = app.session().nodeForPath(path);
        total += node != nullptr ? node->totalBytes() : item.bytesAtStaging;
    }
    return total;
}

std::vector<SidebarSection> sidebarSections(AppModel& app)
{
    const ScanSessionModel& session = app.session();
    const bool hasStaged = !app.staging().file().items.empty();
    std::vector<SidebarSection> sections;

    SidebarSection places {QStringLiteral("Places"), {}};
    places.rows.push_back({SidebarItem::places(), QStringLiteral("Home"), QStringLiteral("house"), {}, {}});
    if (session.hasRoot()) {
        places.rows.push_back(
            {SidebarItem::recommendations(), QStringLiteral("Recommendations"), QStringLiteral("checklist"), {}, {}});
    }
    if (hasStaged || app.sidebarSelection() == SidebarItem::staged()) {
        places.rows.push_back({SidebarItem::staged(), QStringLiteral("Staged"), QStringLiteral("trash"), {},
            hasStaged ? std::optional<std::int64_t>(stagedTotal(app)) : std::nullopt});
    }
    sections.push_back(std::move(places));

    SidebarSection recommendations {QStringLiteral("Recommendations"), {}};
    for (const Recommendation& recommendation : app.recommendations(false)) {
        recommendations.rows.push_back({SidebarItem::forRecommendation(recommendation.id()),
            fromStd(recommendation.rule.title), categorySymbol(recommendation.rule.category),
            recommendation.rule.category, recommendation.pendingBytes});
    }
    if (!recommendations.rows.empty()) {
        sections.push_back(std::move(recommendations));
    }

    std::vector<FileCategory> categories;
    const ScanSessionModel::CategoryTotals& totals = session.categoryTotals();
    for (FileCategory category : allFileCategories) {
        if (totals[rawValue(category)] > 0) {
            categories.push_back(category);
        }
    }
    std::stable_sort(categories.begin(), categories.end(),
        [&](FileCategory first, FileCategory second) { return session.isLargerCategory(first, second); });
    SidebarSection categorySection {QStringLiteral("Categories"), {}};
    for (FileCategory category : categories) {
        const std::string name(displayName(category));
        categorySection.rows.push_back({SidebarItem::forCategory(category), fromStd(name), categorySymbol(category),
            category, totals[rawValue(category)]});
    }
    if (!categorySection.rows.empty()) {
        sections.push_back(std::move(categorySection));
    }
    return sections;
}

bool sidebarDeleteAction(AppModel& app)
{
    const std::optional<SidebarItem>& sidebar = app.sidebarSelection();
    if (!sidebar || sidebar->kind != SidebarItem::Kind::recommendation) {
        return false;
    }
    const std::optional<Recommendation> found = recommendationForRule(app, sidebar->ruleID);
    if (!found) {
        return false;
    }
    app.toggleStaging(found->instances);
    return true;
}

} // namespace bytemere
