#include "core/scan/ScanWorker.h"

#include "core/platform/FileAccess.h"
#include "core/platform/LargePages.h"
#include "core/platform/Unicode.h"
#include "core/taxonomy/Stratum.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace bytemere {

namespace {

std::int32_t saturatedCount(std::int64_t count)
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, std::numeric_limits<std::int32_t>::max()));
}

bool isDotOrDotDot(std::string_view name)
{
    return name == "." || name == "..";
}

// Whether the walk reads the folder an entry names, its path aside.
bool isWalkableFolder(const RawEntry& entry)
{
    return entry.objType == ObjType::directory && entry.entryError == 0 && !entry.isDataless() && !entry.name.empty()
        && !isDotOrDotDot(entry.name);
}

} // namespace

ScanWorker::ScanWorker(std::string rootPath, ScanOptions options, const FileSystem& fileSystem,
    const PathClassifier& classifier, EventSender sender, std::stop_token stop)
    : rootURLPath_(std::move(rootPath))
    , options_(std::move(options))
    , fileSystem_(fileSystem)
    , classifier_(classifier)
    , sender_(std::move(sender))
    , stop_(std::move(stop))
    , exists_(fileSystem)
    , refDateSec_(options_.referenceDateSec.value_or(static_cast<std::int64_t>(std::time(nullptr))))
    , lastFlush_(std::chrono::steady_clock::now())
{
}

ScanWorker::~ScanWorker() = default;

void ScanWorker::run()
{
    const std::string rootPath = standardizedPath(rootURLPath_);
    const std::optional<DirIdentity> rootIdentity
        = rootPath.starts_with('/') ? fileSystem_.dirIdentity(rootPath) : std::nullopt;
    if (!rootIdentity) {
        sender_.send(ScanError {std::string(cannotStatRoot) + rootPath});
        return;
    }
    rootDev_ = rootIdentity->dev;
    prefetcher_ = std::make_unique<DirectoryPrefetcher>(
        fileSystem_, options_.readerThreads, maxReadyReads,
        [options = options_, rootDev = rootDev_](const FolderPlace& folder, const DirReadResult& read) {
            return prefetchCandidates(folder, read, options, rootDev);
        },
        DirectoryPrefetcher::defaultMaxOpenFolders, stop_);

    const std::string_view lastName = platform::lastComponent(rootPath);
    const std::string_view rootName = lastName.empty() ? std::string_view(rootPath) : lastName;
    Classification rootClass
        = classifier_.classify(rootPath, rootName, ObjType::directory, nameExtension(rootName), exists_);
    const std::uint32_t rootID = makeNode(noParent, rootName, rootPath, {});
    nodes_[rootID].ruleID = ruleIDs_.intern(rootClass.ruleID);
    if (rootClass.ruleID) {
        nodes_[rootID].flags.insert(NodeFlags::matchedRule);
    }
    // The root's own blocks count, as every other folder's do.
    const std::optional<RawEntry> rootEntry = fileSystem_.describeFolder(rootPath);
    stack_.push_back(
        Step {Step::Kind::visit, rootID, std::move(rootClass), rootPath, 0, prefetcher_->requestTicket(rootPath),
            rootEntry ? rootEntry->allocatedSize : 0, rootEntry ? rootEntry->modifiedSec : 0});

    while (!stack_.empty()) {
        Step step = std::move(stack_.back());
        stack_.pop_back();
        if (stop_.stop_requested()) {
            break;
        }
        if (step.kind == Step::Kind::complete) {
            if (!nodes_[step.node].removed) {
                nodes_[step.node].flags.insert(NodeFlags::measured);
                markDirty(step.node);
            }
        } else {
            // Pushed first, popped last: after every descendant of the folder.
            stack_.push_back(Step {Step::Kind::complete, step.node});
            visit(step);
        }
        flushIfDue();
    }

    flush(true);
    const Node& root = nodes_[rootID];
    sender_.send(ScanSummary {rootID, root.totalBytes, root.totalCount, nextID_, stop_.stop_requested()});
    prefetcher_->stop();
}

