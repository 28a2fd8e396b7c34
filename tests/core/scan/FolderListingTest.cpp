/*
 * Exercises FolderListing::list, which reads one folder through a file-system interface and
 * returns its files, classified and sorted, or no value when the folder cannot be read. Folders
 * come from VirtualFSBuilder as an InMemoryFileSystem. One test wraps that file system in
 * testing::InjectingFileSystem to add raw entries, and another uses testing::NameClassifier to
 * give single files their own classification. The checks cover which entries are listed, their
 * order, the fields copied from each entry, and how the folder classification passed in combines
 * with each file's own.
 */
#include "core/scan/FolderListing.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/DefaultClassifier.h"

#include "tests/core/scan/ScanTestSupport.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Keeps names in listing order, so comparing vectors also checks the sort.
std::vector<std::string> namesOf(const std::vector<ListedFile>& files)
{
    std::vector<std::string> names;
    for (const ListedFile& file : files) {
        names.push_back(file.name);
    }
    return names;
}

TEST(FolderListingTest, UnreadableAndCloudOnlyFoldersHaveNoListing)
{
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/locked/f", 1)
                                      .file("/r/cloud/f", 1)
                                      .markInaccessible("/r/locked")
                                      .markDataless("/r/cloud")
                                      .build();
    const DefaultClassifier classifier;
    // A folder that was never built gives no listing, the same as a locked or cloud-only one, and
    // unlike an empty folder.
    for (const char* path : {"/r/locked", "/r/cloud", "/r/never"}) {
        EXPECT_FALSE(FolderListing::list(path, fs, classifier, Classification::unclassified()).has_value()) << path;
    }
}

TEST(FolderListingTest, OnlyFilesAreListedLargestFirstThenByName)
{
    // file arguments follow the builder order: path, allocated size, logical size, modified,
    // created, accessed, file ID, link count; b is modified at 5, and the two linked files share
    // ID 42 with two links.
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .directory("/empty")
                                      .file("/r/b", 100, std::nullopt, 5)
                                      .file("/r/a", 100)
                                      .file("/r/big.zip", 5000)
                                      .file("/r/sub/hidden", 99999)
                                      .symlink("/r/link", "/x", 8192)
                                      .file("/r/tiny", 0)
                                      .file("/r/linked", 300, std::nullopt, 0, 0, 0, 42, 2)
                                      .file("/r/sub/linked", 300, std::nullopt, 0, 0, 0, 42, 2)
                                      .build();
    const DefaultClassifier classifier;
    const auto files = FolderListing::list("/r", fs, classifier, Classification::unclassified());
    ASSERT_TRUE(files.has_value());
    // Order traced: big.zip 5000, linked 300, then a and b tied at 100 and sorted by name, then
    // tiny 0. The sub folder and the symlink are left out even though the link has 8192 bytes
    // allocated, and sub/hidden is absent because the listing is not recursive.
    EXPECT_EQ(namesOf(*files), (std::vector<std::string> {"big.zip", "linked", "a", "b", "tiny"}));
    // Index 3 is b because a comes before it on the size tie.
    const ListedFile& b = (*files)[3];
    EXPECT_EQ(b.path, "/r/b");
    EXPECT_EQ(b.allocatedBytes, 100);
    EXPECT_EQ(b.modifiedSec, 5);
    // With the folder unclassified, the file takes what DefaultClassifier gives big.zip: archives
    // and installers, user data, no rule.
    EXPECT_EQ((*files)[0].classification,
        (Classification {FileCategory::archivesInstallers, SafetyClass::userData, std::nullopt}));
    // Hard links are not recognised: each link shows its full size.
    const auto sub = FolderListing::list("/r/sub", fs, classifier, Classification::unclassified());
    // hidden at 99999 comes before linked at 300, and linked still shows its full 300 here.
    EXPECT_EQ(namesOf(*sub), (std::vector<std::string> {"hidden", "linked"}));

    const auto empty = FolderListing::list("/empty", fs, classifier, Classification::unclassified());
    ASSERT_TRUE(empty.has_value());
    // A readable empty folder gives an empty vector, not an empty optional.
    EXPECT_TRUE(empty->empty());
}

TEST(FolderListingTest, OddEntriesAndTheFileSystemRoot)
{
    // A file system rooted at "/" that holds only /top.
    auto inner = std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/", 1).file("/top", 10).build());
    TextMap<std::vector<RawEntry>> extra;
    // Two raw entries injected into the "/" listing: a regular file carrying a nonzero entryError,
    // and an entry of type other.
    extra["/"] = {
        RawEntry {.name = "broken", .objType = ObjType::regular, .allocatedSize = 50, .entryError = 5},
        RawEntry {.name = "fifo", .objType = ObjType::other, .allocatedSize = 3},
    };
    const testing::InjectingFileSystem fs(inner, std::move(extra));
    const auto files = FolderListing::list("/", fs, DefaultClassifier(), Classification::unclassified());
    ASSERT_TRUE(files.has_value());
    // The entry with an error is dropped while the entry of type other is kept as a file.
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ((*files)[0].path, "/top");
    // /top (10) sorts before /fifo (3) by size, and joining at the root gives "/fifo" with a
    // single slash.
    EXPECT_EQ((*files)[1].path, "/fifo");
}

TEST(FolderListingTest, FilesInheritTheFolderClassification)
{
    const InMemoryFileSystem fs
        = VirtualFSBuilder("/r", 1).file("/r/plain", 40).file("/r/movie.mp4", 30).file("/r/special.log", 20).build();
    // Only special.log gets its own classification with a rule ID; in the first case movie.mp4
    // comes back as media and plain as unclassified.
    const testing::NameClassifier classifier({
        {"special.log", Classification {FileCategory::logs, SafetyClass::disposable, "own-rule"}},
    });
    struct Case {
        Classification folder;
        Classification plain;
        Classification movie;
    };
    const Classification media {FileCategory::media, SafetyClass::userData, std::nullopt};
    const Classification withRule {FileCategory::buildArtifacts, SafetyClass::regenerable, "folder-rule"};
    const Classification logsNoRule {FileCategory::logs, SafetyClass::disposable, std::nullopt};
    // Traced rule: a folder classification with a rule ID overrides every file, even the media
    // one; a folder classification without a rule fills in only unclassified files and leaves
    // movie.mp4 as media; special.log keeps its own rule in all three cases.
    for (const Case& c : {
             Case {Classification::unclassified(), Classification::unclassified(), media},
             Case {withRule, withRule, withRule},
             Case {logsNoRule, logsNoRule, media},
         }) {
        const auto files = FolderListing::list("/r", fs, classifier, c.folder);
        ASSERT_TRUE(files.has_value());
        // Sizes 40, 30 and 20 fix the order, so the indices below pick the same files in every
        // case.
        ASSERT_EQ(namesOf(*files), (std::vector<std::string> {"plain", "movie.mp4", "special.log"}));
        EXPECT_EQ((*files)[0].classification, c.plain);
        EXPECT_EQ((*files)[1].classification, c.movie);
        EXPECT_EQ(
            (*files)[2].classification, (Classification {FileCategory::logs, SafetyClass::disposable, "own-rule"}))
            << "a file's own rule wins";
    }
}

} // namespace
} // namespace bytemere
