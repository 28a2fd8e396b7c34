// Scans generated trees with 0, 1 and 8 reader threads and checks every result against a plain
// recursive model of the walk's rules: same records, totals, flags and notable files every time.
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanWorker.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/core/scan/ScanTestSupport.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Fixed "now" for every generated tree. It feeds options.referenceDateSec and the model's stratum
// choice, so file ages depend only on the seed and never on the clock.
constexpr std::int64_t propertyReferenceTime = 1'700'000'000;

// Deterministic number source. The same seed always rebuilds the same tree, so the seed named by
// SCOPED_TRACE in a failure can be replayed.
struct Random {
    std::uint64_t state;
    // Each call moves state forward by a fixed odd step, then scrambles a copy with xor-shift and
    // multiply rounds, so nearby states give unrelated outputs.
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // Value in [0, n) by modulo, so n must be positive. For example, below(6) picks one of the six
    // folder name patterns.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // True when below(100) lands under percent. chance(10) holds for 0..9 out of 0..99, about one
    // call in ten.
    bool chance(int percent) { return below(100) < percent; }
};

// Everything one run needs, kept together so the filesystem, its options (reference time,
// threshold, exclusions) and the folders that vanish stay consistent.
struct GeneratedTree {
    InMemoryFileSystem fileSystem;
    ScanOptions options;
    // Folders deleted after their parent was listed.
    std::set<std::string, std::less<>> gone;
};