void ScanWorker::visit(Step& step)
{
    DirReadResult read = prefetcher_->take(*step.ticket);
    // A read that gave up because the scan was stopped says nothing about the folder: it stays as
    // it is, not measured.
    if (!stop_.stop_requested()) {
        walkFolder(step, read);
    }
    prefetcher_->recycle(std::move(read), std::move(step.ticket));
}

void ScanWorker::walkFolder(const Step& step, const DirReadResult& read)
{
    const std::uint32_t folder = step.node;
    if (read.status == DirReadResult::Status::vanished && step.depth > 0) {
        // Deleted (or replaced by something else) since its parent was listed: it leaves the tree,
        // and its parent never counted it.
        nodes_[folder].removed = true;
        pendingRemovedDirs_.push_back(folder);
        return;
    }
    if (step.depth > 0) {
        // A folder the walk reads counts in its parent's totals once it is known to still be there.
        Contribution itself;
        itself.any = true;
        itself.count = 1;
        itself.newestMtimeSec = step.modifiedSec;
        addToChain(step.depth - 1, itself);
        nodes_[folder].countedInParent = true;
        markDirty(folder);
    }
    switch (read.status) {
    case DirReadResult::Status::vanished: // the root, which stays in the tree
    case DirReadResult::Status::inaccessible:
        nodes_[folder].flags.insert(NodeFlags::inaccessible);
        markDirty(folder);
        countBlocksOnly(folder, step.depth, step.classification.category, step.folderBytes, step.modifiedSec);
        return;
    case DirReadResult::Status::dataless:
        nodes_[folder].flags.insert(NodeFlags::dataless);
        markDirty(folder);
        countBlocksOnly(folder, step.depth, step.classification.category, step.folderBytes, step.modifiedSec);
        return;
    case DirReadResult::Status::success: break;
    }
    // A folder on another device stays empty: it is still completed, with no flag of its own, and
    // its blocks belong to the other file system.
    if (!options_.crossMountBoundaries && read.identity.dev != rootDev_) {
        return;
    }
    // A folder met again under another path was counted, blocks and all, where it was met first.
    if (!visitedDirs_.insert(read.identity)) {
        prefetcher_->abandon();
        nodes_[folder].flags.insert(NodeFlags::alreadyCounted);
        markDirty(folder);
        return;
    }
    enterFolder(step);
    const std::size_t folderEnd = path_.size();

    exists_.setFolder(&path_, folderEnd, &read.entries);
    Contribution added;
    addFolderBlocks(added, step.classification.category, step.folderBytes, step.modifiedSec);
    const std::size_t firstChildStep = stack_.size();
    for (std::size_t position = 0; position < read.entries.size(); ++position) {
        // A stopped scan ends within the folder: what was counted so far is still added up below.
        if (position % stopCheckInterval == 0 && stop_.stop_requested()) {
            break;
        }
        const RawEntry& entry = read.entries[position];
        if (entry.name.empty() || isDotOrDotDot(entry.name)) {
            continue;
        }
        ++entriesSeen_;
        ++entriesSinceFlush_;
        if (entry.entryError != 0) {
            continue;
        }
        path_.resize(folderEnd);
        FolderPlace::appendChild(path_, entry.name);
        const std::string_view childPath = path_;
        const std::optional<std::string_view> extension = nameExtension(entry.name);

        if (entry.objType == ObjType::directory) {
            if (options_.excludedPaths.contains(childPath) || nextID_ == maxFolderCount) {
                continue;
            }
            Classification own = classifier_.classifyEntry(
                traits_[step.depth], childPath, entry.name, ObjType::directory, extension, exists_);
            NodeFlags flags;
            if (extension && isPackage(*extension)) {
                flags.insert(NodeFlags::package);
            }
            if (own.ruleID) {
                flags.insert(NodeFlags::matchedRule);
            }
            if (entry.isDataless()) {
                flags.insert(NodeFlags::dataless);
            }
            const std::uint32_t child = makeNode(folder, entry.name, {}, flags);
            nodes_[child].ruleID = ruleIDs_.intern(own.ruleID);
            if (shouldDescend(entry, childPath, options_)) {
                Classification merged = own.inheriting(step.classification);
                stack_.push_back(Step {Step::Kind::visit, child, std::move(merged), entry.name, step.depth + 1, {},
                    entry.allocatedSize, entry.modifiedSec});
            } else {
                // Never read (a cloud-only placeholder): it counts now, with only its own blocks.
                added.any = true;
                ++added.count;
                added.newestMtimeSec = std::max(added.newestMtimeSec, entry.modifiedSec);
                nodes_[child].countedInParent = true;
                countBlocksOnly(child, step.depth + 1, inheritedCategory(own, step.classification), entry.allocatedSize,
                    entry.modifiedSec);
                stack_.push_back(Step {Step::Kind::complete, child});
            }
            continue;
        }

        const Classification own
            = classifier_.classifyEntry(traits_[step.depth], childPath, entry.name, entry.objType, extension, exists_);
        const bool isLink = entry.objType == ObjType::symlink;
        std::int64_t bytes = entry.allocatedSize;
        if (!isLink && entry.linkCount >= 2) {
            // The first path that reaches a hard-linked file carries its bytes.
            if (!hardLinks_.insert(DirIdentity {entry.dev != 0 ? entry.dev : read.identity.dev, entry.fileID})) {
                bytes = 0;
            }
        }
        const Stratum stratum = stratumFor(refDateSec_, entry.modifiedSec);
        added.any = true;
        ++added.count;
        added.bytes += bytes;
        added.newestMtimeSec = std::max(added.newestMtimeSec, entry.modifiedSec);
        if (bytes != 0) {
            added.bytesByCategory[rawValue(inheritedCategory(own, step.classification))] += bytes;
            added.bytesByStratum[static_cast<std::size_t>(rawValue(stratum))] += bytes;
        }
        if (isLink) {
            continue; // links count in the totals but not in bytesSeen, and are never notable
        }
        bytesSeen_ += bytes;
        if (entry.allocatedSize >= options_.notableFileThreshold || own.ruleID) {
            Classification merged = own.inheriting(step.classification);
            pendingNotable_.push_back(FileRecord {entry.fileID, folder, entry.name, std::string(childPath),
                entry.allocatedSize, entry.logicalSize, entry.modifiedSec, stratum, merged.category, merged.safety,
                std::move(merged.ruleID)});
        }
    }

    path_.resize(folderEnd);
    exists_.setFolder(nullptr, 0, nullptr);
    requestChildTickets(firstChildStep);

    if (added.any) {
        nodes_[folder].ownBytes += added.bytes;
        addToChain(step.depth, added);
    }
}

