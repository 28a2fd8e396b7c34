// The files of the session's folders as workers read them on demand, kept while a folder's own bytes
// stay the same and edited (on a worker too) when a file is taken out of the tree; the one cache of
// folder listings the views share.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/session/FileList.h"
#include "app/model/session/SessionTree.h"
#include "core/scan/FileSystem.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/PathClassifier.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bytemere {

// Lives on the main thread beside the tree it lists folders of; answers come back on `context`'s
// thread. Listings are read here, never on the interface thread: a huge folder or a stalled mount must
// not stop the window.
class FolderListingCache final {
public:
    // Files below this size are small: the outline folds them into one row, whose bytes the worker
    // sums with the listing (a million files would cost the interface thread a frame).
    static constexpr std::int64_t smallFileBytes = 1048576;

    // A folder's files as far as a listing has read them.
    struct Answer {
        SharedFileList files; // null while the listing is pending and when the folder cannot be read
        bool isPending = false; // a worker is reading the folder; `arrived` follows
        std::size_t smallFrom = 0; // files[smallFrom, end) are under smallFileBytes
        std::int64_t smallBytes = 0; // their bytes

        bool operator==(const Answer&) const = default;
    };

    // A listing, and its files' paths and modification times for the lookups by path. Never changed
    // once built, so a worker can read it while it is in use: an edit builds a new one.
    struct Entry {
        SharedFileList files; // null: the folder cannot be read
        std::vector<std::int64_t> modifiedSec; // by position in `files`
        std::unordered_map<std::string_view, std::size_t> positions; // by path, viewing into `files`
        std::size_t smallFrom = 0;
        std::int64_t smallBytes = 0;
    };

    // The listing that read a file, the file's position in it and its folder; no listing when none
    // read it or the file was taken out of the tree.
    struct ListedFile {
        const Entry* listing = nullptr;
        std::size_t position = 0;
        std::uint32_t folderID = 0;

        [[nodiscard]] const CategoryInstance& file() const { return (*listing->files)[position]; }
        [[nodiscard]] std::int64_t modifiedSec() const { return listing->modifiedSec[position]; }
    };

    // `tree` is the tree whose folders are listed; `arrived` runs on `context`'s thread after answers
    // that were pending came in, once for those arriving together.
    FolderListingCache(const SessionTree& tree, std::shared_ptr<const FileSystem> fileSystem, QObject* context,
        std::function<void()> arrived);
    FolderListingCache(const FolderListingCache&) = delete;
    FolderListingCache& operator=(const FolderListingCache&) = delete;

    // The files directly in `node`, largest first; never waits for the disk. A listing is kept while
    // the folder's own bytes stay the same; a folder without a valid one is read now (unless `mayRead`
    // is false) with `classifier`, its files merged with the classification of the nearest recognizer
    // of `rules` at or above it, and answers pending until it is in. An unreadable folder answers null
    // files, not pending.
    [[nodiscard]] Answer listing(const DirNode& node, bool mayRead, const HeuristicsDatabase& rules,
        std::shared_ptr<const PathClassifier> classifier);
    // Whether listings asked for are still being read or edited, or not yet announced.
    [[nodiscard]] bool isListing() const noexcept { return !inFlight_.empty() || announcePosted_ || !editing_.empty(); }
    [[nodiscard]] ListedFile listedFile(std::string_view path) const;

    // A listing of up to this many files is edited at once; a bigger one on a worker.
    static constexpr std::size_t mostFilesEditedAtOnce = 4096;

    // The file at `path` was taken out of `folder`, whose own bytes were `ownBytesBefore`: a listing
    // read at those bytes stays and loses the file at the next editListings(), rather than being read
    // again (seconds for a huge folder).
    void fileRemoved(const DirNode& folder, const std::string& path, std::int64_t ownBytesBefore);
    // Takes the files removed since the last call out of their listings: at once for small listings,
    // on a worker for big ones, which answer their files as they were until the edit is in and
    // announced like a read. A folder has one edit at a time on the workers; the next starts from its
    // result.
    void editListings();

    // Drops the listings of folders no longer in the tree.
    void forgetRemovedFolders();
    // Drops every listing and every answer still on its way.
    void clear();

private:
    struct Slot {
        std::int64_t ownBytes = 0; // the folder's own bytes the listing stands for
        std::shared_ptr<const Entry> entry; // never null
        std::uint64_t revision = 0; // changes whenever `entry` does
    };

    void apply(std::uint32_t folderID, std::int64_t ownBytes, std::shared_ptr<const Entry> entry);
    void applyEdit(std::uint32_t folderID, std::uint64_t revision, std::shared_ptr<const Entry> edited);
    void announce();
    // Frees a listing on a worker: a huge one takes more than a frame to free.
    void release(std::shared_ptr<const Entry> entry);

    const SessionTree& tree_;
    const std::shared_ptr<const FileSystem> fileSystem_;
    QObject* const context_;
    const std::function<void()> arrived_;
    std::unordered_map<std::uint32_t, Slot> listings_;
    std::uint64_t nextRevision_ = 0;
    // Folders being read, with the own bytes each was asked for at.
    std::unordered_map<std::uint32_t, std::int64_t> inFlight_;
    bool announcePosted_ = false;
    // Files taken out of listings and not yet edited out, so a batch of removals costs one edit per folder.
    std::unordered_map<std::uint32_t, std::unordered_set<std::string>> pendingEdits_;
    // Folders whose listing a worker is editing.
    std::unordered_set<std::uint32_t> editing_;
    // Listings replaced by the answers not yet announced: kept until the views have moved on to the
    // new ones, so that the last one to let go of a huge listing is a worker, not the interface thread.
    std::vector<std::shared_ptr<const Entry>> retired_;
    // Several threads, so one stalled folder does not hold up the others.
    WorkerPool workers_ {QStringLiteral("Bytemere listings"), 4, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork work_ {workers_, context_}; // after the pool, so it goes first
};

} // namespace bytemere
