#include "app/model/session/InstanceIndex.h"

#include "core/taxonomy/PathBytes.h"

#include <algorithm>

namespace bytemere {

namespace {

// Hashes and texts of a set of folder paths, for PathBytes::hasAncestor.
struct FolderPathSet {
    std::unordered_set<std::uint64_t> hashes;
    std::unordered_set<std::string_view> paths;

    void insert(std::string_view path)
    {
        hashes.insert(PathBytes::hash(path));
        paths.insert(path);
    }
    [[nodiscard]] bool hasAncestorOf(std::string_view path) const
    {
        return PathBytes::hasAncestor(path, hashes, paths);
    }
};

void sortLargestFirst(std::vector<CategoryInstance>& instances)
{
    std::stable_sort(instances.begin(), instances.end(),
        [](const CategoryInstance& a, const CategoryInstance& b) { return a.bytes > b.bytes; });
}

} // namespace

InstanceIndex::InstanceIndex(std::int64_t notableFileThreshold)
    : notableFileThreshold_(notableFileThreshold)
{
}

const CategoryInstance* InstanceIndex::notableFile(std::string_view path) const
{
    const auto found = fileIndex_.find(std::string(path));
    return found == fileIndex_.end() ? nullptr : &fileInstances_[found->second];
}

// --- From a scan

void InstanceIndex::updateRuleInstance(
    const DirAggregate& aggregate, const SessionTree& tree, const HeuristicsDatabase& rules)
{
    const DirNode* node = tree.nodeForID(aggregate.id);
    if (node == nullptr || !aggregate.ruleID) {
        return;
    }
    const HeuristicRule* rule = rules.rule(*aggregate.ruleID);
    if (rule == nullptr) {
        return;
    }
    bool isInstance = true;
    if (rule->isRepresentingChildren()) {
        isInstance = node->parent() != nullptr ? rule->matchesPathCriteria(node->parent()->path())
                                               : !rule->matchesPathCriteria(node->path());
    } else {
        for (const DirNode* ancestor = node->parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
            if (ancestor->ruleID() != nullptr && *ancestor->ruleID() == *aggregate.ruleID) {
                isInstance = false;
                break;
            }
        }
    }
    if (!isInstance) {
        ruleDirInstances_.erase(aggregate.id);
        return;
    }
    const DirNode* named = rule->isRepresentingParent() && node->parent() != nullptr ? node->parent() : node;
    ruleDirInstances_.insert_or_assign(aggregate.id,
        CategoryInstance {named->path(), std::string(named->name()), aggregate.totalBytes, rule->category, rule->safety,
            aggregate.ruleID, true});
}

void InstanceIndex::addNotableFiles(const std::vector<FileRecord>& files)
{
    filesChanges_ += files.empty() ? 0 : 1;
    for (const FileRecord& file : files) {
        fileMeta_.insert_or_assign(file.path, FileMeta {file.parentID, file.stratum, file.modifiedSec});
        fileIndex_.try_emplace(file.path, fileInstances_.size());
        fileInstances_.push_back(CategoryInstance {
            file.path, file.name, file.allocatedBytes, file.category, file.safety, file.ruleID, false});
    }
}

// --- Queries

SharedFileList InstanceIndex::filesInFolder(std::uint32_t folderID, CacheKey key)
{
    // A new key whose files are still those of the lists keeps the lists: the same answer, shared.
    if (!filesByParent_ || (filesByParentKey_ != key && filesByParentChanges_ != filesChanges_)) {
        std::unordered_map<std::uint32_t, FileList> byParent;
        for (const CategoryInstance& instance : fileInstances_) {
            if (instance.bytes < notableFileThreshold_) {
                continue; // notable only because a recognizer matched it
            }
            const auto meta = fileMeta_.find(instance.path);
            if (meta != fileMeta_.end()) {
                byParent[meta->second.parentID].push_back(instance);
            }
        }
        filesByParent_.emplace();
        filesByParent_->reserve(byParent.size());
        for (auto& [id, files] : byParent) {
            sortLargestFirst(files);
            filesByParent_->emplace(id, std::make_shared<const FileList>(std::move(files)));
        }
        filesByParentChanges_ = filesChanges_;
    }
    filesByParentKey_ = key;
    const auto found = filesByParent_->find(folderID);
    return found == filesByParent_->end() ? noFiles_ : found->second;
}

const std::vector<CategoryInstance>& InstanceIndex::instancesForRule(const std::string& ruleID, CacheKey key)
{
    if (ruleInstancesCacheKey_ != key) {
        ruleInstancesCache_.clear();
        dirInstancesByRule_.clear();
        fileInstancesByRule_.clear();
        for (const auto& [id, instance] : ruleDirInstances_) {
            dirInstancesByRule_[instance.ruleID.value_or(std::string())].push_back(instance);
        }
        for (const CategoryInstance& instance : fileInstances_) {
            fileInstancesByRule_[instance.ruleID.value_or(std::string())].push_back(instance);
        }
        ruleInstancesCacheKey_ = key;
    }
    if (const auto cached = ruleInstancesCache_.find(ruleID); cached != ruleInstancesCache_.end()) {
        return cached->second;
    }
    // Each rule's lists serve its one answer for this key, so the answer takes them over.
    std::vector<CategoryInstance> result;
    if (const auto dirs = dirInstancesByRule_.find(ruleID); dirs != dirInstancesByRule_.end()) {
        result = std::move(dirs->second);
        dirInstancesByRule_.erase(dirs);
    }
    if (const auto files = fileInstancesByRule_.find(ruleID); files != fileInstancesByRule_.end()) {
        // The set views the folders' paths where they lie: no file added may move them.
        result.reserve(result.size() + files->second.size());
        FolderPathSet folders;
        for (const CategoryInstance& folder : result) {
            folders.insert(folder.path);
        }
        for (CategoryInstance& file : files->second) {
            if (!folders.hasAncestorOf(file.path)) {
                result.push_back(std::move(file));
            }
        }
        fileInstancesByRule_.erase(files);
    }
    sortLargestFirst(result);
    return ruleInstancesCache_.emplace(ruleID, std::move(result)).first->second;
}

std::vector<CategoryInstance> InstanceIndex::instancesInCategory(FileCategory category) const
{
    std::vector<const CategoryInstance*> folders;
    FolderPathSet folderPaths;
    for (const auto& [id, instance] : ruleDirInstances_) {
        if (instance.category == category) {
            folders.push_back(&instance);
            folderPaths.insert(instance.path);
        }
    }
    std::vector<CategoryInstance> result;
    for (const CategoryInstance* folder : folders) {
        if (!folderPaths.hasAncestorOf(folder->path)) {
            result.push_back(*folder);
        }
    }
    for (const CategoryInstance& file : fileInstances_) {
        if (file.category == category && !folderPaths.hasAncestorOf(file.path)) {
            result.push_back(file);
        }
    }
    sortLargestFirst(result);
    return result;
}

// --- Removals

void InstanceIndex::followTotalsUpwards(const DirNode* from)
{
    for (const DirNode* node = from; node != nullptr; node = node->parent()) {
        if (const auto instance = ruleDirInstances_.find(node->id()); instance != ruleDirInstances_.end()) {
            instance->second.bytes = node->totalBytes();
        }
    }
}

void InstanceIndex::forgetFolder(const SessionTree::RemovedFolder& folder)
{
    for (std::uint32_t id : folder.ids) {
        ruleDirInstances_.erase(id);
    }
    std::erase_if(ruleDirInstances_, [&](const auto& entry) { return entry.second.path == folder.path; });
    if (removalBatch_) {
        removalBatch_->folderHashes.insert(PathBytes::hash(folder.path));
        removalBatch_->folderPaths.insert(folder.path);
        return;
    }
    const std::string prefix = folder.path + "/";
    std::erase_if(fileInstances_, [&](const CategoryInstance& file) { return file.path.starts_with(prefix); });
    std::erase_if(fileMeta_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
    rebuildFileIndex();
}

std::optional<InstanceIndex::RemovedFile> InstanceIndex::removeNotableFile(const std::string& path)
{
    const auto first = fileIndex_.find(path);
    const auto meta = fileMeta_.find(path);
    if (first == fileIndex_.end() || meta == fileMeta_.end()) {
        return std::nullopt;
    }
    const CategoryInstance& instance = fileInstances_[first->second];
    const RemovedFile removed {instance.bytes, instance.category, meta->second.stratum, meta->second.parentID};
    if (removalBatch_) {
        removalBatch_->fileInstancePositions.insert(first->second);
        fileIndex_.erase(first);
        fileMeta_.erase(meta);
    } else {
        fileInstances_.erase(fileInstances_.begin() + static_cast<std::ptrdiff_t>(first->second));
        fileMeta_.erase(meta);
        rebuildFileIndex();
    }
    return removed;
}

void InstanceIndex::beginRemovalBatch()
{
    removalBatch_.emplace();
}

void InstanceIndex::endRemovalBatch()
{
    const RemovalBatch batch = std::move(*removalBatch_);
    removalBatch_.reset();
    if (batch.fileInstancePositions.empty() && batch.folderPaths.empty()) {
        return;
    }
    const auto insideRemovedFolder = [&batch](std::string_view path) {
        return PathBytes::hasAncestor(path, batch.folderHashes, batch.folderPaths);
    };
    std::vector<CategoryInstance> kept;
    kept.reserve(fileInstances_.size());
    for (std::size_t i = 0; i < fileInstances_.size(); ++i) {
        if (!batch.fileInstancePositions.contains(i) && !insideRemovedFolder(fileInstances_[i].path)) {
            kept.push_back(std::move(fileInstances_[i]));
        }
    }
    fileInstances_ = std::move(kept);
    if (!batch.folderPaths.empty()) {
        std::erase_if(fileMeta_, [&](const auto& entry) { return insideRemovedFolder(entry.first); });
    }
    rebuildFileIndex();
}

void InstanceIndex::rebuildFileIndex()
{
    ++filesChanges_;
    fileIndex_.clear();
    for (std::size_t i = 0; i < fileInstances_.size(); ++i) {
        fileIndex_.try_emplace(fileInstances_[i].path, i);
    }
}

void InstanceIndex::clear()
{
    ruleDirInstances_.clear();
    fileInstances_.clear();
    fileIndex_.clear();
    fileMeta_.clear();
    filesByParent_.reset();
    ruleInstancesCache_.clear();
    ruleInstancesCacheKey_ = CacheKey {};
    dirInstancesByRule_.clear();
    fileInstancesByRule_.clear();
}

} // namespace bytemere