void ScanWorker::enterFolder(const Step& step)
{
    if (step.depth == 0) {
        path_ = step.name;
    } else {
        path_.resize(pathEnds_[step.depth - 1]);
        FolderPlace::appendChild(path_, step.name);
    }
    pathEnds_.resize(step.depth + 1);
    pathEnds_[step.depth] = path_.size();
    // What the folders at this depth and below took in belongs to the parent's subtree, not to this
    // folder's: pass it up before this folder takes the place.
    if (step.depth > 0) {
        collapsePending(step.depth - 1);
    }
    chainIDs_.resize(step.depth + 1);
    chainIDs_[step.depth] = step.node;
    pending_.resize(step.depth + 1);
    FolderTraits traits = classifier_.folderTraits(step.depth == 0 ? nullptr : &traits_[step.depth - 1], path_);
    traits_.resize(step.depth + 1);
    traits_[step.depth] = std::move(traits);
    // The folder walked before this one lies below this one's parent, and so does the window's base:
    // the two meet at the base or at the parent, whichever is higher.
    currentDepth_ = step.depth;
    windowDepth_ = windowDepth_ ? std::min(*windowDepth_, step.depth - 1) : step.depth;
}

void ScanWorker::requestChildTickets(std::size_t firstChildStep)
{
    childNames_.clear();
    for (std::size_t i = firstChildStep; i < stack_.size(); ++i) {
        if (stack_[i].kind == Step::Kind::visit) {
            childNames_.push_back(stack_[i].name);
        }
    }
    if (childNames_.empty()) {
        return;
    }
    std::vector<DirectoryPrefetcher::TicketPtr> tickets = prefetcher_->requestChildTickets(childNames_);
    auto ticket = tickets.begin();
    for (std::size_t i = firstChildStep; i < stack_.size(); ++i) {
        if (stack_[i].kind == Step::Kind::visit) {
            stack_[i].ticket = std::move(*ticket++);
        }
    }
}

