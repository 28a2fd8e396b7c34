/*
 * Checks the static helpers of ScanWorker against tables of inputs: how an extension is taken from
 * a name, how a path is standardized, which listed entries the walk enters, which subfolders of a
 * read are named for prefetching, and that inheritedCategory agrees with
 * Classification::inheriting. Each table test loops over its cases and streams the input into the
 * failure message, so a failing case names itself.
 */
#include "core/scan/ScanWorker.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(ScanWorkerFunctionsTest, NameExtension)
{
    struct Case {
        const char* name;
        std::optional<std::string_view> extension;
    };
    // The extension is the text after the last dot and keeps its case; a name that starts with its
    // only dot (".app", ".bashrc"), ends in a dot, has no dot, is empty or is ".." has none, while
    // ".hidden.md" still gives "md".
    for (const Case& c :
        {Case {"a.txt", "txt"}, Case {"archive.tar.gz", "gz"}, Case {"Demo.APP", "APP"}, Case {".app", std::nullopt},
            Case {".bashrc", std::nullopt}, Case {"trailing.", std::nullopt}, Case {"plain", std::nullopt},
            Case {"", std::nullopt}, Case {"..", std::nullopt}, Case {".hidden.md", "md"}}) {
        EXPECT_EQ(ScanWorker::nameExtension(c.name), c.extension) << c.name;
    }
}

TEST(ScanWorkerFunctionsTest, StandardizedPath)
{
    struct Case {
        const char* path;
        const char* standardized;
    };
    // Repeated and trailing slashes collapse and "." parts drop; ".." removes the part before it
    // but never climbs above the root ("/a/../../b" gives "/b"). An empty path becomes "." and a
    // relative path stays relative.
    for (const Case& c : {Case {"/a/b", "/a/b"}, Case {"/a/b/", "/a/b"}, Case {"//a///b", "/a/b"},
             Case {"/a/./b", "/a/b"}, Case {"/a/b/..", "/a"}, Case {"/a/../../b", "/b"}, Case {"/", "/"},
             Case {"/..", "/"}, Case {"/.", "/"}, Case {"", "."}, Case {"rel/x/..", "rel"}}) {
        EXPECT_EQ(ScanWorker::standardizedPath(c.path), c.standardized) << c.path;
    }
}

TEST(ScanWorkerFunctionsTest, ShouldDescend)
{
    ScanOptions options;
    // Exclusion is tested against the entry's whole path, "/r/skip", not its name "sub".
    options.excludedPaths = {"/r/skip"};
    const RawEntry folder {.name = "sub", .objType = ObjType::directory};
    EXPECT_TRUE(ScanWorker::shouldDescend(folder, "/r/sub", options));
    EXPECT_FALSE(ScanWorker::shouldDescend(folder, "/r/skip", options));

    RawEntry file = folder;
    file.objType = ObjType::regular;
    RawEntry link = folder;
    link.objType = ObjType::symlink;
    RawEntry failed = folder;
    // Any nonzero entryError is enough to stop the descent.
    failed.entryError = 13;
    RawEntry cloud = folder;
    cloud.flags = RawEntry::datalessFlag;
    RawEntry dot = folder;
    dot.name = "..";
    RawEntry unnamed = folder;
    unnamed.name = "";
    // Each variant differs from the descendable folder in one field only, so each failure points
    // at one reason: not a folder, a symbolic link, an entry error, the dataless flag, "..", or an
    // empty name.
    for (const RawEntry& entry : {file, link, failed, cloud, dot, unnamed}) {
        EXPECT_FALSE(ScanWorker::shouldDescend(entry, "/r/sub", options)) << entry.name;
    }
}

TEST(ScanWorkerFunctionsTest, PrefetchCandidatesAreTheFoldersTheWalkEnters)
{
    ScanOptions options;
    options.excludedPaths = {"/skip"};
    const DirReadResult read = DirReadResult::success({1, 5},
        {
            RawEntry {.name = "a", .objType = ObjType::directory},
            RawEntry {.name = "f", .objType = ObjType::regular},
            RawEntry {.name = "skip", .objType = ObjType::directory},
            RawEntry {.name = "cloud", .objType = ObjType::directory, .flags = RawEntry::datalessFlag},
            RawEntry {.name = "b", .objType = ObjType::directory},
        });
    // At "/" the entry "skip" resolves to "/skip" and is excluded; "f" is not a folder and "cloud"
    // is dataless. The candidates keep the listing's order.
    EXPECT_EQ(ScanWorker::prefetchCandidates("/", read, options, 1), (std::vector<std::string> {"a", "b"}));
    // At "/r" the same entry resolves to "/r/skip", which is not excluded, so it is kept.
    EXPECT_EQ(ScanWorker::prefetchCandidates("/r", read, options, 1), (std::vector<std::string> {"a", "skip", "b"}));
    // A folder known by its parent's place and its name is excluded by its whole path all the same.
    options.excludedPaths = {"/r/x/skip", "/r/x/b/"};
    // The place is built from the parent place "/r" and the name "x", so "skip" resolves to
    // "/r/x/skip" and matches the exclusion.
    const FolderPlace below(std::make_shared<const FolderPlace>("/r"), "x");
    EXPECT_EQ(ScanWorker::prefetchCandidates(below, read, options, 1), (std::vector<std::string> {"a", "b"}));
    // With 2 as the last argument no candidate is given; once crossMountBoundaries is set, the
    // three folders "a", "skip" and "b" come back. An inaccessible read gives none.
    EXPECT_TRUE(ScanWorker::prefetchCandidates("/r", read, options, 2).empty()) << "another device";
    options.crossMountBoundaries = true;
    EXPECT_EQ(ScanWorker::prefetchCandidates("/r", read, options, 2).size(), 3u);
    EXPECT_TRUE(ScanWorker::prefetchCandidates("/r", DirReadResult::inaccessible(), options, 1).empty());
}

TEST(ScanWorkerFunctionsTest, InheritedCategoryAgreesWithInheriting)
{
    // Three categories, each with and without a rule, make six samples, and every one of the 36
    // pairs is checked.
    std::vector<Classification> samples;
    for (FileCategory category : {FileCategory::other, FileCategory::media, FileCategory::logs}) {
        for (std::optional<std::string> rule : {std::optional<std::string> {}, std::optional<std::string> {"r"}}) {
            samples.push_back(Classification {category, SafetyClass::userData, rule});
        }
    }
    for (const Classification& own : samples) {
        for (const Classification& folder : samples) {
            EXPECT_EQ(ScanWorker::inheritedCategory(own, folder), own.inheriting(folder).category);
        }
    }
}

} // namespace
} // namespace bytemere
