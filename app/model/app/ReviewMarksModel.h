// The user's review marks: reviewed.json, the marks read from it and their index, marking and unmarking
// items, and dropping the marks of items that are gone. A change is published at once and written on an
// ordered worker; when the write fails, the marks last written are published again and saveFailed
// tells why. A large batch of marks is merged into the list and indexed on the worker and published when
// that answer comes back; changes made meanwhile wait behind it, in order. Lives on the main thread.
#pragma once

#include "app/model/common/StoreSaves.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/PathPresence.h"
#include "core/decisions/ReviewIndex.h"
#include "core/decisions/ReviewMarkStore.h"
#include "core/decisions/ReviewMarksFile.h"
#include "core/decisions/ReviewState.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

class DirNode;
class ScanSessionModel;

class ReviewMarksModel final : public QObject {
    Q_OBJECT

public:
    // Loads reviewed.json through `store`. Marks are stamped with `clock` (seconds since 1970) and
    // stored with `home` as "~". The file is written on `saves`, an ordered worker. `presence` answers
    // for an item outside the scanned tree when pruning, on `probes`. `session` and both pools must
    // outlive the model.
    ReviewMarksModel(ReviewMarkStore store, std::string home, std::function<std::int64_t()> clock,
        PresenceProbe presence, const ScanSessionModel& session, WorkerPool& saves, WorkerPool& probes,
        QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(ReviewMarksModel)

    [[nodiscard]] const ReviewMarksFile& marks() const noexcept { return marks_; }
    [[nodiscard]] const ReviewIndex& index() const noexcept { return index_; }
    // Bumped with every new marks file; part of cache keys built over the marks.
    [[nodiscard]] std::uint64_t generation() const noexcept { return generation_; }
    // Whether reviewed.json was there but unusable when the model loaded it.
    [[nodiscard]] bool foundUnusableFile() const noexcept { return foundUnusableFile_; }

    // A scanned folder is reviewed when it or a folder above it in the tree carries a mark, or a mark
    // covers the scanned root.
    [[nodiscard]] ReviewState isNodeReviewed(const DirNode& node) const;
    // An item outside the tree: reviewed when a mark covers its path.
    [[nodiscard]] ReviewState isPathReviewed(const std::string& path) const;

    void markNode(const DirNode& node);
    // Marks an item the tree does not hold, with the size and date the caller knows.
    void markPath(const std::string& path, std::int64_t bytes, std::int64_t modifiedSec);
    void markInstance(const CategoryInstance& instance);
    // Marks every instance as markInstance does, as one change and one write. A large batch shows once
    // its list and index, built on the worker, come back.
    void markInstances(const std::vector<CategoryInstance>& instances);
    // Takes out the marks stored at exactly these paths ("~" form), in one write.
    void removeMarks(const std::vector<std::string>& storedPaths);
    // Publishes the marks and their index, and writes reviewed.json on the worker. When the write fails
    // (and no newer change is on its way), the marks last written are published again and saveFailed
    // tells why.
    void save(const ReviewMarksFile& file);

    // Drops the marks at or under the scanned root whose items are gone. The marks the tree does not
    // hold are tested on the worker, and the answer applied when it comes back; saves only on a change.
    void prune();
    // Drops the marks at the paths for which `isRemoved`, asked with each mark's absolute path, answers
    // true; saves only on a change.
    void forget(const std::function<bool(std::string_view)>& isRemoved);

signals:
    void marksChanged();
    void indexChanged();
    // The user marked these items reviewed (absolute paths), or took the marks stored at these paths
    // away; told as the change is asked for.
    void markedByUser(const std::vector<std::string>& paths);
    void unmarkedByUser(const std::vector<std::string>& storedPaths);
    // reviewed.json could not be written and the marks shown are those last written; `reason` says why.
    void saveFailed(const QString& reason);

private:
    using Batch = std::shared_ptr<const std::vector<ReviewMark>>;
    // A change to the marks: the new file, or nothing when it changes nothing.
    using Edit = std::function<std::optional<ReviewMarksFile>(const ReviewMarksFile& marks)>;
    // Waits behind a batch in flight: a batch of its own, or an edit.
    struct Queued {
        Batch batch;
        Edit edit;
    };
    struct Merged {
        ReviewMarksFile file;
        ReviewIndex index;
    };

    [[nodiscard]] ReviewMark instanceMark(const CategoryInstance& instance) const;
    void upsert(ReviewMark mark);
    void change(Edit edit);
    void startBatch(Batch batch);
    void applyBatch(Merged merged);
    void dropGone(const std::set<std::string, std::less<>>& storedPaths);
    void publish(ReviewMarksFile file);
    void publish(ReviewMarksFile file, ReviewIndex index);

    std::shared_ptr<ReviewMarkStore> store_; // used only on the worker once loaded
    const std::string home_;
    const std::function<std::int64_t()> clock_;
    const PresenceProbe presence_;
    const ScanSessionModel& session_;
    ReviewMarksFile marks_;
    bool foundUnusableFile_ = false;
    ReviewIndex index_;
    std::uint64_t generation_ = 0;
    BackgroundWork probes_;
    BackgroundWork batches_;
    Batch inFlight_; // the batch being merged on the worker, if any
    std::deque<Queued> queued_;
    StoreSaves<ReviewMarksFile> saves_; // last, so no answer arrives while the rest goes
};

} // namespace bytemere
