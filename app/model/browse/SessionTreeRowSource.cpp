/*
 * Feeds the tree outline from the scan session, and remembers for each listing the bytes of its
 * files from a given index on, so repeated asks cost nothing while that listing lives. listing
 * seeds the memory with the session's own sum of the small files. bytesFrom answers from it when
 * the index matches, or computes the sum, stores it and returns it.
 */
#include "app/model/browse/SessionTreeRowSource.h"

#include "app/model/session/ScanSessionModel.h"

namespace bytemere {

SessionTreeRowSource::SessionTreeRowSource(ScanSessionModel& session)
    : session_(session)
{
}

// The listing worker sums the small files with the listing, by the outline's own measure.
static_assert(FolderListingCache::smallFileBytes == treeRows::smallFileThreshold);

SharedFileList SessionTreeRowSource::listing(const DirNode& folder)
{
    ScanSessionModel::FolderListingAnswer answer = session_.folderListing(folder);
    if (answer.files) {
        const auto kept = tails_.find(answer.files.get());
        // A live entry is kept even when it holds another index; an entry whose listing died is
        // replaced, since its address may now belong to a new list.
        if (kept == tails_.end() || kept->second.listing.expired()) {
            std::erase_if(tails_, [](const auto& entry) { return entry.second.listing.expired(); });
            tails_.insert_or_assign(answer.files.get(), Tail {answer.files, answer.smallFrom, answer.smallBytes});
        }
    }
    return std::move(answer.files);
}

SharedFileList SessionTreeRowSource::notableFiles(const DirNode& folder)
{
    return session_.filesInFolder(folder);
}

std::int64_t SessionTreeRowSource::bytesFrom(const SharedFileList& listing, std::size_t first)
{
    if (const auto kept = tails_.find(listing.get());
        kept != tails_.end() && !kept->second.listing.expired() && kept->second.first == first) {
        return kept->second.bytes;
    }
    // Dead entries are swept before each store, so the map holds only live listings plus any that
    // died since the last sweep.
    std::erase_if(tails_, [](const auto& entry) { return entry.second.listing.expired(); });
    const std::int64_t bytes = TreeRowSource::bytesFrom(listing, first);
    tails_.insert_or_assign(listing.get(), Tail {listing, first, bytes});
    return bytes;
}

} // namespace bytemere
