/*
 * Keeps the recognizers' folder instances (by folder id) and the scan's notable files (by
 * position), and for each recognizer the ids and positions it owns, in `rules_`. The scan feeds
 * updateRuleInstance() and addNotableFiles(); every folder change passes through
 * setFolderInstance() or eraseFolderInstance() into folderChanged(), which marks the recognizer
 * stale and logs the change while a worker copy exists or logging is on. instancesForRule() then
 * makes the list here or queues a round through askWorker(); takeListWork() hands rounds out in
 * order, and acceptList() takes back only the newest answer for the current copy. Removals erase
 * at once, or inside a batch mark and sweep once.
 */
#include "app/model/session/InstanceIndex.h"

#include "core/taxonomy/PathBytes.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <limits>

namespace bytemere {

namespace {

// Hashes and texts of a set of folder paths, for PathBytes::hasAncestor.
struct FolderPathSet {
    // Two sets filled together by insert(); `paths` holds views into the inserted strings, so the
    // set must not outlive the instances it was filled from.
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

// Stable, so instances of equal size keep their input order: two 10-byte files stay in
// fileInstances_ order.
void sortLargestFirst(std::vector<CategoryInstance>& instances)
{
    std::stable_sort(instances.begin(), instances.end(),
        [](const CategoryInstance& a, const CategoryInstance& b) { return a.bytes > b.bytes; });
}

constexpr std::uint32_t noFolder = std::numeric_limits<std::uint32_t>::max();

// A recognizer's list: its folders (in folder id order) and its files outside them, largest first, and
// the folder of each (noFolder for a file).
struct MadeList {
    InstanceList list;
    std::shared_ptr<const std::vector<std::uint32_t>> folders;
};

// Folders come first in `listed`, so on a tie in bytes the stable sort keeps a folder ahead of a
// file. Example: folders {3: /a, 100} and files /a/x (50) and /b (70) give /a (id 3), then /b
// (noFolder); /a/x is dropped as it lies under /a.
MadeList ruleList(const std::vector<std::pair<std::uint32_t, const CategoryInstance*>>& folders,
    const std::vector<const CategoryInstance*>& files)
{
    std::vector<std::pair<std::uint32_t, const CategoryInstance*>> listed;
    listed.reserve(folders.size() + files.size());
    listed.insert(listed.end(), folders.begin(), folders.end());
    // Without files no path set is needed, since only files are checked against folders.
    if (!files.empty()) {
        FolderPathSet folderPaths;
        for (const auto& [id, folder] : folders) {
            folderPaths.insert(folder->path);
        }
        for (const CategoryInstance* file : files) {
            if (!folderPaths.hasAncestorOf(file->path)) {
                listed.emplace_back(noFolder, file);
            }
        }
    }
    std::stable_sort(
        listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.second->bytes > b.second->bytes; });
    std::vector<CategoryInstance> instances;
    instances.reserve(listed.size());
    std::vector<std::uint32_t> ids;
    ids.reserve(listed.size());
    for (const auto& [id, instance] : listed) {
        instances.push_back(*instance);
        ids.push_back(id);
    }
    // The ids run parallel to the instances, position for position; askWorker() later reads them
    // back to rebuild the worker's folder map.
    return {InstanceList(std::move(instances)), std::make_shared<const std::vector<std::uint32_t>>(std::move(ids))};
}

} // namespace

// Written only by make() on a worker, except newestRound, which the index's thread stores and the
// worker loads, hence atomic.
struct InstanceIndex::RuleCopy {
    std::map<std::uint32_t, CategoryInstance> folders;
    std::vector<CategoryInstance> files;
    // The newest round asked for: a round behind it only takes in its changes.
    std::atomic<std::uint64_t> newestRound {0};
};

InstanceIndex::InstanceIndex(std::int64_t notableFileThreshold, std::size_t listsOnWorker)
    : notableFileThreshold_(notableFileThreshold)
    , listsOnWorker_(listsOnWorker)
{
}

InstanceIndex::~InstanceIndex() = default;

const CategoryInstance* InstanceIndex::notableFile(std::string_view path) const
{
    // fileIndex_ is keyed by std::string, so the view is copied for the lookup; the position found
    // is the first file at that path.
    const auto found = fileIndex_.find(std::string(path));
    return found == fileIndex_.end() ? nullptr : &fileInstances_[found->second];
}

// --- From a scan

void InstanceIndex::updateRuleInstance(
    const DirAggregate& aggregate, const SessionTree& tree, const HeuristicsDatabase& rules)
{
    const DirNode* node = tree.nodeForID(aggregate.id);
    // Without a node or a recognizer nothing changes, and an instance the folder already had
    // stays.
    if (node == nullptr || !aggregate.ruleID) {
        return;
    }
    const HeuristicRule* rule = rules.rule(*aggregate.ruleID);
    if (rule == nullptr) {
        return;
    }
    bool isInstance = true;
    // A recognizer that represents children counts a folder only when its parent matches the path
    // criteria; the root, having no parent, counts only when it does not match itself. Otherwise
    // only the outermost folder counts: folder 7 under folder 2, both with recognizer R, is not an
    // instance.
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
        // Not removed from the tree, so the recognizer may keep its worker copy; the leave goes
        // out as a logged change.
        if (const auto found = ruleDirInstances_.find(aggregate.id); found != ruleDirInstances_.end()) {
            eraseFolderInstance(found);
        }
        return;
    }
    // The instance is named after the parent but stays keyed by this folder's id and carries this
    // folder's total bytes.
    const DirNode* named = rule->isRepresentingParent() && node->parent() != nullptr ? node->parent() : node;
    setFolderInstance(aggregate.id,
        CategoryInstance {named->path(), std::string(named->name()), aggregate.totalBytes, rule->category, rule->safety,
            aggregate.ruleID, true});
}

