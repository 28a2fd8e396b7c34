// Shared pieces of the model tests: folders fed to a scan session as one delta, a source of folder
// listings the test writes by hand, and rules that classify by hand.
#pragma once

#include "app/model/browse/TreeRows.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/ScanEvent.h"
#include "core/taxonomy/HeuristicRule.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bytemere::testing {

// A developer-cache rule that matches the folders under `prefix`.
inline HeuristicRule ruleOf(const std::string& id, SafetyClass safety, const std::string& prefix)
{
    HeuristicRule rule;
    rule.id = id;
    rule.title = id;
    rule.explanation = id;
    rule.safety = safety;
    rule.category = FileCategory::developerCache;
    rule.match.pathPrefixes = std::vector<std::string> {prefix};
    return rule;
}

// A rule that matches no real path, for folders the test says it classified.
inline HeuristicRule ruleOf(const std::string& id, SafetyClass safety)
{
    return ruleOf(id, safety, "/nowhere/" + id);
}

struct TreeFolder {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> parentID;
    std::string path;
    std::int64_t totalBytes = 0;
    std::int64_t ownBytes = 0;
    std::int32_t totalCount = 1;
    NodeFlags flags = NodeFlags::measured;
    std::array<std::int64_t, fileCategoryCount> byCategory {};
};

inline DirAggregate aggregateOf(const TreeFolder& folder)
{
    DirAggregate aggregate;
    aggregate.id = folder.id;
    aggregate.totalBytes = folder.totalBytes;
    aggregate.totalCount = folder.totalCount;
    aggregate.ownBytes = folder.ownBytes;
    aggregate.newestMtimeSec = 100 + folder.id;
    aggregate.bytesByCategory = folder.byCategory;
    aggregate.flags = folder.flags;
    return aggregate;
}

inline void feedFolders(
    ScanSessionModel& session, const std::vector<TreeFolder>& folders, const std::vector<FileRecord>& files = {})
{
    ScanDelta delta;
    for (const TreeFolder& folder : folders) {
        const std::string name = folder.path == "/" ? "/" : folder.path.substr(folder.path.rfind('/') + 1);
        delta.newDirectories.push_back({folder.id, folder.parentID, name, folder.path, folder.flags});
        delta.updatedAggregates.push_back(aggregateOf(folder));
    }
    delta.notableFiles = files;
    session.applyDelta(delta);
}

// New totals for folders the session already holds.
inline void updateFolders(ScanSessionModel& session, const std::vector<TreeFolder>& folders)
{
    ScanDelta delta;
    for (const TreeFolder& folder : folders) {
        delta.updatedAggregates.push_back(aggregateOf(folder));
    }
    session.applyDelta(delta);
}

inline CategoryInstance fileAt(const std::string& path, std::int64_t bytes, FileCategory category = FileCategory::other)
{
    return CategoryInstance {
        path, path.substr(path.rfind('/') + 1), bytes, category, SafetyClass::unknown, std::nullopt, false};
}

// Listings and notable files by folder id; a folder without a listing can't be listed.
class FakeRowSource final : public TreeRowSource {
public:
    void setListing(std::uint32_t id, FileList files)
    {
        listings_[id] = std::make_shared<const FileList>(std::move(files));
    }
    void setNotable(std::uint32_t id, FileList files)
    {
        notable_[id] = std::make_shared<const FileList>(std::move(files));
    }

    SharedFileList listing(const DirNode& folder) override
    {
        const auto found = listings_.find(folder.id());
        return found == listings_.end() ? nullptr : found->second;
    }
    SharedFileList notableFiles(const DirNode& folder) override
    {
        const auto found = notable_.find(folder.id());
        return found == notable_.end() ? std::make_shared<const FileList>() : found->second;
    }

private:
    std::map<std::uint32_t, SharedFileList> listings_;
    std::map<std::uint32_t, SharedFileList> notable_;
};

} // namespace bytemere::testing

namespace bytemere {
// Readable ids in test failures.
inline void PrintTo(const TreeRowID& id, std::ostream* out)
{
    static constexpr const char* kinds[] = {"node", "file", "smaller"};
    *out << kinds[static_cast<int>(id.kind)] << "("
         << (id.kind == TreeRowID::Kind::file ? id.path : std::to_string(id.folderID)) << ")";
}
} // namespace bytemere