// A random tree with every situation the walk handles: nested and empty folders, files of all sizes and
// ages, extensions that carry categories, rule-matched names, hard links within and across folders,
// symbolic links, unreadable, cloud-only and deleted folders, aliases, packages and an excluded folder.
GeneratedTree generate(std::uint64_t seed)
{
    Random random {seed};
    VirtualFSBuilder builder("/g", 1);
    // Folders made so far, with the root at index 0. New folders and files pick parents from here,
    // so a parent always exists before its child.
    std::vector<std::string> folders {"/g"};
    // File name tails: extensions in different cases, a double extension, a leading dot and a
    // trailing dot, so the name-to-extension split meets each shape.
    std::vector<std::string> names {"a.zip", "b.mp4", "c", "d.log", "e.pdf", "f.MOV", "g.tar.gz", ".h", "i."};
    // Folder stems with suffixes. "cache" and "plain" plus the folder index give names like
    // "cache3" or "plain12", which the test's classifier table maps to categories and rules.
    const std::vector<std::pair<std::string, std::string>> folderNames {
        {"cache", ""}, {"x", ".app"}, {"y", ".Bundle"}, {"plain", ""}, {"z", ".app.old"}, {"sub", ""}};
    ScanOptions options;
    std::set<std::string, std::less<>> gone;
    options.referenceDateSec = propertyReferenceTime;
    // 1 << 20 is 1,048,576 bytes. Large generated files and most hard-link sizes clear it, and
    // most small files stay below it.
    options.notableFileThreshold = 1 << 20;

    std::uint64_t nextLinkID = 1'000'000;
    std::vector<std::uint64_t> linkIDs;
    // Between 5 and 44 folders. Each one goes under a random earlier folder, so trees range from
    // flat to deep.
    const int folderCount = 5 + random.below(40);
    for (int f = 0; f < folderCount; ++f) {
        const std::string& parent = folders[static_cast<std::size_t>(random.below(static_cast<int>(folders.size())))];
        const auto& [stem, suffix] = folderNames[static_cast<std::size_t>(random.below(6))];
        const std::string path = parent + "/" + stem + std::to_string(f) + suffix;
        builder.ensureDirectory(path);
        folders.push_back(path);
    }
    // Between 0 and 249 entries. A draw of zero leaves a tree of empty folders.
    const int entryCount = random.below(250);
    for (int e = 0; e < entryCount; ++e) {
        const std::string& folder = folders[static_cast<std::size_t>(random.below(static_cast<int>(folders.size())))];
        // The entry index is part of the name, which keeps names unique. For example, e = 5 with
        // tail "d.log" gives "n5d.log", the one file name with a rule in the test's table.
        const std::string path = folder + "/n" + std::to_string(e) + names[static_cast<std::size_t>(random.below(9))];
        // Times reach up to about 100,000,000 seconds before the reference and up to 1,000 seconds
        // after it, so every age stratum and a few future times appear.
        const std::int64_t modified
            = propertyReferenceTime - static_cast<std::int64_t>(random.below(100'000'000)) + 1'000;
        // Kinds 0-5 give a regular file (60%), 6-7 a hard link (20%), 8 a symbolic link (10%) and
        // 9 an empty file (10%).
        const int kind = random.below(10);
        if (kind < 6) {
            // One regular file in ten is at least 1 << 20 bytes and so reaches
            // notableFileThreshold. The others stay under 100,000 bytes.
            const std::int64_t size = random.chance(10) ? (1 << 20) + random.below(1 << 22) : random.below(100'000);
            builder.addFile(path, size, size + random.below(10), modified);
        } else if (kind < 8) {
            // A hard link: a new file, or another name of one written before.
            std::uint64_t id = 0;
            // A new link id is made when none exist yet, or 40% of the time. Otherwise an existing
            // file gets another name, possibly in another folder, which exercises counting each
            // file once.
            if (linkIDs.empty() || random.chance(40)) {
                id = nextLinkID++;
                linkIDs.push_back(id);
            } else {
                id = linkIDs[static_cast<std::size_t>(random.below(static_cast<int>(linkIDs.size())))];
            }
            // The size comes from the id alone, so every name of one file reports the same size.
            // For example, id 1,000,000 has 1,000,000 % 7 = 1, giving 2 × 4096 × 300 = 2,457,600
            // bytes.
            builder.addFile(
                path, 4096 * static_cast<std::int64_t>(id % 7 + 1) * 300, std::nullopt, modified, 0, 0, id, 2);
        } else if (kind < 9) {
            // symlink, markInaccessible, markDataless and alias take the builder as an rvalue and
            // return it, so the result is assigned back each time.
            builder = std::move(builder).symlink(path, "/somewhere", random.chance(50) ? 4096 : 0);
        } else {
            builder.addFile(path, 0, 0, modified); // an empty file
        }
    }
    // Starts at 1 so the root never gets a fate. Each of the five fates has odds of 1 in 30, and
    // the other 25 draws leave the folder as it is.
    for (std::size_t i = 1; i < folders.size(); ++i) {
        const int fate = random.below(30);
        if (fate == 0) {
            builder = std::move(builder).markInaccessible(folders[i]);
        } else if (fate == 1) {
            builder = std::move(builder).markDataless(folders[i], random.chance(50));
        } else if (fate == 2) {
            // Excluded by full path. The model drops such a folder at its parent's listing: no
            // record, no count.
            options.excludedPaths.insert(folders[i]);
        } else if (fate == 3) {
            const std::string& target
                = folders[static_cast<std::size_t>(random.below(static_cast<int>(folders.size())))];
            // The target may be any folder, including the root or this folder itself. The index in
            // the alias name keeps it unique.
            builder = std::move(builder).alias(folders[i] + "/alias" + std::to_string(i), target);
        } else if (fate == 4) {
            // Listed by its parent, but reported as vanished when it is read itself. The test
            // hands this set to its vanishing filesystem wrapper.
            gone.insert(folders[i]);
        }
    }
    return {builder.build(), options, std::move(gone)};
}

// The rules of the walk, written as a plain recursion that sums totals bottom-up.
class ModelScan {
public:
    // Holds references only, so the filesystem, classifier and options must outlive the model.
    // Each instance is meant for one run(): result_, visited_ and hardLinks_ are never reset.
    ModelScan(const FileSystem& fs, const PathClassifier& classifier, const ScanOptions& options)
        : fs_(fs)
        , classifier_(classifier)
        , options_(options)
    {
    }

    // Walks the whole tree depth first, keeps the last record seen for each notable file id, and
    // sorts notable files. It takes the summary from the root's totals and only then drops
    // vanished folders, so directoriesSeen still counts them.
    ScanResult run(const std::string& root)
    {
        // Dereferences the optional, so the root must exist. Its device is the reference for the
        // mount-boundary check in walk.
        rootDev_ = fs_.dirIdentity(root)->dev;
        const Classification rootClass = classify(root, "g", ObjType::directory);
        // The root's record has no parent and no flags, as expectWellFormedEvents requires. A rule
        // match is marked only on its aggregate.
        const std::uint32_t id = record(std::nullopt, "g", root, {});
        result_.aggregates[id].ruleID = rootClass.ruleID;
        if (rootClass.ruleID) {
            result_.aggregates[id].flags.insert(NodeFlags::matchedRule);
        }
        walk(id, root, rootClass);
        // Keyed by file id, with later entries replacing earlier ones. A hard-linked file that is
        // notable under several names keeps the name reached last in walk order.
        std::unordered_map<std::uint64_t, FileRecord> latest;
        for (FileRecord& file : notable_) {
            latest.insert_or_assign(file.id, std::move(file));
        }
        for (auto& [fileID, file] : latest) {
            result_.notableFiles.push_back(std::move(file));
        }
        // Same order as foldEvents gives the engine's result, so the two vectors can be compared
        // element by element.
        std::sort(result_.notableFiles.begin(), result_.notableFiles.end(),
            [](const FileRecord& a, const FileRecord& b) { return std::tie(a.id, a.path) < std::tie(b.id, b.path); });
        const DirAggregate& rootAggregate = result_.aggregates[0];
        result_.summary = ScanSummary {0, rootAggregate.totalBytes, rootAggregate.totalCount,
            static_cast<std::int64_t>(result_.directories.size()), false};
        for (const std::uint32_t id : removed_) {
            result_.aggregates.erase(id);
        }
        std::erase_if(result_.directories, [this](const DirRecord& record) {
            return std::find(removed_.begin(), removed_.end(), record.id) != removed_.end();
        });
        return result_;
    }

    // Compared with the final progress event. entriesSeen counts every named entry, including
    // failed and excluded ones. bytesSeen counts file bytes after hard-link deduplication and
    // leaves out symbolic links.
    std::int64_t entriesSeen = 0;
    std::int64_t bytesSeen = 0;
    [[nodiscard]] std::size_t removedCount() const { return removed_.size(); }

private:
    Classification classify(const std::string& path, std::string_view name, ObjType type)
    {
        const auto exists = [&](std::string_view p) { return fs_.exists(std::string(p)); };
        return classifier_.classify(path, name, type, ScanWorker::nameExtension(name), exists);
    }

    // Ids follow the order in which folders are listed, starting at 0 for the root. The aggregate
    // adds measured, while the record keeps only the flags passed in.
    std::uint32_t record(std::optional<std::uint32_t> parent, std::string name, std::string path, NodeFlags flags)
    {
        const auto id = static_cast<std::uint32_t>(result_.directories.size());
        result_.directories.push_back(DirRecord {id, parent, std::move(name), std::move(path), flags});
        DirAggregate& aggregate = result_.aggregates[id];
        aggregate.id = id;
        aggregate.flags = flags | NodeFlags::measured;
        return id;
    }

    void walk(std::uint32_t id, const std::string& path, const Classification& classification)
    {
        const DirReadResult read = fs_.readDirectory(path);
        // An unreadable folder keeps its record and its parent's count of it, but gets only a
        // dataless or inaccessible flag and zero totals.
        if (read.status != DirReadResult::Status::success) {
            result_.aggregates[id].flags.insert(
                read.status == DirReadResult::Status::dataless ? NodeFlags::dataless : NodeFlags::inaccessible);
            return;
        }
        // A folder on another device is skipped without any flag, unless crossMountBoundaries is
        // set.
        if (read.identity.dev != rootDev_ && !options_.crossMountBoundaries) {
            return;
        }
        // A directory identity read a second time, for example through an alias, is flagged
        // alreadyCounted and adds nothing. Whichever path reaches it first keeps its contents.
        if (!visited_.insert(read.identity).second) {
            result_.aggregates[id].flags.insert(NodeFlags::alreadyCounted);
            return;
        }
        struct Child {
            std::uint32_t id;
            std::string path;
            Classification classification;
            bool descend;
        };
        std::vector<Child> children;
        DirAggregate own;
        for (const RawEntry& entry : read.entries) {
            if (entry.name.empty() || entry.name == "." || entry.name == "..") {
                continue;
            }
            ++entriesSeen;
            // A failed entry still counts in entriesSeen, but nowhere else.
            if (entry.entryError != 0) {
                continue;
            }
            // Avoids a double slash when the parent is "/".
            const std::string childPath = path == "/" ? "/" + entry.name : path + "/" + entry.name;
            const Classification ownClass = classify(childPath, entry.name, entry.objType);
            // An entry's own result is merged with its folder's, so unmatched entries under a
            // "plain" folder take the documents category.
            const Classification merged = ownClass.inheriting(classification);
            if (entry.objType == ObjType::directory) {
                // Checked before a record is made, so an excluded folder takes no id at all.
                if (options_.excludedPaths.contains(childPath)) {
                    continue;
                }
                NodeFlags flags;
                const auto extension = ScanWorker::nameExtension(entry.name);
                std::string lower(extension.value_or(""));
                std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
                // Compared in lower case, so "y4.Bundle" matches the extension "bundle".
                if (extension && options_.packageExtensions.contains(lower)) {
                    flags.insert(NodeFlags::package);
                }
                if (ownClass.ruleID) {
                    flags.insert(NodeFlags::matchedRule);
                }
                if (entry.isDataless()) {
                    flags.insert(NodeFlags::dataless);
                }
                const std::uint32_t child = record(id, entry.name, childPath, flags);
                result_.aggregates[child].ruleID = ownClass.ruleID;
                // Listed, but gone when read: it takes an id and then leaves, counted nowhere.
                if (!entry.isDataless() && fs_.readDirectory(childPath).status == DirReadResult::Status::vanished) {
                    removed_.push_back(child);
                    continue;
                }
                own.totalCount += 1;
                own.newestMtimeSec = std::max(own.newestMtimeSec, entry.modifiedSec);
                // A dataless folder counts once in its parent but is not descended. It keeps only
                // the dataless flag and zero totals.
                children.push_back({child, childPath, merged, !entry.isDataless()});
                continue;
            }
            std::int64_t bytes = entry.allocatedSize;
            // Deduplicated by device and file id across the whole scan. The first name reached
            // adds the allocated size, and later names add 0 bytes but still add 1 to totalCount.
            // Symbolic links are never deduplicated.
            if (entry.objType != ObjType::symlink && entry.linkCount >= 2
                && !hardLinks_.insert({read.identity.dev, entry.fileID}).second) {
                bytes = 0;
            }
            const Stratum stratum = stratumFor(propertyReferenceTime, entry.modifiedSec);
            own.totalCount += 1;
            own.totalBytes += bytes;
            own.newestMtimeSec = std::max(own.newestMtimeSec, entry.modifiedSec);
            // Each file's bytes go into exactly one category and one stratum, so both arrays sum
            // to totalBytes, which expectWellFormedEvents checks.
            own.bytesByCategory[rawValue(merged.category)] += bytes;
            own.bytesByStratum[static_cast<std::size_t>(rawValue(stratum))] += bytes;
            // Symbolic links count in the folder's totals, but not in bytesSeen or among notable
            // files.
            if (entry.objType == ObjType::symlink) {
                continue;
            }
            bytesSeen += bytes;
            // Uses the full allocated size rather than the deduplicated bytes, so every name of a
            // large hard-linked file qualifies. The record carries the merged rule, so a file
            // inside "cache3" gets "cache-rule".
            if (entry.allocatedSize >= options_.notableFileThreshold || ownClass.ruleID) {
                notable_.push_back(FileRecord {entry.fileID, id, entry.name, childPath, entry.allocatedSize,
                    entry.logicalSize, entry.modifiedSec, stratum, merged.category, merged.safety, merged.ruleID});
            }
        }
        // Direct entries are added before any subfolder, so ownBytes holds only this folder's own
        // files.
        addInto(result_.aggregates[id], own);
        result_.aggregates[id].ownBytes = own.totalBytes;
        // Children are walked last entry first, each subtree whole, and then summed into this folder.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (child->descend) {
                walk(child->id, child->path, child->classification);
            }
            // A child that was not descended is still added. It brings zero totals, since flags
            // and ownBytes are not summed.
            addInto(result_.aggregates[id], result_.aggregates[child->id]);
        }
    }

    static void addInto(DirAggregate& total, const DirAggregate& part)
    {
        total.totalBytes += part.totalBytes;
        total.totalCount += part.totalCount;
        total.newestMtimeSec = std::max(total.newestMtimeSec, part.newestMtimeSec);
        for (std::size_t c = 0; c < total.bytesByCategory.size(); ++c) {
            total.bytesByCategory[c] += part.bytesByCategory[c];
        }
        for (std::size_t s = 0; s < total.bytesByStratum.size(); ++s) {
            total.bytesByStratum[s] += part.bytesByStratum[s];
        }
    }

    // Mixes device and file id as dev × 31 + id. Equal hashes only cost lookup speed, because set
    // equality still compares both parts.
    struct KeyHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const
        {
            return std::hash<std::uint64_t> {}(key.first * 31 + key.second);
        }
    };

    const FileSystem& fs_;
    const PathClassifier& classifier_;
    const ScanOptions& options_;
    std::uint64_t rootDev_ = 0;
    ScanResult result_;
    std::vector<FileRecord> notable_;
    std::unordered_set<DirIdentity> visited_;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, KeyHash> hardLinks_;
    std::vector<std::uint32_t> removed_; // folders found gone when read
};