void InstanceIndex::setFolderInstance(std::uint32_t folderID, CategoryInstance instance)
{
    const auto [found, inserted] = ruleDirInstances_.try_emplace(folderID);
    if (!inserted) {
        // An equal instance returns before folderChanged(), so the recognizer's list is not marked
        // stale.
        if (found->second == instance) {
            return; // the recognizer's list stays as it was
        }
        // A move to another recognizer first logs a leave on the old one, so its copy drops the
        // folder before the new one gains it.
        if (found->second.ruleID != instance.ruleID) {
            folderChanged(rule(found->second.ruleID), folderID, nullptr);
            rule(found->second.ruleID).folderIDs.erase(folderID);
        }
    }
    found->second = std::move(instance);
    RuleInstances& entry = rule(found->second.ruleID);
    entry.folderIDs.insert(folderID);
    folderChanged(entry, folderID, &found->second);
}

void InstanceIndex::eraseFolderInstance(std::map<std::uint32_t, CategoryInstance>::iterator found, bool removed)
{
    // The change is logged while `found` is still valid; the map entry goes last.
    RuleInstances& entry = rule(found->second.ruleID);
    entry.folderIDs.erase(found->first);
    folderChanged(entry, found->first, nullptr);
    if (removed) {
        makeNextListHere(entry);
    }
    ruleDirInstances_.erase(found);
}

InstanceIndex::RuleInstances& InstanceIndex::rule(const std::optional<std::string>& ruleID)
{
    // A file or folder without a recognizer is kept under the empty id. The cached pointer stays
    // valid while rules_ grows, since unordered_map elements do not move; clear() resets it.
    const std::string_view id = ruleID ? std::string_view(*ruleID) : std::string_view();
    if (lastRule_ == nullptr || lastRuleID_ != id) {
        lastRuleID_ = id;
        lastRule_ = &rules_[lastRuleID_];
    }
    return *lastRule_;
}

void InstanceIndex::folderChanged(RuleInstances& entry, std::uint32_t folderID, const CategoryInstance* instance)
{
    // Stale always, but logged only when a copy or logging mode will use the log.
    entry.isStale = true;
    if (!entry.copy && !entry.isLogging) {
        return;
    }
    entry.folderChanges.emplace_back(
        folderID, instance != nullptr ? std::optional<CategoryInstance>(*instance) : std::nullopt);
    // A log grown past what it would save copying is dropped: the next list is made here.
    const std::size_t logged = entry.folderChanges.size();
    // Only without a copy: the log is dropped once it exceeds four entries per folder by more than
    // listsOnWorker_. With 4096 and 100 folders, that happens at 4497 entries.
    if (!entry.copy && logged > 4 * entry.folderIDs.size() && logged - 4 * entry.folderIDs.size() > listsOnWorker_) {
        makeNextListHere(entry);
    }
}

