#include "core/taxonomy/CategoryIndex.h"

#include "core/scan/ScanResult.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace bytemere {

namespace {

// Whether `path` lies strictly inside the folder `folder`.
bool isInsideFolder(std::string_view path, std::string_view folder)
{
    if (folder == "/") {
        return path.size() > 1 && path.front() == '/';
    }
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

class FolderLookup {
public:
    explicit FolderLookup(const std::vector<DirRecord>& directories)
    {
        records_.reserve(directories.size());
        for (const DirRecord& record : directories) {
            records_.insert_or_assign(record.id, &record);
        }
    }

    [[nodiscard]] const DirRecord* parentOf(const DirRecord& record) const
    {
        if (!record.parentID) {
            return nullptr;
        }
        const auto found = records_.find(*record.parentID);
        return found == records_.end() ? nullptr : found->second;
    }

    [[nodiscard]] std::size_t size() const { return records_.size(); }

private:
    std::unordered_map<std::uint32_t, const DirRecord*> records_;
};

// Whether a folder above `record` was matched by the rule `ruleID` itself. The walk is bounded
// by the number of folders, so a result whose parent links form a loop cannot hang it.
bool hasAncestorMatchedBy(
    const DirRecord& record, const std::string& ruleID, const FolderLookup& folders, const ScanResult& result)
{
    std::size_t steps = 0;
    for (const DirRecord* ancestor = folders.parentOf(record); ancestor != nullptr && steps < folders.size();
         ancestor = folders.parentOf(*ancestor), ++steps) {
        const auto aggregate = result.aggregates.find(ancestor->id);
        if (aggregate != result.aggregates.end() && aggregate->second.ruleID == ruleID) {
            return true;
        }
    }
    return false;
}

} // namespace

CategoryIndex::CategoryIndex(const ScanResult& result, const HeuristicsDatabase& database)
{
    if (const DirAggregate* root = result.rootAggregate()) {
        totals = root->bytesByCategory;
    }

    const FolderLookup folders(result.directories);
    // Paths of the folder instances per category, pointing into `result`.
    std::array<std::vector<std::string_view>, fileCategoryCount> claimed;

    for (const DirRecord& folder : result.directories) {
        const auto aggregate = result.aggregates.find(folder.id);
        if (aggregate == result.aggregates.end() || !aggregate->second.ruleID) {
            continue;
        }
        const std::string& ruleID = *aggregate->second.ruleID;
        const auto rule = database.rule(ruleID);
        if (!rule) {
            continue;
        }
        const DirRecord* parent = folders.parentOf(folder);

        if (rule->isRepresentingChildren()) {
            // The rule names a container; its direct children are the instances.
            if (parent != nullptr ? !rule->matchesPathCriteria(parent->path) : rule->matchesPathCriteria(folder.path)) {
                continue;
            }
        } else if (hasAncestorMatchedBy(folder, ruleID, folders, result)) {
            continue;
        }

        const DirRecord& shown = rule->isRepresentingParent() && parent != nullptr ? *parent : folder;
        claimed[rawValue(rule->category)].push_back(shown.path);
        add(CategoryInstance {
            shown.path, shown.name, aggregate->second.totalBytes, rule->category, rule->safety, ruleID, true});
    }

    for (const FileRecord& file : result.notableFiles) {
        const std::vector<std::string_view>& folders = claimed[rawValue(file.category)];
        const bool covered = std::any_of(folders.begin(), folders.end(),
            [&file](std::string_view folder) { return isInsideFolder(file.path, folder); });
        if (!covered) {
            add(CategoryInstance {
                file.path, file.name, file.allocatedBytes, file.category, file.safety, file.ruleID, false});
        }
    }
}

void CategoryIndex::add(CategoryInstance instance)
{
    const FileCategory category = instance.category;
    instancesByCategory[category].push_back(std::move(instance));
}

std::int64_t CategoryIndex::total(FileCategory category) const
{
    return totals[rawValue(category)];
}

std::vector<CategoryInstance> CategoryIndex::instances(FileCategory category) const
{
    const auto found = instancesByCategory.find(category);
    if (found == instancesByCategory.end()) {
        return {};
    }
    std::vector<CategoryInstance> sorted = found->second;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const CategoryInstance& a, const CategoryInstance& b) { return a.bytes > b.bytes; });
    return sorted;
}

std::vector<FileCategory> CategoryIndex::nonEmptyCategories() const
{
    std::vector<FileCategory> categories;
    for (FileCategory category : allFileCategories) {
        if (total(category) > 0) {
            categories.push_back(category);
        }
    }
    std::stable_sort(
        categories.begin(), categories.end(), [this](FileCategory a, FileCategory b) { return total(a) > total(b); });
    return categories;
}

} // namespace bytemere
