#include "app/model/app/ReviewMarksModel.h"

#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"

#include <exception>
#include <set>
#include <utility>

namespace bytemere {

ReviewMarksModel::ReviewMarksModel(ReviewMarkStore store, std::string home, std::function<std::int64_t()> clock,
    PresenceProbe presence, const ScanSessionModel& session, QObject* parent)
    : QObject(parent)
    , store_(std::move(store))
    , home_(std::move(home))
    , clock_(std::move(clock))
    , presence_(std::move(presence))
    , session_(session)
    , marks_(store_.load())
    , foundUnusableFile_(store_.foundUnusableFile())
    , index_(marks_.marks, home_)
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
    (void)save(marks_.upserting(
        {abbreviateHome(node.path(), home_), clock_(), node.totalBytes(), node.newestMtimeSec(), std::nullopt}));
}

void ReviewMarksModel::markPath(const std::string& path, std::int64_t bytes, std::int64_t modifiedSec)
{
    (void)save(marks_.upserting({abbreviateHome(path, home_), clock_(), bytes, modifiedSec, std::nullopt}));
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
    (void)save(marks_.upserting(instanceMark(instance)));
}

bool ReviewMarksModel::markInstances(const std::vector<CategoryInstance>& instances)
{
    if (instances.empty()) {
        return true;
    }
    ReviewMarksFile file = marks_;
    for (const CategoryInstance& instance : instances) {
        file = file.upserting(instanceMark(instance));
    }
    return save(file);
}

bool ReviewMarksModel::removeMarks(const std::vector<std::string>& storedPaths)
{
    if (storedPaths.empty()) {
        return true;
    }
    return save(marks_.removingPaths({storedPaths.begin(), storedPaths.end()}));
}

bool ReviewMarksModel::save(const ReviewMarksFile& file)
{
    try {
        store_.save(file);
    } catch (const std::exception&) {
        return false;
    }
    publish(file);
    return true;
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
    ReviewMarksFile pruned
        = marks_.pruning(root->path(), home_, [this](const std::string& path) { return isPathPresent(path); });
    if (pruned.marks.size() != marks_.marks.size()) {
        (void)save(pruned);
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
        (void)save(marks_.removingPaths(storedPaths));
    }
}

bool ReviewMarksModel::isPathPresent(const std::string& path) const
{
    if (session_.nodeForPath(path) != nullptr || session_.fileMeta().contains(path)) {
        return true;
    }
    // A path that cannot be tested (no permission, an unreachable mount) keeps its mark.
    return presence_(path) != PathPresence::absent;
}

} // namespace bytemere
