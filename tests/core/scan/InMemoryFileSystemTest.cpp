/*
 * Tests VirtualFSBuilder and the InMemoryFileSystem it builds. Each builder call returns a new
 * builder and leaves its source unchanged. The built file system answers readDirectory,
 * dirIdentity, exists and readPrefix from its held folder tables. The builder tests fix how
 * identities are numbered, how trailing slashes are trimmed and what each file, text file, symlink
 * and alias call stores in a RawEntry. The file-system tests cover read statuses for missing,
 * inaccessible and dataless folders, the dataless entry flag, existence checks, prefix reads and
 * how aliases resolve.
 */
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Collects entry names in their stored order.
std::vector<std::string> names(const DirReadResult& result)
{
    std::vector<std::string> out;
    for (const RawEntry& entry : result.entries) {
        out.push_back(entry.name);
    }
    return out;
}

// Reads the raw table from dirs(), bypassing readDirectory's status handling, and throws so a
// missing entry fails the test instead of returning a bad reference.
const RawEntry& entryNamed(const InMemoryFileSystem& fs, const std::string& folder, const std::string& name)
{
    for (const RawEntry& entry : fs.dirs().at(folder).entries) {
        if (entry.name == name) {
            return entry;
        }
    }
    throw std::runtime_error("no entry " + name + " in " + folder);
}

TEST(VirtualFSBuilderTest, NewBuilderKnowsOnlyItsRoot)
{
    const VirtualFSBuilder builder("/r", 7);
    const InMemoryFileSystem fs = builder.build();
    ASSERT_EQ(fs.dirs().size(), 1u);
    // The root gets inode 1 on the device passed to the builder, here 7.
    EXPECT_EQ(fs.dirIdentity("/r"), (DirIdentity {7, 1}));
    const DirReadResult root = fs.readDirectory("/r");
    ASSERT_TRUE(root.isSuccess());
    EXPECT_TRUE(root.entries.empty());
    // Called on the const builder, directory returns a new builder whose next folder takes inode
    // 2.
    EXPECT_EQ(builder.directory("/r/a").build().dirIdentity("/r/a"), (DirIdentity {7, 2}));
}

TEST(VirtualFSBuilderTest, ChainsAreNumberedFromTheDeepestFolderUp)
{
    const InMemoryFileSystem fs = VirtualFSBuilder("/R", 1).file("/R/a/b/f", 10).build();
    // Adding /R/a/b/f creates the missing folders deepest first, so b gets 2, a gets 3 and the
    // file 4, all from one counter.
    EXPECT_EQ(fs.dirIdentity("/R/a/b")->ino, 2u);
    EXPECT_EQ(fs.dirIdentity("/R/a")->ino, 3u);
    EXPECT_EQ(entryNamed(fs, "/R/a/b", "f").fileID, 4u);
    EXPECT_EQ(names(fs.readDirectory("/R")), std::vector<std::string> {"a"});
    EXPECT_EQ(names(fs.readDirectory("/R/a")), std::vector<std::string> {"b"});
    EXPECT_EQ(names(fs.readDirectory("/R/a/b")), std::vector<std::string> {"f"});

    // A folder's entry in its parent carries the folder's inode as fileID, two links and no
    // allocated bytes.
    const RawEntry& folder = entryNamed(fs, "/R/a", "b");
    EXPECT_EQ(folder.objType, ObjType::directory);
    EXPECT_EQ(folder.fileID, 2u);
    EXPECT_EQ(folder.linkCount, 2u);
    EXPECT_EQ(folder.allocatedSize, 0);
}

TEST(VirtualFSBuilderTest, OperationsLeaveTheOriginalUnchanged)
{
    const VirtualFSBuilder base("/r", 1);
    const VirtualFSBuilder withFile = base.file("/r/f", 5);
    // base is still empty after file was called on it.
    EXPECT_TRUE(base.build().readDirectory("/r").entries.empty());
    EXPECT_EQ(withFile.build().readDirectory("/r").entries.size(), 1u);
    // The builder stays usable after a build.
    const InMemoryFileSystem first = withFile.build();
    // Building twice from one builder yields equal folder tables.
    EXPECT_EQ(first.dirs(), withFile.build().dirs());
}

TEST(VirtualFSBuilderTest, TrailingSlashIsDroppedOnce)
{
    // "/r/" becomes "/r" and "/r/a/" becomes "/r/a", but "/r/b//" loses only one slash and stays
    // "/r/b/" as its own key.
    const InMemoryFileSystem fs = VirtualFSBuilder("/r/", 1).directory("/r/a/").directory("/r/b//").build();
    EXPECT_TRUE(fs.dirIdentity("/r"));
    EXPECT_TRUE(fs.dirIdentity("/r/a"));
    EXPECT_FALSE(fs.dirIdentity("/r/a/"));
    EXPECT_TRUE(fs.dirIdentity("/r/b/"));
    // The root "/" is not trimmed to an empty path.
    EXPECT_TRUE(VirtualFSBuilder("/", 1).build().dirIdentity("/"));
    // Known directories are not listed twice.
    EXPECT_EQ(names(VirtualFSBuilder("/r", 1).directory("/r/a").directory("/r/a/").build().readDirectory("/r")),
        std::vector<std::string> {"a"});
}

