#include "app/model/app/ReviewMarksModel.h"

#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"

#include <set>
#include <utility>

namespace bytemere {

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
    , saves_(saves, this, marks_,
          [store = store_](const ReviewMarksFile& file) {
              store->save(file);
              return std::monostate {};
          },
          {{}, [this](const ReviewMarksFile& kept, const QString& reason, bool) {
               publish(kept);
               emit saveFailed(reason);
           }})
{
}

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
    save(marks_.upserting(
        {abbreviateHome(node.path(), home_), clock_(), node.totalBytes(), node.newestMtimeSec(), std::nullopt}));
}

void ReviewMarksModel::markPath(const std::string& path, std::int64_t bytes, std::int64_t modifiedSec)
{
    save(marks_.upserting({abbreviateHome(path, home_), clock_(), bytes, modifiedSec, std::nullopt}));
}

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
    save(marks_.upserting(instanceMark(instance)));
}

void ReviewMarksModel::markInstances(const std::vector<CategoryInstance>& instances)
{
    if (instances.empty()) {
        return;
    }
    std::vector<ReviewMark> marks;
    marks.reserve(instances.size());
    for (const CategoryInstance& instance : instances) {
        marks.push_back(instanceMark(instance));
    }
    save(marks_.upserting(std::move(marks)));
}

void ReviewMarksModel::removeMarks(const std::vector<std::string>& storedPaths)
{
    if (!storedPaths.empty()) {
        save(marks_.removingPaths({storedPaths.begin(), storedPaths.end()}));
    }
}

void ReviewMarksModel::save(const ReviewMarksFile& file)
{
    saves_.save(file);
    publish(file);
}

void ReviewMarksModel::publish(ReviewMarksFile file)
{
    marks_ = std::move(file);
    index_ = ReviewIndex(marks_.marks, home_);
    ++generation_;
    emit marksChanged();
    emit indexChanged();
}

void ReviewMarksModel::prune()
{
    const DirNode* root = session_.root();
    if (root == nullptr || marks_.marks.empty()) {
        return;
    }
    // What the scan holds is present; the rest is asked of the disk, off this thread.
    std::vector<std::pair<std::string, std::string>> unknown; // stored, absolute
    (void)marks_.pruning(root->path(), home_, [&](const std::string& path) {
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

void ReviewMarksModel::dropGone(const std::set<std::string, std::less<>>& storedPaths)
{
    // Marks added or taken out meanwhile stay as they are: only the ones found gone go.
    ReviewMarksFile kept = marks_.removingPaths(storedPaths);
    if (kept.marks.size() != marks_.marks.size()) {
        save(kept);
    }
}

void ReviewMarksModel::forget(const std::function<bool(std::string_view)>& isRemoved)
{
    std::set<std::string, std::less<>> storedPaths;
    for (const ReviewMark& mark : marks_.marks) {
        if (isRemoved(expandHome(mark.path, home_))) {
            storedPaths.insert(mark.path);
        }
    }
    if (!storedPaths.empty()) {
        save(marks_.removingPaths(storedPaths));
    }
}

} // namespace bytemere