void ScanWorker::ExistsTest::setFolder(const std::string* path, std::size_t size, const std::vector<RawEntry>* entries)
{
    folder_ = path;
    folderSize_ = size;
    entries_ = entries;
    names_.clear();
    indexed_ = false;
}

bool ScanWorker::ExistsTest::operator()(std::string_view path) const
{
    if (folder_ != nullptr) {
        const std::string_view folder = std::string_view(*folder_).substr(0, folderSize_);
        const std::size_t start = folder == "/" ? 1 : folder.size() + 1;
        if (path.size() > start && path.starts_with(folder) && path[start - 1] == '/') {
            const std::string_view name = path.substr(start);
            if (name.find('/') == std::string_view::npos) {
                const RawEntry* entry = listed(name);
                if (entry != nullptr && entry->entryError == 0 && entry->objType != ObjType::symlink) {
                    return true;
                }
            }
        }
    }
    return fileSystem_->exists(std::string(path));
}

const RawEntry* ScanWorker::ExistsTest::listed(std::string_view name) const
{
    // A short listing is searched as it is; a long one gets an index once.
    constexpr std::size_t scanLimit = 32;
    if (entries_->size() <= scanLimit) {
        for (const RawEntry& entry : *entries_) {
            if (entry.name == name) {
                return &entry;
            }
        }
        return nullptr;
    }
    if (!indexed_) {
        names_.reserve(entries_->size());
        for (const RawEntry& entry : *entries_) {
            names_.emplace(entry.name, &entry);
        }
        indexed_ = true;
    }
    const auto found = names_.find(name);
    return found == names_.end() ? nullptr : found->second;
}

void ScanWorker::addToChain(std::uint32_t depth, const Contribution& contribution)
{
    collapsePending(depth);
    addToNode(chainIDs_[depth], contribution);
    if (depth > 0) {
        pending_[depth].add(contribution);
        pendingDepth_ = std::max(pendingDepth_, depth);
    }
}

void ScanWorker::collapsePending(std::uint32_t depth)
{
    for (; pendingDepth_ > depth; --pendingDepth_) {
        Contribution& below = pending_[pendingDepth_];
        if (!below.any) {
            continue;
        }
        const std::uint32_t parentDepth = pendingDepth_ - 1;
        addToNode(chainIDs_[parentDepth], below);
        if (parentDepth > 0) {
            pending_[parentDepth].add(below);
        }
        below = {};
    }
}

void ScanWorker::Contribution::add(const Contribution& other)
{
    any = any || other.any;
    bytes += other.bytes;
    count += other.count;
    newestMtimeSec = std::max(newestMtimeSec, other.newestMtimeSec);
    for (std::size_t category = 0; category < fileCategoryCount; ++category) {
        bytesByCategory[category] += other.bytesByCategory[category];
    }
    for (std::size_t stratum = 0; stratum < stratumCount; ++stratum) {
        bytesByStratum[stratum] += other.bytesByStratum[stratum];
    }
}

void ScanWorker::addToNode(std::uint32_t id, const Contribution& contribution)
{
    Node& node = nodes_[id];
    node.totalBytes += contribution.bytes;
    node.totalCount = saturatedCount(node.totalCount + contribution.count);
    node.newestMtimeSec = std::max(node.newestMtimeSec, contribution.newestMtimeSec);
    for (std::size_t category = 0; category < fileCategoryCount; ++category) {
        node.bytesByCategory[category] += contribution.bytesByCategory[category];
    }
    for (std::size_t stratum = 0; stratum < stratumCount; ++stratum) {
        node.bytesByStratum[stratum] += contribution.bytesByStratum[stratum];
    }
    markDirty(id);
}

