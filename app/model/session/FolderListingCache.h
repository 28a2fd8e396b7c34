// The files of the session's folders as workers read them on demand, kept while a folder's own bytes
// stay the same; the one cache of folder listings the views share.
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
#include <vector>

namespace bytemere {

// Lives on the main thread beside the tree it lists folders of; answers come back on `context`'s
// thread. Listings are read here, never on the interface thread: a huge folder or a stalled mount must
// not stop the window.
class FolderListingCache final {
public:
    // A folder's files as far as a listing has read them.
    struct Answer {
        SharedFileList files; // null while the listing is pending and when the folder cannot be read
        bool isPending = false; // a worker is reading the folder; `arrived` follows

        bool operator==(const Answer&) const = default;
    };

    // A listing, and its files' paths and modification times for the lookups by path.
    struct Entry {
        std::int64_t ownBytes = 0; // the folder's own bytes when it was asked for
        SharedFileList files; // null: the folder cannot be read
        std::vector<std::int64_t> modifiedSec; // by position in `files`
        std::unordered_map<std::string_view, std::size_t> positions; // by path, viewing into `files`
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
    // Whether listings asked for are still being read or not yet announced.
    [[nodiscard]] bool isListing() const noexcept { return !inFlight_.empty() || announcePosted_; }
    [[nodiscard]] ListedFile listedFile(std::string_view path) const;

    // Drops the listings of folders no longer in the tree.
    void forgetRemovedFolders();
    // Drops every listing and every answer still on its way.
    void clear();

private:
    void apply(std::uint32_t folderID, Entry entry);

    const SessionTree& tree_;
    const std::shared_ptr<const FileSystem> fileSystem_;
    QObject* const context_;
    const std::function<void()> arrived_;
    std::unordered_map<std::uint32_t, Entry> listings_;
    // Folders being read, with the own bytes each was asked for at.
    std::unordered_map<std::uint32_t, std::int64_t> inFlight_;
    bool announcePosted_ = false;
    // Several threads, so one stalled folder does not hold up the others.
    WorkerPool workers_ {QStringLiteral("Bytemere listings"), 4, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork work_ {workers_, context_}; // after the pool, so it goes first
};

} // namespace bytemere