TEST(VirtualFSBuilderTest, FileSizesAndTimes)
{
    // When logical size is left out it equals the allocated size; sparse sets logical 1 MiB over
    // 4096 allocated, times 100, 50 and 200, ID 99 and three links.
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/plain", 4096)
                                      .file("/r/sparse", 4096, 1 << 20, 100, 50, 200, 99, 3)
                                      .textFile("/r/t.txt", "héllo")
                                      .textFile("/r/big.txt", "x", 5000, 77)
                                      .symlink("/r/link", "/target/path", 4096)
                                      .build();
    const RawEntry& plain = entryNamed(fs, "/r", "plain");
    EXPECT_EQ(plain.logicalSize, 4096);
    EXPECT_EQ(plain.linkCount, 1u);
    const RawEntry& sparse = entryNamed(fs, "/r", "sparse");
    EXPECT_EQ(sparse.logicalSize, 1 << 20);
    EXPECT_EQ(sparse.allocatedSize, 4096);
    EXPECT_EQ(sparse.modifiedSec, 100);
    EXPECT_EQ(sparse.createdSec, 50);
    EXPECT_EQ(sparse.accessedSec, 200);
    EXPECT_EQ(sparse.fileID, 99u);
    EXPECT_EQ(sparse.linkCount, 3u);
    const RawEntry& text = entryNamed(fs, "/r", "t.txt");
    EXPECT_EQ(text.logicalSize, 6); // bytes of the UTF-8 text, not characters
    EXPECT_EQ(text.allocatedSize, 6);
    // textFile's extra arguments set allocated size and modified time, while the stored content
    // stays "x".
    const RawEntry& big = entryNamed(fs, "/r", "big.txt");
    EXPECT_EQ(big.allocatedSize, 5000);
    EXPECT_EQ(big.modifiedSec, 77);
    EXPECT_EQ(fs.readPrefix("/r/big.txt", 100), "x");
    const RawEntry& link = entryNamed(fs, "/r", "link");
    EXPECT_EQ(link.objType, ObjType::symlink);
    // A symlink's logical size is its target's length, 12 for "/target/path", and its allocated
    // size is the value given.
    EXPECT_EQ(link.logicalSize, 12);
    EXPECT_EQ(link.allocatedSize, 4096);
    // Unless a folder is marked, the builder leaves entryError and flags at zero.
    for (const RawEntry& entry : fs.dirs().at("/r").entries) {
        EXPECT_EQ(entry.entryError, 0);
        EXPECT_EQ(entry.flags, 0u);
    }
}

TEST(VirtualFSBuilderTest, SharedFileIDListsOneFileTwice)
{
    // The two files share ID 42 only because both calls pass it; the builder does not link them.
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/x/a", 100, std::nullopt, 0, 0, 0, 42, 2)
                                      .file("/r/y/b", 100, std::nullopt, 0, 0, 0, 42, 2)
                                      .file("/r/y/b", 100)
                                      .build();
    EXPECT_EQ(entryNamed(fs, "/r/x", "a").fileID, 42u);
    EXPECT_EQ(entryNamed(fs, "/r/y", "b").fileID, 42u);
    // A second file call on the same path appends another entry instead of replacing the first,
    // and entryNamed finds the first, with ID 42.
    EXPECT_EQ(names(fs.readDirectory("/r/y")), (std::vector<std::string> {"b", "b"}));
}

TEST(InMemoryFileSystemTest, ReadOutcomes)
{
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/locked/f", 1)
                                      .file("/r/cloud/f", 1)
                                      .file("/r/both/f", 1)
                                      .markInaccessible("/r/locked")
                                      .markDataless("/r/cloud")
                                      .markInaccessible("/r/both")
                                      .markDataless("/r/both")
                                      .build();
    // An unknown folder reads as inaccessible, like a locked one.
    EXPECT_EQ(fs.readDirectory("/r/never").status, DirReadResult::Status::inaccessible) << "no folder is held there";
    EXPECT_EQ(fs.readDirectory("/r/locked").status, DirReadResult::Status::inaccessible);
    EXPECT_EQ(fs.readDirectory("/r/cloud").status, DirReadResult::Status::dataless);
    // With both marks set, dataless wins.
    EXPECT_EQ(fs.readDirectory("/r/both").status, DirReadResult::Status::dataless);
    // Marks do not hide a folder's identity, while a file path or an unknown path has none.
    EXPECT_TRUE(fs.dirIdentity("/r/both").has_value());
    EXPECT_TRUE(fs.dirIdentity("/r/locked").has_value());
    EXPECT_FALSE(fs.dirIdentity("/r/locked/f").has_value());
    EXPECT_FALSE(fs.dirIdentity("/r/never").has_value());
}