// For each of 40 seeds, the model's answer is computed once and then compared with engine runs
// using several reader counts.
TEST(ScanPropertyTest, ResultsMatchTheModelWithAnyNumberOfReaders)
{
    // Keys are whole names. "cache3", "cache7" and "n5d.log" match only when the generator happens
    // to make those names.
    std::map<std::string, Classification, std::less<>> byName {
        {"cache3", Classification {FileCategory::appCaches, SafetyClass::regenerable, "cache-rule"}},
        {"cache7", Classification {FileCategory::developerCache, SafetyClass::regenerable, "dev-cache"}},
        {"n5d.log", Classification {FileCategory::logs, SafetyClass::disposable, "log-rule"}},
    };
    // Folders with a category but no rule: their unrecognised entries take that category over.
    for (int f = 0; f < 50; ++f) {
        // Covers indexes 0 to 49, more than the largest generated folder index of 44. Each such
        // folder gets documents and user-data with no rule.
        byName.emplace(
            "plain" + std::to_string(f), Classification {FileCategory::documents, SafetyClass::userData, std::nullopt});
    }
    const auto classifier = std::make_shared<testing::NameClassifier>(std::move(byName));
    NodeFlags flagsSeen;
    std::size_t notableSeen = 0;
    std::size_t inheritedRulesSeen = 0;
    std::size_t goneSeen = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        GeneratedTree tree = generate(seed);
        auto fs = std::make_shared<testing::VanishingFileSystem>(
            std::make_shared<InMemoryFileSystem>(std::move(tree.fileSystem)), std::move(tree.gone));
        ModelScan model(*fs, *classifier, tree.options);
        const ScanResult expected = model.run("/g");
        // Summed over all seeds, so the checks at the end show which situations were reached at
        // least once.
        goneSeen += model.removedCount();
        for (const auto& [id, aggregate] : expected.aggregates) {
            flagsSeen.insert(aggregate.flags);
        }
        notableSeen += expected.notableFiles.size();
        inheritedRulesSeen += static_cast<std::size_t>(std::count_if(expected.notableFiles.begin(),
            expected.notableFiles.end(), [](const FileRecord& file) { return file.ruleID == "cache-rule"; }));

        // Every reader count, including 0 and -1, must fold to exactly the model's result.
        for (int readers : {0, 1, 8, -1}) {
            SCOPED_TRACE("readers " + std::to_string(readers));
            ScanOptions options = tree.options;
            options.readerThreads = readers;
            ScanEngine engine(fs, classifier);
            EventStream stream = engine.events("/g", options);
            const std::vector<ScanEvent> events = testing::collectEvents(stream);
            testing::expectWellFormedEvents(events);
            const ScanResult result = testing::foldEvents(events);

            EXPECT_EQ(result.directories, expected.directories);
            // ASSERT rather than EXPECT, so the at() lookups below cannot throw on a missing id.
            ASSERT_EQ(result.aggregates.size(), expected.aggregates.size());
            for (const auto& [id, aggregate] : expected.aggregates) {
                EXPECT_EQ(result.aggregates.at(id), aggregate) << "folder " << id;
            }
            EXPECT_EQ(result.notableFiles, expected.notableFiles);
            EXPECT_EQ(result.summary, expected.summary);
            // expectWellFormedEvents requires the event before the summary to be progress, so it
            // carries the final counters.
            const ScanProgress& last = std::get<ScanProgress>(events[events.size() - 2]);
            EXPECT_EQ(last.entriesSeen, model.entriesSeen);
            EXPECT_EQ(last.bytesSeen, model.bytesSeen);
            // Stops at the first failing run, so the first mismatch is not buried under repeats
            // from later readers and seeds.
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    // The generated trees reach every situation.
    EXPECT_EQ(flagsSeen.rawValue, 0x3F);
    EXPECT_GT(notableSeen, 0u);
    // No file name maps to "cache-rule", so any hit proves a file inherited the rule from a folder
    // above it.
    EXPECT_GT(inheritedRulesSeen, 0u);
    EXPECT_GT(goneSeen, 0u);
}

} // namespace
} // namespace bytemere