void ScanWorker::addFolderBlocks(
    Contribution& contribution, FileCategory category, std::int64_t bytes, std::int64_t modifiedSec) const
{
    if (bytes == 0) {
        return;
    }
    contribution.any = true;
    contribution.bytes += bytes;
    contribution.bytesByCategory[rawValue(category)] += bytes;
    contribution.bytesByStratum[static_cast<std::size_t>(rawValue(stratumFor(refDateSec_, modifiedSec)))] += bytes;
}

void ScanWorker::countBlocksOnly(
    std::uint32_t folder, std::uint32_t depth, FileCategory category, std::int64_t bytes, std::int64_t modifiedSec)
{
    Contribution blocks;
    addFolderBlocks(blocks, category, bytes, modifiedSec);
    if (blocks.any) {
        nodes_[folder].ownBytes += blocks.bytes;
        addToNode(folder, blocks);
        // Its parent is on the walk's path: the folder walked last lies in the parent's subtree.
        if (depth > 0) {
            addToChain(depth - 1, blocks);
        }
    }
}

ScanWorker::NodeStore::~NodeStore()
{
    static_assert(std::is_trivially_destructible_v<Node>, "the chunks are freed without destroying the nodes");
    for (Node* chunk : chunks_) {
        ::operator delete (chunk, std::align_val_t {chunkBytes});
    }
}

ScanWorker::Node& ScanWorker::NodeStore::emplace_back()
{
    if (size_ % chunkSize == 0) {
        chunks_.reserve(chunks_.size() + 1);
        void* chunk = ::operator new (chunkBytes, std::align_val_t {chunkBytes});
        platform::preferLargePages(chunk, chunkBytes);
        chunks_.push_back(static_cast<Node*>(chunk));
    }
    Node& node = *std::construct_at(&chunks_.back()[size_ % chunkSize]);
    ++size_;
    return node;
}

std::uint32_t ScanWorker::makeNode(
    std::uint32_t parent, std::string_view name, std::string_view rootPath, NodeFlags flags)
{
    const std::uint32_t id = nextID_++;
    Node& node = nodes_.emplace_back();
    node.flags = flags;
    node.countedInParent = parent == noParent; // nothing above the root leaves it out
    pendingNewDirs_.push_back(DirRecord {id, parent == noParent ? std::nullopt : std::optional<std::uint32_t>(parent),
        std::string(name), std::string(rootPath), flags});
    markDirty(id);
    return id;
}

void ScanWorker::markDirty(std::uint32_t id)
{
    Node& node = nodes_[id];
    if (!node.dirty) {
        node.dirty = true;
        dirtyIDs_.push_back(id);
    }
}

bool ScanWorker::isPackage(std::string_view extension)
{
    if (platform::isAscii(extension)) {
        lowerExtension_.assign(extension);
        for (char& c : lowerExtension_) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return options_.packageExtensions.contains(std::string_view(lowerExtension_));
    }
    return options_.packageExtensions.contains(platform::lowercased(extension));
}

void ScanWorker::flushIfDue()
{
    if (entriesSinceFlush_ >= flushEntryCount) {
        flush(false);
    } else if (std::chrono::steady_clock::now() - lastFlush_ >= flushInterval) {
        flush(false);
    }
}

