#include "app/model/session/FolderListingCache.h"

#include "core/scan/FolderListing.h"

#include <QMetaObject>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_set>
#include <utility>

namespace bytemere {

namespace {

// Indexes a listing's files by path and sums its small files; on a worker, like everything that
// builds an entry.
void finish(FolderListingCache::Entry& entry)
{
    const FileList& files = *entry.files;
    entry.positions.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        entry.positions.try_emplace(files[i].path, i);
    }
    // Largest first: the small files are the tail.
    entry.smallFrom = files.size();
    while (entry.smallFrom > 0 && files[entry.smallFrom - 1].bytes < FolderListingCache::smallFileBytes) {
        --entry.smallFrom;
        entry.smallBytes += files[entry.smallFrom].bytes;
    }
}

// Reads a folder's listing on a worker, so it touches nothing of the session.
std::shared_ptr<const FolderListingCache::Entry> readListing(const std::string& folderPath,
    const FileSystem& fileSystem, const PathClassifier& classifier, const Classification& folderClassification,
    const std::unordered_set<std::string>& removedFiles)
{
    auto entry = std::make_shared<FolderListingCache::Entry>();
    std::optional<std::vector<ListedFile>> listed
        = FolderListing::list(folderPath, fileSystem, classifier, folderClassification);
    if (!listed) {
        return entry;
    }
    auto files = std::make_shared<FileList>();
    files->reserve(listed->size());
    entry->modifiedSec.reserve(listed->size());
    for (ListedFile& file : *listed) {
        if (removedFiles.contains(file.path)) {
            continue;
        }
        entry->modifiedSec.push_back(file.modifiedSec);
        files->push_back(CategoryInstance {std::move(file.path), std::move(file.name), file.allocatedBytes,
            file.classification.category, file.classification.safety, std::move(file.classification.ruleID), false});
    }
    entry->files = std::move(files);
    finish(*entry);
    return entry;
}

// `base` without the files at `removed`, on a worker: the other files keep their order.
std::shared_ptr<const FolderListingCache::Entry> withoutFiles(
    const FolderListingCache::Entry& base, const std::unordered_set<std::string>& removed)
{
    const FileList& before = *base.files;
    // The removed files' positions, looked up by path, so the others are copied in runs between them.
    std::vector<std::size_t> gone;
    gone.reserve(removed.size() + 1);
    for (const std::string& path : removed) {
        if (const auto found = base.positions.find(path); found != base.positions.end()) {
            gone.push_back(found->second);
        }
    }
    std::sort(gone.begin(), gone.end());
    gone.push_back(before.size());

    auto entry = std::make_shared<FolderListingCache::Entry>();
    auto files = std::make_shared<FileList>();
    files->reserve(before.size());
    entry->modifiedSec.reserve(before.size());
    std::size_t from = 0;
    for (const std::size_t to : gone) {
        const auto first = static_cast<std::ptrdiff_t>(from);
        const auto last = static_cast<std::ptrdiff_t>(to);
        files->insert(files->end(), before.begin() + first, before.begin() + last);
        entry->modifiedSec.insert(
            entry->modifiedSec.end(), base.modifiedSec.begin() + first, base.modifiedSec.begin() + last);
        from = to + 1;
    }
    entry->files = std::move(files);
    finish(*entry);
    return entry;
}

// The classification of the nearest recognizer at or above `node`.
Classification inheritedClassification(const DirNode& node, const HeuristicsDatabase& rules)
{
    for (const DirNode* at = &node; at != nullptr; at = at->parent()) {
        if (at->ruleID()) {
            if (const HeuristicRule* rule = rules.rule(*at->ruleID())) {
                return rule->classification();
            }
            break;
        }
    }
    return Classification::unclassified();
}

} // namespace

FolderListingCache::FolderListingCache(const SessionTree& tree, std::shared_ptr<const FileSystem> fileSystem,
    QObject* context, std::function<void()> arrived)
    : tree_(tree)
    , fileSystem_(std::move(fileSystem))
    , context_(context)
    , arrived_(std::move(arrived))
{
}

FolderListingCache::Answer FolderListingCache::listing(const DirNode& node, bool mayRead,
    const HeuristicsDatabase& rules, std::shared_ptr<const PathClassifier> classifier)
{
    const auto cached = listings_.find(node.id());
    if (cached != listings_.end() && cached->second.ownBytes == node.ownBytes()) {
        const Entry& entry = *cached->second.entry;
        return {entry.files, false, entry.smallFrom, entry.smallBytes};
    }
    if (!mayRead) {
        return {};
    }
    const auto inFlight = inFlight_.find(node.id());
    if (inFlight != inFlight_.end() && inFlight->second == node.ownBytes()) {
        return {nullptr, true};
    }
    // Files taken out of the tree stay out of its listings, even while still on disk.
    std::string folderPath = node.path();
    std::unordered_set<std::string> removedFiles = tree_.removedPathsIn(folderPath);
    inFlight_.insert_or_assign(node.id(), node.ownBytes());
    work_.run(
        [folderPath = std::move(folderPath), fileSystem = fileSystem_, classifier = std::move(classifier),
            folderClassification = inheritedClassification(node, rules), removedFiles = std::move(removedFiles)] {
            return readListing(folderPath, *fileSystem, *classifier, folderClassification, removedFiles);
        },
        [this, folderID = node.id(), ownBytes = node.ownBytes()](
            std::shared_ptr<const Entry> entry) { apply(folderID, ownBytes, std::move(entry)); });
    return {nullptr, true};
}