void InstanceIndex::makeNextListHere(RuleInstances& entry)
{
    // Dropping the copy makes acceptList() refuse every round still out for it, and with logging
    // off instancesForRule() cannot ask the worker, so makeListHere() runs next.
    entry.isStale = true;
    entry.copy.reset();
    entry.isLogging = false;
    entry.folderChanges.clear();
    entry.addedFiles.clear();
}

void InstanceIndex::addNotableFiles(const std::vector<FileRecord>& files)
{
    // One count per non-empty batch is enough to make filesInFolder() rebuild on its next new key.
    filesChanges_ += files.empty() ? 0 : 1;
    for (const FileRecord& file : files) {
        // A repeated path overwrites its meta and keeps its first index position, but each record
        // still becomes its own instance.
        fileMeta_.insert_or_assign(file.path, FileMeta {file.parentID, file.stratum, file.modifiedSec});
        fileIndex_.try_emplace(file.path, fileInstances_.size());
        RuleInstances& ruleFiles = rule(file.ruleID);
        // The position is taken before the push_back, so it is the new instance's.
        ruleFiles.filePositions.push_back(fileInstances_.size());
        ruleFiles.isStale = true;
        fileInstances_.push_back(CategoryInstance {
            file.path, file.name, file.allocatedBytes, file.category, file.safety, file.ruleID, false});
        // addedFiles only fills while a copy exists; without one, askWorker() seeds the copy from
        // filePositions, so no file is handed over twice.
        if (ruleFiles.copy) {
            ruleFiles.addedFiles.push_back(fileInstances_.back());
        }
    }
}

// --- Queries

