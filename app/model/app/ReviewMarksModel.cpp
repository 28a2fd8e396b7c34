/*
 * Holds the user's review marks and the index over them. Each change goes through change(), which
 * applies an edit to the current marks, queues the result for saving and publishes it with a new
 * index. Batches of 1000 marks or more are merged and indexed on the batches_ worker. While a
 * batch is in flight, later edits and batches wait in queued_, and applyBatch replays them in
 * order. prune() probes, on the probes_ worker, the marked paths the scan does not hold and drops
 * only those found absent.
 */
#include "app/model/app/ReviewMarksModel.h"

#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"

#include <cstddef>
#include <set>
#include <utility>

namespace bytemere {

namespace {

// A batch this large is merged and indexed on the worker; a smaller one costs well under a frame here.
constexpr std::size_t batchOffThread = 1000;

} // namespace

// The store sits behind a shared pointer so the save function captures it instead of this; saving
// yields no result, so the success handler is empty.
ReviewMarksModel::ReviewMarksModel(ReviewMarkStore store, std::string home, std::function<std::int64_t()> clock,
    PresenceProbe presence, const ScanSessionModel& session, WorkerPool& saves, WorkerPool& probes, QObject* parent)
    : QObject(parent)
    , store_(std::make_shared<ReviewMarkStore>(std::move(store)))
    , home_(std::move(home))
    , clock_(std::move(clock))
    , presence_(std::move(presence))
    , session_(session)
    , marks_(store_->load())
    , foundUnusableFile_(store_->foundUnusableFile())
    , index_(marks_.marks, home_)
    , probes_(probes, this)
    , batches_(saves, this)
    , saves_(saves, this, marks_,
          [store = store_](const ReviewMarksFile& file) {
              store->save(file);
              return std::monostate {};
          },
          {{}, [this](const ReviewMarksFile& kept, const QString& reason, bool) {
               // Publishing the kept marks rebuilds the index as well, so lookups match the
               // restored marks.
               publish(kept);
               emit saveFailed(reason);
           }})
{
}

// Checks exact marks on the node and each ancestor up to the scan's root, then asks for a mark
// covering the root path. That last check catches marks above the scan: a scan of /h/Projects with
// a mark on /h is reviewed through it.
ReviewState ReviewMarksModel::isNodeReviewed(const DirNode& node) const
{
    if (index_.isEmpty()) {
        return ReviewState::notReviewed;
    }
    for (const DirNode* folder = &node; folder != nullptr; folder = folder->parent()) {
        if (index_.mark(folder->path()) != nullptr) {
            return ReviewState::reviewed;
        }
    }
    if (const DirNode* root = session_.root(); root != nullptr && index_.coveringMark(root->path()) != nullptr) {
        return ReviewState::reviewed;
    }
    return ReviewState::notReviewed;
}

ReviewState ReviewMarksModel::isPathReviewed(const std::string& path) const
{
    return index_.coveringMark(path) != nullptr ? ReviewState::reviewed : ReviewState::notReviewed;
}

void ReviewMarksModel::markNode(const DirNode& node)
{
    std::string path = node.path();
    // The mark stores the home-abbreviated path, while markedByUser gets the absolute one.
    upsert({abbreviateHome(path, home_), clock_(), node.totalBytes(), node.newestMtimeSec(), std::nullopt});
    emit markedByUser({std::move(path)});
}

void ReviewMarksModel::markPath(const std::string& path, std::int64_t bytes, std::int64_t modifiedSec)
{
    upsert({abbreviateHome(path, home_), clock_(), bytes, modifiedSec, std::nullopt});
    emit markedByUser({path});
}

void ReviewMarksModel::upsert(ReviewMark mark)
{
    change([mark = std::move(mark)](const ReviewMarksFile& marks) { return marks.upserting(mark); });
}

// Prefers the scanned node's total and newest modification time; without a node, the instance's
// bytes are used and the time is 0.
ReviewMark ReviewMarksModel::instanceMark(const CategoryInstance& instance) const
{
    if (const DirNode* node = session_.nodeForPath(instance.path)) {
        return {
            abbreviateHome(node->path(), home_), clock_(), node->totalBytes(), node->newestMtimeSec(), std::nullopt};
    }
    return {abbreviateHome(instance.path, home_), clock_(), instance.bytes, 0, std::nullopt};
}

void ReviewMarksModel::markInstance(const CategoryInstance& instance)
{
    upsert(instanceMark(instance));
    emit markedByUser({instance.path});
}

void ReviewMarksModel::markInstances(const std::vector<CategoryInstance>& instances)
{
    if (instances.empty()) {
        return;
    }
    std::vector<ReviewMark> marks;
    std::vector<std::string> paths;
    marks.reserve(instances.size());
    paths.reserve(instances.size());
    for (const CategoryInstance& instance : instances) {
        marks.push_back(instanceMark(instance));
        paths.push_back(instance.path);
    }
    emit markedByUser(paths);
    // Example: 999 marks are merged here at once, while 1000 go to the worker.
    if (marks.size() < batchOffThread) {
        change([marks = std::move(marks)](const ReviewMarksFile& file) { return file.upserting(marks); });
        return;
    }
    auto batch = std::make_shared<const std::vector<ReviewMark>>(std::move(marks));
    // A batch queued behind the one in flight carries no edit; applyBatch starts it after
    // replaying the edits queued before it.
    if (inFlight_) {
        queued_.push_back({std::move(batch), {}});
    } else {
        startBatch(std::move(batch));
    }
}

// Takes paths in stored form; an empty list changes and signals nothing.
void ReviewMarksModel::removeMarks(const std::vector<std::string>& storedPaths)
{
    if (!storedPaths.empty()) {
        change([paths = std::set<std::string, std::less<>>(storedPaths.begin(), storedPaths.end())](
                   const ReviewMarksFile& marks) { return marks.removingPaths(paths); });
        emit unmarkedByUser(storedPaths);
    }
}

// Replaces all marks with file, whatever they were, in turn with any queued changes.
void ReviewMarksModel::save(const ReviewMarksFile& file)
{
    change([file](const ReviewMarksFile&) { return file; });
}

void ReviewMarksModel::change(Edit edit)
{
    // While a batch is in flight, an edit applied now would be lost when applyBatch publishes the
    // batch merged over the older marks, so the edit waits in queued_.
    if (inFlight_) {
        queued_.push_back({{}, std::move(edit)});
        return;
    }
    // An edit that returns nullopt changes nothing, so nothing is saved or published.
    if (std::optional<ReviewMarksFile> file = edit(marks_)) {
        // The file is saved before publish because publish takes it by move.
        saves_.save(*file);
        publish(std::move(*file));
    }
}

void ReviewMarksModel::startBatch(Batch batch)
{
    inFlight_ = batch;
    batches_.run(
        [base = marks_, batch = std::move(batch), home = home_] {
            ReviewMarksFile file = base.upserting(*batch);
            ReviewIndex index(file.marks, home);
            return Merged {std::move(file), std::move(index)};
        },
        [this](Merged merged) { applyBatch(std::move(merged)); });
}

void ReviewMarksModel::applyBatch(Merged merged)
{
    inFlight_.reset();
    saves_.save(merged.file);
    publish(std::move(merged.file), std::move(merged.index));
    // What waited behind the batch, in order, up to the next batch.
    std::optional<ReviewMarksFile> edited;
    // Example: with edit A, edit B, batch C and edit D queued, A and B are applied in turn and
    // published once; C then starts over that result, and D waits for C.
    while (!queued_.empty() && !queued_.front().batch) {
        // Each edit sees the result of those before it; an edit that returns nullopt leaves the
        // chain as it was.
        if (std::optional<ReviewMarksFile> file = queued_.front().edit(edited ? *edited : marks_)) {
            edited = std::move(file);
        }
        queued_.pop_front();
    }
    if (edited) {
        saves_.save(*edited);
        publish(std::move(*edited));
    }
    if (!queued_.empty()) {
        Batch next = std::move(queued_.front().batch);
        queued_.pop_front();
        startBatch(std::move(next));
    }
}

void ReviewMarksModel::publish(ReviewMarksFile file)
{
    ReviewIndex index(file.marks, home_);
    publish(std::move(file), std::move(index));
}

void ReviewMarksModel::publish(ReviewMarksFile file, ReviewIndex index)
{
    marks_ = std::move(file);
    index_ = std::move(index);
    ++generation_;
    emit marksChanged();
    emit indexChanged();
}

void ReviewMarksModel::prune()
{
    // Without a scan or any marks there is nothing to compare, so nothing is probed.
    const DirNode* root = session_.root();
    if (root == nullptr || marks_.marks.empty()) {
        return;
    }
    // What the scan holds is present; the rest is asked of the disk, off this thread.
    std::vector<std::pair<std::string, std::string>> unknown; // stored, absolute
    (void)marks_.pruning(root->path(), home_, [&](const std::string& path) {
        // Paths held by the scan tree or its file metadata count as present; only the rest go to
        // the worker, paired with their stored form.
        if (session_.nodeForPath(path) == nullptr && !session_.fileMeta().contains(path)) {
            unknown.emplace_back(abbreviateHome(path, home_), path);
        }
        return true;
    });
    if (unknown.empty()) {
        return;
    }
    probes_.run(
        [presence = presence_, unknown = std::move(unknown)] {
            std::set<std::string, std::less<>> gone;
            for (const auto& [stored, path] : unknown) {
                // A path that cannot be tested (no permission, an unreachable mount) keeps its mark.
                if (presence(path) == PathPresence::absent) {
                    gone.insert(stored);
                }
            }
            return gone;
        },
        [this](const std::set<std::string, std::less<>>& gone) { dropGone(gone); });
}

// Goes through change(), so it runs after any batch in flight. It returns nullopt, sparing a save,
// when none of the paths is still marked.
void ReviewMarksModel::dropGone(const std::set<std::string, std::less<>>& storedPaths)
{
    // Marks added or taken out meanwhile stay as they are: only the ones found gone go.
    change([storedPaths](const ReviewMarksFile& marks) -> std::optional<ReviewMarksFile> {
        ReviewMarksFile kept = marks.removingPaths(storedPaths);
        if (kept.marks.size() == marks.marks.size()) {
            return std::nullopt;
        }
        return kept;
    });
}

// isRemoved is asked with absolute paths. The removal goes through change(), so it waits behind
// any batch and applies to the marks that batch adds.
void ReviewMarksModel::forget(const std::function<bool(std::string_view)>& isRemoved)
{
    // The marks of batches not yet merged are asked too: the answer cannot wait for them.
    std::set<std::string, std::less<>> storedPaths;
    const auto ask = [&](const std::vector<ReviewMark>& marks) {
        for (const ReviewMark& mark : marks) {
            if (isRemoved(expandHome(mark.path, home_))) {
                storedPaths.insert(mark.path);
            }
        }
    };
    ask(marks_.marks);
    if (inFlight_) {
        ask(*inFlight_);
    }
    for (const Queued& queued : queued_) {
        if (queued.batch) {
            ask(*queued.batch);
        }
    }
    if (!storedPaths.empty()) {
        change([storedPaths = std::move(storedPaths)](const ReviewMarksFile& marks) {
            return marks.removingPaths(storedPaths);
        });
    }
}

} // namespace bytemere