TEST(InMemoryFileSystemTest, DatalessEntryFlag)
{
    const VirtualFSBuilder base = VirtualFSBuilder("/r", 1).directory("/r/a").directory("/r/b");
    // The second argument of markDataless decides whether the folder's entry in its parent gets
    // the dataless flag.
    const InMemoryFileSystem fs = base.markDataless("/r/a", true).markDataless("/r/b", false).build();
    EXPECT_TRUE(entryNamed(fs, "/r", "a").isDataless());
    EXPECT_FALSE(entryNamed(fs, "/r", "b").isDataless());
    // flags equals datalessFlag exactly, with no other bits set.
    EXPECT_EQ(entryNamed(fs, "/r", "a").flags, RawEntry::datalessFlag);
    // The root is listed nowhere, so marking it changes no entry.
    const InMemoryFileSystem rootMarked = VirtualFSBuilder("/r", 1).markDataless("/r", true).build();
    // The root still reads as dataless even though no entry carries the flag.
    EXPECT_EQ(rootMarked.readDirectory("/r").status, DirReadResult::Status::dataless);
}

TEST(InMemoryFileSystemTest, Exists)
{
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/locked/inside", 1)
                                      .file("/r/cloud/inside", 1)
                                      .file("/r/f", 1)
                                      .markInaccessible("/r/locked")
                                      .markDataless("/r/cloud")
                                      .build();
    struct Case {
        const char* path;
        bool exists;
    };
    // exists matches stored paths exactly: a trailing slash, a relative path, an empty string or a
    // path under a file is false, while paths inside locked or dataless folders still exist.
    for (const Case& c :
        {Case {"/r", true}, Case {"/r/f", true}, Case {"/r/locked", true}, Case {"/r/locked/inside", true},
            Case {"/r/cloud/inside", true}, Case {"/r/g", false}, Case {"/r/", false}, Case {"/r/locked/", false},
            Case {"r", false}, Case {"", false}, Case {"/elsewhere/f", false}, Case {"/r/f/g", false}}) {
        EXPECT_EQ(fs.exists(c.path), c.exists) << c.path;
    }
}

TEST(InMemoryFileSystemTest, ReadPrefix)
{
    const InMemoryFileSystem fs
        = VirtualFSBuilder("/r", 1).textFile("/r/t", "abcdef").textFile("/r/t", "xyz").file("/r/plain", 10).build();
    EXPECT_EQ(fs.readPrefix("/r/t", 2), "xy"); // a second write replaces the stored bytes
    // A zero limit gives an empty string, not an empty optional.
    EXPECT_EQ(fs.readPrefix("/r/t", 0), "");
    EXPECT_EQ(fs.readPrefix("/r/t", 1000), "xyz");
    // A file made with file() has no stored bytes, so it reads as an empty optional, like a
    // missing path.
    EXPECT_FALSE(fs.readPrefix("/r/plain", 10).has_value());
    EXPECT_FALSE(fs.readPrefix("/r/missing", 10).has_value());
}

TEST(InMemoryFileSystemTest, Aliases)
{
    const InMemoryFileSystem fs = VirtualFSBuilder("/r", 1)
                                      .file("/r/real/sub/f", 10)
                                      .alias("/r/link", "/r/real")
                                      .alias("/r/dangling", "/r/nowhere")
                                      .build();
    // An alias shares its target's identity and listing.
    EXPECT_EQ(fs.dirIdentity("/r/link"), fs.dirIdentity("/r/real"));
    EXPECT_EQ(fs.readDirectory("/r/link"), fs.readDirectory("/r/real"));
    // Below an alias only the alias itself resolves.
    EXPECT_EQ(fs.readDirectory("/r/link/sub").status, DirReadResult::Status::inaccessible);
    EXPECT_FALSE(fs.dirIdentity("/r/link/sub").has_value());
    // exists still finds the path under the alias, although readDirectory and dirIdentity do not.
    EXPECT_TRUE(fs.exists("/r/link/sub"));

    // A dangling alias reads as a successful empty folder with an identity of its own.
    const auto dangling = fs.readDirectory("/r/dangling");
    ASSERT_TRUE(dangling.isSuccess());
    EXPECT_TRUE(dangling.entries.empty());
    EXPECT_NE(dangling.identity, *fs.dirIdentity("/r/real"));
    // Aliases appear in the parent's listing after real, in the order they were added.
    EXPECT_EQ(names(fs.readDirectory("/r")), (std::vector<std::string> {"real", "link", "dangling"}));
}

} // namespace
} // namespace bytemere