SharedFileList InstanceIndex::filesInFolder(std::uint32_t folderID, CacheKey key)
{
    // A new key whose files are still those of the lists keeps the lists: the same answer, shared.
    if (!filesByParent_ || (filesByParentKey_ != key && filesByParentChanges_ != filesChanges_)) {
        // Rebuilt when there is no cache, or when the key is new and the files changed since the
        // build. Example: built for key A at change 3, then a batch makes it 4; key A still
        // answers the old lists, key B rebuilds.
        std::unordered_map<std::uint32_t, FileList> byParent;
        for (const CategoryInstance& instance : fileInstances_) {
            // Files under the threshold are skipped, and a file without meta has no known folder
            // and is skipped too.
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
    // The key is kept even when the lists are reused, so a later call with the same key reuses
    // them.
    filesByParentKey_ = key;
    const auto found = filesByParent_->find(folderID);
    // noFiles_ is one shared empty list, so the answer is never null.
    return found == filesByParent_->end() ? noFiles_ : found->second;
}

InstanceList InstanceIndex::instancesForRule(const std::string& ruleID, bool mayWait)
{
    const auto found = rules_.find(ruleID);
    if (found == rules_.end()) {
        return {};
    }
    RuleInstances& entry = found->second;
    if (entry.isStale) {
        const std::size_t count = entry.folderIDs.size() + entry.filePositions.size();
        const bool hasList = entry.listFolders != nullptr;
        // Example with listsOnWorker_ 4096: a first request for 5000 instances without `mayWait`
        // has no list yet, so it is made here; makeListHere() then seeds a copy, and every later
        // stale request goes to the worker.
        if (entry.copy || (entry.isLogging && count >= listsOnWorker_ && (hasList || mayWait))) {
            askWorker(ruleID, entry);
        } else {
            makeListHere(entry);
        }
    }
    // After askWorker() this is still the previous list; acceptList() replaces it when the round
    // comes back.
    return entry.list;
}

void InstanceIndex::makeListHere(RuleInstances& entry)
{
    std::vector<std::pair<std::uint32_t, const CategoryInstance*>> folders;
    folders.reserve(entry.folderIDs.size());
    for (const std::uint32_t id : entry.folderIDs) {
        // at() relies on folderIDs naming only keys of ruleDirInstances_; the set's order puts
        // folders in id order.
        folders.emplace_back(id, &ruleDirInstances_.at(id));
    }
    std::vector<const CategoryInstance*> files;
    files.reserve(entry.filePositions.size());
    for (const std::size_t position : entry.filePositions) {
        files.push_back(&fileInstances_[position]);
    }
    MadeList made = ruleList(folders, files);
    entry.list = std::move(made.list);
    entry.listFolders = std::move(made.folders);
    entry.isStale = false;
    // Logging restarts from this list, so a later askWorker() can seed a copy from it and the log.
    entry.isLogging = true;
    entry.folderChanges.clear();
    entry.addedFiles.clear();
    if (folders.size() + files.size() < listsOnWorker_) {
        return;
    }
    // The first list of a recognizer found large at once: the worker's copy starts from everything here.
    entry.copy = std::make_shared<RuleCopy>();
    for (const auto& [id, folder] : folders) {
        entry.copy->folders.emplace(id, *folder);
    }
    for (const CategoryInstance* file : files) {
        entry.copy->files.push_back(*file);
    }
    // Rounds asked from here on are above answeredRound, so acceptList() accepts them.
    entry.answeredRound = entry.rounds;
}

void InstanceIndex::askWorker(const std::string& ruleID, RuleInstances& entry)
{
    // Without a copy, the worker makes it from the list made here and every file of the recognizer; the
    // folders' changes since that list follow as a round's changes.
    struct Seed {
        InstanceList list;
        std::shared_ptr<const std::vector<std::uint32_t>> listFolders;
        std::vector<CategoryInstance> files;
    };
    std::optional<Seed> seed;
    if (!entry.copy) {
        // When no list was ever made, listFolders is null and the seed has no folders; the log
        // then carries every folder change, since logging starts on.
        seed.emplace(Seed {entry.list, entry.listFolders, {}});
        seed->files.reserve(entry.filePositions.size());
        for (const std::size_t position : entry.filePositions) {
            seed->files.push_back(fileInstances_[position]);
        }
        entry.copy = std::make_shared<RuleCopy>();
        entry.isLogging = false;
        entry.answeredRound = entry.rounds;
    }
    // Storing the round lets an earlier make() still queued skip building a list that this round
    // would replace.
    const std::uint64_t round = ++entry.rounds;
    entry.copy->newestRound.store(round);
    auto make
        = [copy = entry.copy, round, seed = std::move(seed), folderChanges = std::exchange(entry.folderChanges, {}),
              addedFiles = std::exchange(entry.addedFiles, {})]() mutable -> std::optional<InstanceList> {
        // The seed is applied only by the first round of a copy; rounds must run in queued order
        // for each to build on the last.
        if (seed) {
            for (std::size_t at = 0; seed->listFolders && at < seed->list.size(); ++at) {
                if ((*seed->listFolders)[at] != noFolder) {
                    copy->folders.emplace((*seed->listFolders)[at], seed->list[at]);
                }
            }
            copy->files = std::move(seed->files);
            seed.reset();
        }
        for (auto& [id, instance] : folderChanges) {
            if (instance) {
                copy->folders.insert_or_assign(id, std::move(*instance));
            } else {
                copy->folders.erase(id);
            }
        }
        for (CategoryInstance& file : addedFiles) {
            copy->files.push_back(std::move(file));
        }
        folderChanges.clear();
        addedFiles.clear();
        // A superseded round still applies its changes before giving up, so the newer round's copy
        // is complete.
        if (copy->newestRound.load() != round) {
            return std::nullopt; // a newer round makes the list
        }
        std::vector<std::pair<std::uint32_t, const CategoryInstance*>> folders;
        folders.reserve(copy->folders.size());
        for (const auto& [id, folder] : copy->folders) {
            folders.emplace_back(id, &folder);
        }
        std::vector<const CategoryInstance*> files;
        files.reserve(copy->files.size());
        for (const CategoryInstance& file : copy->files) {
            files.push_back(&file);
        }
        return ruleList(folders, files).list;
    };
    listWork_.push_back({ruleID, entry.copy, round, std::move(make)});
    // Not stale even though the list is still old: the round in flight carries every change so
    // far.
    entry.isStale = false;
}

std::vector<InstanceIndex::ListWork> InstanceIndex::takeListWork()
{
    return std::exchange(listWork_, {});
}

bool InstanceIndex::acceptList(const ListWork& work, InstanceList list)
{
    const auto found = rules_.find(work.ruleID);
    // Refused when the recognizer is gone, its copy was replaced (removal, rebuilt index, clear),
    // or a round at least as new was taken. Example: round 6 accepted, then round 5 arrives late:
    // 5 <= 6, refused.
    if (found == rules_.end() || found->second.copy != work.copy || work.round <= found->second.answeredRound) {
        return false;
    }
    found->second.list = std::move(list);
    found->second.answeredRound = work.round;
    return true;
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
    // A folder under another folder of the same category is left out, so its bytes are not counted
    // twice.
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
        if (const auto instance = ruleDirInstances_.find(node->id());
            instance != ruleDirInstances_.end() && instance->second.bytes != node->totalBytes()) {
            instance->second.bytes = node->totalBytes();
            folderChanged(rule(instance->second.ruleID), instance->first, &instance->second);
        }
    }
}

void InstanceIndex::forgetFolder(const SessionTree::RemovedFolder& folder)
{
    for (std::uint32_t id : folder.ids) {
        if (const auto found = ruleDirInstances_.find(id); found != ruleDirInstances_.end()) {
            eraseFolderInstance(found, true);
        }
    }
    // Also catches instances whose path is the removed folder's while keyed by another id, as a
    // representing-parent instance is; `next` is taken before the erase invalidates `entry`.
    for (auto entry = ruleDirInstances_.begin(); entry != ruleDirInstances_.end();) {
        const auto next = std::next(entry);
        if (entry->second.path == folder.path) {
            eraseFolderInstance(entry, true);
        }
        entry = next;
    }
    if (removalBatch_) {
        // In a batch, files under the folder are swept by endRemovalBatch(); the positions must
        // stay as they are until then.
        removalBatch_->folderHashes.insert(PathBytes::hash(folder.path));
        removalBatch_->folderPaths.insert(folder.path);
        return;
    }
    // The slash keeps /a/b from removing files of /a/bc.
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
        // Only the position is marked; erasing the index entry makes a second removal of the same
        // path answer nothing.
        removalBatch_->fileInstancePositions.insert(first->second);
        fileIndex_.erase(first);
        fileMeta_.erase(meta);
    } else {
        // Erasing shifts every later position, so the index and each recognizer's positions are
        // rebuilt.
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
    // The batch is taken out first, so rebuildFileIndex() runs outside batch mode; the call needs
    // a batch begun.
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
        // Only folders need this sweep: marked files already lost their meta.
        std::erase_if(fileMeta_, [&](const auto& entry) { return insideRemovedFolder(entry.first); });
    }
    rebuildFileIndex();
}

