#include "core/scan/ScanWorker.h"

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

// The last component of a standardized absolute path; empty for "/".
std::string_view lastComponent(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

void appendChildPath(std::string& out, std::string_view folder, std::string_view name)
{
    out.assign(folder);
    if (folder != "/") {
        out += '/';
    }
    out += name;
}

// Whether `path` is `base` or lies below it.
bool isSelfOrBelow(std::string_view path, std::string_view base)
{
    return path.starts_with(base) && (path.size() == base.size() || base.ends_with('/') || path[base.size()] == '/');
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
        sender_.send(ScanError {"Cannot stat root: " + rootPath});
        return;
    }
    rootDev_ = rootIdentity->dev;
    prefetcher_ = std::make_unique<DirectoryPrefetcher>(
        fileSystem_, options_.readerThreads, maxReadyReads,
        [options = options_, rootDev = rootDev_](const std::string& path, const DirReadResult& read) {
            return prefetchCandidates(path, read, options, rootDev);
        },
        DirectoryPrefetcher::defaultMaxOpenFolders, stop_);

    const std::string_view lastName = lastComponent(rootPath);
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
        Step {Step::Kind::visit, rootID, std::move(rootClass), rootPath, prefetcher_->requestTicket(rootPath),
            rootEntry ? rootEntry->allocatedSize : 0, rootEntry ? rootEntry->modifiedSec : 0});

    while (!stack_.empty()) {
        Step step = std::move(stack_.back());
        stack_.pop_back();
        if (stop_.stop_requested()) {
            break;
        }
        if (step.kind == Step::Kind::complete) {
            nodes_[step.node].flags.insert(NodeFlags::measured);
            markDirty(step.node);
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
    switch (read.status) {
    case DirReadResult::Status::inaccessible:
        nodes_[folder].flags.insert(NodeFlags::inaccessible);
        markDirty(folder);
        countBlocksOnly(folder, step.classification.category, step.folderBytes, step.modifiedSec);
        return;
    case DirReadResult::Status::dataless:
        nodes_[folder].flags.insert(NodeFlags::dataless);
        markDirty(folder);
        countBlocksOnly(folder, step.classification.category, step.folderBytes, step.modifiedSec);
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
        prefetcher_->abandon(step.path);
        nodes_[folder].flags.insert(NodeFlags::alreadyCounted);
        markDirty(folder);
        return;
    }
    currentPath_ = step.path;
    if (!windowBase_) {
        windowBase_ = step.path;
    } else if (!isSelfOrBelow(step.path, *windowBase_)) {
        // Most folders lie below the window's base already: only the others make a new one.
        windowBase_ = commonAncestorPath(*windowBase_, step.path);
    }

    exists_.setFolder(&step.path, &read.entries);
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
        appendChildPath(childPath_, step.path, entry.name);
        const std::optional<std::string_view> extension = nameExtension(entry.name);

        if (entry.objType == ObjType::directory) {
            if (options_.excludedPaths.contains(std::string_view(childPath_)) || nextID_ == maxFolderCount) {
                continue;
            }
            Classification own = classifier_.classify(childPath_, entry.name, ObjType::directory, extension, exists_);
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
            const std::uint32_t child = makeNode(folder, entry.name, childPath_, flags);
            added.any = true;
            ++added.count;
            added.newestMtimeSec = std::max(added.newestMtimeSec, entry.modifiedSec);
            nodes_[child].ruleID = ruleIDs_.intern(own.ruleID);
            if (shouldDescend(entry, childPath_, options_)) {
                Classification merged = own.inheriting(step.classification);
                stack_.push_back(Step {Step::Kind::visit, child, std::move(merged), childPath_, {}, entry.allocatedSize,
                    entry.modifiedSec});
            } else {
                // Never read (a cloud-only placeholder): only its own blocks count.
                countBlocksOnly(
                    child, inheritedCategory(own, step.classification), entry.allocatedSize, entry.modifiedSec);
                stack_.push_back(Step {Step::Kind::complete, child});
            }
            continue;
        }

        const Classification own = classifier_.classify(childPath_, entry.name, entry.objType, extension, exists_);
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
            pendingNotable_.push_back(
                FileRecord {entry.fileID, folder, entry.name, childPath_, entry.allocatedSize, entry.logicalSize,
                    entry.modifiedSec, stratum, merged.category, merged.safety, std::move(merged.ruleID)});
        }
    }

    exists_.setFolder(nullptr, nullptr);
    requestChildTickets(firstChildStep);

    if (added.any) {
        nodes_[folder].ownBytes += added.bytes;
        addToFolderAndAncestors(folder, added);
    }
}

void ScanWorker::requestChildTickets(std::size_t firstChildStep)
{
    childPaths_.clear();
    for (std::size_t i = firstChildStep; i < stack_.size(); ++i) {
        if (stack_[i].kind == Step::Kind::visit) {
            childPaths_.push_back(stack_[i].path);
        }
    }
    if (childPaths_.empty()) {
        return;
    }
    std::vector<DirectoryPrefetcher::TicketPtr> tickets = prefetcher_->requestTickets(childPaths_);
    auto ticket = tickets.begin();
    for (std::size_t i = firstChildStep; i < stack_.size(); ++i) {
        if (stack_[i].kind == Step::Kind::visit) {
            stack_[i].ticket = std::move(*ticket++);
        }
    }
}