void FolderListingCache::apply(std::uint32_t folderID, std::int64_t ownBytes, std::shared_ptr<const Entry> entry)
{
    // Answers of an earlier scan never get here: a reset drops every listing still on its way.
    if (const auto inFlight = inFlight_.find(folderID); inFlight != inFlight_.end() && inFlight->second == ownBytes) {
        inFlight_.erase(inFlight);
    }
    const DirNode* node = tree_.nodeForID(folderID);
    if (node == nullptr) {
        release(std::move(entry));
        return; // taken out of the tree meanwhile
    }
    const auto kept = listings_.find(folderID);
    if (kept != listings_.end()) {
        // A read that no longer matches the folder's bytes (one started before a removal) does not
        // replace a listing that does (the one the removal edited).
        if (kept->second.ownBytes == node->ownBytes() && ownBytes != node->ownBytes()) {
            release(std::move(entry));
            return;
        }
        retired_.push_back(std::move(kept->second.entry));
        kept->second = Slot {ownBytes, std::move(entry), nextRevision_++};
    } else {
        listings_.emplace(folderID, Slot {ownBytes, std::move(entry), nextRevision_++});
    }
    announce();
}

void FolderListingCache::announce()
{
    if (!announcePosted_) {
        announcePosted_ = true;
        QMetaObject::invokeMethod(
            context_,
            [this] {
                announcePosted_ = false;
                arrived_();
                // The views have moved on to the new listings: the old ones are freed off this thread.
                for (std::shared_ptr<const Entry>& entry : std::exchange(retired_, {})) {
                    release(std::move(entry));
                }
            },
            Qt::QueuedConnection);
    }
}

void FolderListingCache::release(std::shared_ptr<const Entry> entry)
{
    // Whoever lets go of a listing last frees it: a view still showing its files may be the one.
    if (entry && entry.use_count() == 1) {
        workers_.start([entry = std::move(entry)]() mutable { entry.reset(); });
    }
}

void FolderListingCache::fileRemoved(const DirNode& folder, const std::string& path, std::int64_t ownBytesBefore)
{
    const auto kept = listings_.find(folder.id());
    if (kept == listings_.end() || kept->second.ownBytes != ownBytesBefore || !kept->second.entry->files) {
        return; // no listing of the folder as it was: the next one is read without the file
    }
    kept->second.ownBytes = folder.ownBytes();
    pendingEdits_[folder.id()].insert(path);
}

void FolderListingCache::editListings()
{
    for (auto pending = pendingEdits_.begin(); pending != pendingEdits_.end();) {
        const std::uint32_t folderID = pending->first;
        const auto kept = listings_.find(folderID);
        if (kept == listings_.end()) {
            pending = pendingEdits_.erase(pending);
            continue;
        }
        if (editing_.contains(folderID)) {
            ++pending; // starts from that edit's result
            continue;
        }
        Slot& slot = kept->second;
        if (slot.entry->files->size() <= mostFilesEditedAtOnce) {
            slot.entry = withoutFiles(*slot.entry, pending->second);
            slot.revision = nextRevision_++;
        } else {
            editing_.insert(folderID);
            work_.run(
                [base = slot.entry, removed = std::move(pending->second)] { return withoutFiles(*base, removed); },
                [this, folderID, revision = slot.revision](
                    std::shared_ptr<const Entry> edited) { applyEdit(folderID, revision, std::move(edited)); });
        }
        pending = pendingEdits_.erase(pending);
    }
}

void FolderListingCache::applyEdit(std::uint32_t folderID, std::uint64_t revision, std::shared_ptr<const Entry> edited)
{
    editing_.erase(folderID);
    const auto kept = listings_.find(folderID);
    if (kept != listings_.end() && kept->second.revision == revision) {
        retired_.push_back(std::move(kept->second.entry));
        kept->second.entry = std::move(edited);
        kept->second.revision = nextRevision_++;
        announce();
    } else {
        release(std::move(edited)); // read again or dropped meanwhile
    }
    if (pendingEdits_.contains(folderID)) {
        editListings();
    }
}

FolderListingCache::ListedFile FolderListingCache::listedFile(std::string_view path) const
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || tree_.removedPaths().contains(path)) {
        return {};
    }
    const DirNode* folder = tree_.nodeForPath(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    if (folder == nullptr) {
        return {};
    }
    const auto listing = listings_.find(folder->id());
    if (listing == listings_.end()) {
        return {};
    }
    const Entry& entry = *listing->second.entry;
    const auto found = entry.positions.find(path);
    if (found == entry.positions.end()) {
        return {};
    }
    return {&entry, found->second, folder->id()};
}

void FolderListingCache::forgetRemovedFolders()
{
    std::erase_if(listings_, [this](auto& listing) {
        if (tree_.nodeForID(listing.first) != nullptr) {
            return false;
        }
        release(std::move(listing.second.entry));
        return true;
    });
}

void FolderListingCache::clear()
{
    for (auto& [folderID, listing] : listings_) {
        release(std::move(listing.entry));
    }
    listings_.clear();
    for (std::shared_ptr<const Entry>& entry : std::exchange(retired_, {})) {
        release(std::move(entry));
    }
    inFlight_.clear();
    pendingEdits_.clear();
    editing_.clear();
    work_.supersede();
}

} // namespace bytemere