void InstanceIndex::rebuildFileIndex()
{
    // Counted so filesInFolder() rebuilds on its next key.
    ++filesChanges_;
    fileIndex_.clear();
    // A recognizer with files has its next list made here, without the files taken out.
    for (auto& [id, entry] : rules_) {
        if (!entry.filePositions.empty()) {
            // Positions are renumbered and a copy may hold files now gone, so recognizers with
            // files drop their copy and make their next list here; those without files keep
            // theirs.
            makeNextListHere(entry);
            entry.filePositions.clear();
        }
    }
    for (std::size_t i = 0; i < fileInstances_.size(); ++i) {
        fileIndex_.try_emplace(fileInstances_[i].path, i);
        RuleInstances& ruleFiles = rule(fileInstances_[i].ruleID);
        ruleFiles.filePositions.push_back(i);
        ruleFiles.isStale = true;
    }
}

void InstanceIndex::clear()
{
    ruleDirInstances_.clear();
    fileInstances_.clear();
    fileIndex_.clear();
    fileMeta_.clear();
    filesByParent_.reset();
    rules_.clear();
    // rules_.clear() frees the entry lastRule_ points at; rounds already taken keep their copy
    // alive but are refused by acceptList().
    lastRule_ = nullptr;
    listWork_.clear();
}

} // namespace bytemere