void ScanWorker::ExistsTest::setFolder(const std::string* path, const std::vector<RawEntry>* entries)
{
    folder_ = path;
    entries_ = entries;
    names_.clear();
    indexed_ = false;
}

bool ScanWorker::ExistsTest::operator()(std::string_view path) const
{
    if (folder_ != nullptr) {
        const std::string_view folder = *folder_;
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

void ScanWorker::addToFolderAndAncestors(std::uint32_t folder, const Contribution& contribution)
{
    for (std::uint32_t id = folder; id != noParent; id = nodes_[id].parent) {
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
    std::uint32_t folder, FileCategory category, std::int64_t bytes, std::int64_t modifiedSec)
{
    Contribution blocks;
    addFolderBlocks(blocks, category, bytes, modifiedSec);
    if (blocks.any) {
        nodes_[folder].ownBytes += blocks.bytes;
        addToFolderAndAncestors(folder, blocks);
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

std::uint32_t ScanWorker::makeNode(std::uint32_t parent, std::string_view name, std::string_view path, NodeFlags flags)
{
    const std::uint32_t id = nextID_++;
    Node& node = nodes_.emplace_back();
    node.parent = parent;
    node.flags = flags;
    pendingNewDirs_.push_back(DirRecord {id, parent == noParent ? std::nullopt : std::optional<std::uint32_t>(parent),
        std::string(name), std::string(path), flags});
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
    if (!pendingNewDirs_.empty() || !dirtyIDs_.empty() || !pendingNotable_.empty()) {
        ScanDelta delta;
        delta.updatedAggregates.reserve(dirtyIDs_.size());
        for (std::uint32_t id : dirtyIDs_) {
            Node& node = nodes_[id];
            node.dirty = false;
            delta.updatedAggregates.push_back(DirAggregate {id, node.totalBytes, node.totalCount, node.ownBytes,
                node.newestMtimeSec, node.bytesByCategory, node.bytesByStratum,
                node.ruleID != nullptr ? std::optional<std::string>(*node.ruleID) : std::nullopt, node.flags});
        }
        dirtyIDs_.clear();
        // The records go to the consumer; the next batch starts with room for as many.
        const std::size_t dirCapacity = pendingNewDirs_.capacity();
        const std::size_t notableCapacity = pendingNotable_.capacity();
        delta.newDirectories = std::move(pendingNewDirs_);
        delta.notableFiles = std::move(pendingNotable_);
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
    sender_.send(ScanProgress {entriesSeen_, bytesSeen_, nextID_, currentPath_, windowBase_.value_or(currentPath_)});
    windowBase_.reset();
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

std::string ScanWorker::commonAncestorPath(std::string_view a, std::string_view b)
{
    if (a == b) {
        return std::string(a);
    }
    if (b.size() > a.size() && b.starts_with(a) && b[a.size()] == '/') {
        return std::string(a);
    }
    if (a.size() > b.size() && a.starts_with(b) && a[b.size()] == '/') {
        return std::string(b);
    }
    std::string result;
    std::size_t ia = 0;
    std::size_t ib = 0;
    while (true) {
        while (ia < a.size() && a[ia] == '/') {
            ++ia;
        }
        while (ib < b.size() && b[ib] == '/') {
            ++ib;
        }
        const std::size_t endA = std::min(a.find('/', ia), a.size());
        const std::size_t endB = std::min(b.find('/', ib), b.size());
        const std::string_view partA = a.substr(ia, endA - ia);
        const std::string_view partB = b.substr(ib, endB - ib);
        if (partA.empty() || partA != partB) {
            break;
        }
        result += '/';
        result += partA;
        ia = endA;
        ib = endB;
    }
    return result.empty() ? "/" : result;
}

bool ScanWorker::shouldDescend(const RawEntry& entry, std::string_view childPath, const ScanOptions& options)
{
    return entry.objType == ObjType::directory && entry.entryError == 0 && !entry.isDataless() && !entry.name.empty()
        && !isDotOrDotDot(entry.name) && !options.excludedPaths.contains(childPath);
}

std::vector<std::string> ScanWorker::prefetchCandidates(
    const std::string& folderPath, const DirReadResult& read, const ScanOptions& options, std::uint64_t rootDev)
{
    std::vector<std::string> candidates;
    if (!read.isSuccess() || (!options.crossMountBoundaries && read.identity.dev != rootDev)) {
        return candidates;
    }
    std::string childPath;
    for (const RawEntry& entry : read.entries) {
        if (entry.objType != ObjType::directory) {
            continue;
        }
        appendChildPath(childPath, folderPath, entry.name);
        if (shouldDescend(entry, childPath, options)) {
            candidates.push_back(childPath);
        }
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
