/*
 * Answers questions the app's commands ask of the model: what a preview shows, its menu title, the
 * recommendation for a rule, the staged total and the sidebar's sections. peekItem resolves one
 * path from the scanned folders, then the session's file instances, then the multi-selection, then
 * the inspector target; quickLookItems and previewMenuItem build their lists on it.
 */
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

} // namespace

std::optional<PeekItem> peekItem(const AppModel& app, const std::string& path)
{
    const ScanSessionModel& session = app.session();
    if (const DirNode* node = session.nodeForPath(path)) {
        // A folder found in the session is a directory, dated by the newest modification time the
        // node records.
        return PeekItem {node->path(), std::string(node->name()), true, node->totalBytes(), node->newestMtimeSec(),
            node->id(), node->flags().contains(NodeFlags::dataless)};
    }
    std::optional<CategoryInstance> instance = session.fileInstanceForPath(path);
    if (!instance) {
        // A path the session doesn't know as a file may still be a selected instance.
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
        // The modified time comes from the target only when it is this same path, otherwise 0; an
        // instance gets no node id.
        return PeekItem {instance->path, instance->name, instance->isDirectory, instance->bytes,
            isTarget ? target->modifiedSec : 0, std::nullopt, false};
    }
    if (isTarget) {
        // With fewer than two selected, quickLookItems gives the target itself; otherwise its
        // first resolvable selected item stands in.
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
    // One selected item or none previews the inspector target alone; two or more preview each
    // selected path peekItem resolves, dropping the rest.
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
    // Example: 1 gives the bare word, 3 gives it followed by "3 Items".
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
    // Without any resolvable path there is no menu item.
    if (menuItem.items.empty()) {
        return std::nullopt;
    }
    menuItem.title = previewMenuTitle(menuItem.items.size());
    return menuItem;
}

std::optional<Recommendation> recommendationForRule(AppModel& app, const std::string& ruleID)
{
    // Matches by id; a rule with no current recommendation gives nothing.
    for (const Recommendation& recommendation : app.recommendations(false)) {
        if (recommendation.id() == ruleID) {
            return recommendation;
        }
    }
    return std::nullopt;
}

std::int64_t stagedTotal(const AppModel& app)
{
    std::int64_t total = 0;
    for (const StagedItem& item : app.staging().file().items) {
        // Staged paths keep "~" and expand against the rule home; a folder still in the scan
        // counts at its current size, anything else at its size when staged.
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
    // Home is always listed; Recommendations only once the session has a root.
    places.rows.push_back({SidebarItem::places(), QStringLiteral("Home"), QStringLiteral("house"), {}, {}});
    if (session.hasRoot()) {
        places.rows.push_back(
            {SidebarItem::recommendations(), QStringLiteral("Recommendations"), QStringLiteral("checklist"), {}, {}});
    }
    // Staged stays while selected even when emptied, so the selection keeps its row; the total
    // shows only while items remain.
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
    // Sections without rows are left out.
    if (!recommendations.rows.empty()) {
        sections.push_back(std::move(recommendations));
    }

    std::vector<FileCategory> categories;
    const ScanSessionModel::CategoryTotals& totals = session.categoryTotals();
    for (FileCategory category : allFileCategories) {
        // Only categories holding bytes appear, ordered by isLargerCategory, stable_sort keeping
        // the enumeration order for ties.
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

} // namespace bytemere
