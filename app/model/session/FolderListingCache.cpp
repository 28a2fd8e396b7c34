#include "app/model/session/FolderListingCache.h"

#include "core/scan/FolderListing.h"

#include <QMetaObject>

#include <optional>
#include <unordered_set>
#include <utility>

namespace bytemere {

namespace {

// Reads a folder's listing on a worker, so it touches nothing of the session.
FolderListingCache::Entry readListing(const std::string& folderPath, const FileSystem& fileSystem,
    const PathClassifier& classifier, const Classification& folderClassification,
    const std::unordered_set<std::string>& removedFiles)
{
    FolderListingCache::Entry entry;
    std::optional<std::vector<ListedFile>> listed
        = FolderListing::list(folderPath, fileSystem, classifier, folderClassification);
    if (!listed) {
        return entry;
    }
    auto files = std::make_shared<FileList>();
    files->reserve(listed->size());
    entry.modifiedSec.reserve(listed->size());
    for (ListedFile& file : *listed) {
        if (removedFiles.contains(file.path)) {
            continue;
        }
        entry.modifiedSec.push_back(file.modifiedSec);
        files->push_back(CategoryInstance {std::move(file.path), std::move(file.name), file.allocatedBytes,
            file.classification.category, file.classification.safety, std::move(file.classification.ruleID), false});
    }
    entry.positions.reserve(files->size());
    for (std::size_t i = 0; i < files->size(); ++i) {
        entry.positions.try_emplace((*files)[i].path, i);
    }
    entry.files = std::move(files);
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
        return {cached->second.files, false};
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
            folderClassification = inheritedClassification(node, rules), removedFiles = std::move(removedFiles),
            ownBytes = node.ownBytes()] {
            Entry entry = readListing(folderPath, *fileSystem, *classifier, folderClassification, removedFiles);
            entry.ownBytes = ownBytes;
            return entry;
        },
        [this, folderID = node.id()](Entry entry) { apply(folderID, std::move(entry)); });
    return {nullptr, true};
}

void FolderListingCache::apply(std::uint32_t folderID, Entry entry)
{
    // Answers of an earlier scan never get here: a reset drops every listing still on its way.
    if (const auto inFlight = inFlight_.find(folderID);
        inFlight != inFlight_.end() && inFlight->second == entry.ownBytes) {
        inFlight_.erase(inFlight);
    }
    if (tree_.nodeForID(folderID) == nullptr) {
        return; // taken out of the tree meanwhile
    }
    listings_.insert_or_assign(folderID, std::move(entry));
    if (!announcePosted_) {
        announcePosted_ = true;
        QMetaObject::invokeMethod(
            context_,
            [this] {
                announcePosted_ = false;
                arrived_();
            },
            Qt::QueuedConnection);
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
    const auto found = listing->second.positions.find(path);
    if (found == listing->second.positions.end()) {
        return {};
    }
    return {&listing->second, found->second, folder->id()};
}

void FolderListingCache::forgetRemovedFolders()
{
    std::erase_if(listings_, [this](const auto& entry) { return tree_.nodeForID(entry.first) == nullptr; });
}

void FolderListingCache::clear()
{
    listings_.clear();
    inFlight_.clear();
    work_.supersede();
}

} // namespace bytemere