void ScanWorker::flush(bool final)
{
    collapsePending(0);
    if (!pendingNewDirs_.empty() || !dirtyIDs_.empty() || !pendingNotable_.empty() || !pendingRemovedDirs_.empty()) {
        ScanDelta delta;
        delta.updatedAggregates.reserve(dirtyIDs_.size());
        for (std::uint32_t id : dirtyIDs_) {
            Node& node = nodes_[id];
            node.dirty = false;
            delta.updatedAggregates.push_back(DirAggregate {id, node.totalBytes, node.totalCount, node.ownBytes,
                node.newestMtimeSec, node.bytesByCategory, node.bytesByStratum,
                node.ruleID != nullptr ? std::optional<std::string>(*node.ruleID) : std::nullopt, node.flags,
                node.countedInParent});
        }
        dirtyIDs_.clear();
        // The records go to the consumer; the next batch starts with room for as many.
        const std::size_t dirCapacity = pendingNewDirs_.capacity();
        const std::size_t notableCapacity = pendingNotable_.capacity();
        delta.newDirectories = std::move(pendingNewDirs_);
        delta.notableFiles = std::move(pendingNotable_);
        delta.removedDirectories = std::move(pendingRemovedDirs_);
        pendingRemovedDirs_ = {};
        pendingNewDirs_ = {};
        pendingNotable_ = {};
        pendingNewDirs_.reserve(dirCapacity);
        pendingNotable_.reserve(notableCapacity);
        sender_.send(std::move(delta));
        emitProgress();
    } else if (final) {
        emitProgress();
    }
    lastFlush_ = std::chrono::steady_clock::now();
    entriesSinceFlush_ = 0;
}

void ScanWorker::emitProgress()
{
    const std::string_view path = path_;
    const std::string currentPath(currentDepth_ ? path.substr(0, pathEnds_[*currentDepth_]) : std::string_view {});
    sender_.send(ScanProgress {entriesSeen_, bytesSeen_, nextID_, currentPath,
        windowDepth_ ? std::string(path.substr(0, pathEnds_[*windowDepth_])) : currentPath});
    windowDepth_.reset();
}

std::string ScanWorker::standardizedPath(std::string_view path)
{
    const bool absolute = path.starts_with('/');
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (std::string_view part : parts) {
        if (absolute || !result.empty()) {
            result += '/';
        }
        result += part;
    }
    if (result.empty()) {
        return absolute ? "/" : ".";
    }
    return result;
}

bool ScanWorker::shouldDescend(const RawEntry& entry, std::string_view childPath, const ScanOptions& options)
{
    return isWalkableFolder(entry) && !options.excludedPaths.contains(childPath);
}

std::vector<std::string> ScanWorker::prefetchCandidates(
    const FolderPlace& folder, const DirReadResult& read, const ScanOptions& options, std::uint64_t rootDev)
{
    std::vector<std::string> candidates;
    if (!read.isSuccess() || (!options.crossMountBoundaries && read.identity.dev != rootDev)) {
        return candidates;
    }
    // A subfolder's path is built only when an excluded path is as long: deep in a tree, never.
    const std::size_t separator = folder.pathSize() == 1 ? 0 : 1;
    std::optional<std::string> folderPath;
    std::string childPath;
    for (const RawEntry& entry : read.entries) {
        if (entry.objType != ObjType::directory) {
            continue;
        }
        if (!isWalkableFolder(entry)) {
            continue;
        }
        const std::size_t childSize = folder.pathSize() + separator + entry.name.size();
        if (std::any_of(options.excludedPaths.begin(), options.excludedPaths.end(),
                [&](const std::string& excluded) { return excluded.size() == childSize; })) {
            if (!folderPath) {
                folderPath = folder.path();
            }
            childPath = *folderPath;
            FolderPlace::appendChild(childPath, entry.name);
            if (options.excludedPaths.contains(childPath)) {
                continue;
            }
        }
        candidates.push_back(entry.name);
    }
    return candidates;
}

std::optional<std::string_view> ScanWorker::nameExtension(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return name.substr(dot + 1);
}

FileCategory ScanWorker::inheritedCategory(const Classification& own, const Classification& folder)
{
    if (own.ruleID) {
        return own.category;
    }
    if (folder.ruleID) {
        return folder.category;
    }
    if (own.category == FileCategory::other && folder.category != FileCategory::other) {
        return folder.category;
    }
    return own.category;
}

} // namespace bytemere
