/*
 * Pins down the small value types that the scan engine and its tests build on. These are flag sets
 * and their raw bit values, directory identities used as hash keys, the dataless bit of a raw
 * entry, read results, option defaults, deltas and an unstarted result. Each test builds values
 * directly and compares them, with no scan running. The one filesystem used is a stub holding a
 * single string, enough to check readMarkerFile through readPrefix.
 */
#include "core/scan/DirIdentity.h"
#include "core/scan/DirReadResult.h"
#include "core/scan/FileSystem.h"
#include "core/scan/NodeFlags.h"
#include "core/scan/RawEntry.h"
#include "core/scan/ScanOptions.h"
#include "core/scan/ScanResult.h"

#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(NodeFlagsTest, RawValuesAndSetOperations)
{
    // Flags combine bitwise into one raw byte. Package together with dataless gives 0x12.
    EXPECT_EQ((NodeFlags {NodeFlags::package, NodeFlags::dataless}).rawValue, 0x12);
    EXPECT_EQ(NodeFlags {}.rawValue, 0);
    EXPECT_TRUE(NodeFlags {}.isEmpty());

    const NodeFlags all {NodeFlags::inaccessible, NodeFlags::package, NodeFlags::matchedRule, NodeFlags::measured,
        NodeFlags::dataless, NodeFlags::alreadyCounted};
    // The value the property test expects its collected flags to reach.
    EXPECT_EQ(all.rawValue, 0x3F);

    NodeFlags flags;
    flags.insert(NodeFlags::measured);
    flags |= NodeFlags::inaccessible;
    EXPECT_TRUE(flags.contains(NodeFlags::measured));
    // contains with a set needs every bit of that set, not just one.
    EXPECT_TRUE(flags.contains(NodeFlags::measured | NodeFlags::inaccessible));
    EXPECT_FALSE(flags.contains(NodeFlags::measured | NodeFlags::package));
    flags.remove(NodeFlags::measured);
    EXPECT_EQ(flags, NodeFlags::inaccessible);
    EXPECT_EQ((all & NodeFlags {NodeFlags::package, NodeFlags::matchedRule}).rawValue, 0x06);

    // A flag set built from the raw byte 0x02 equals package, so the set keeps one element.
    std::unordered_set<NodeFlags> set {NodeFlags::package, NodeFlags {std::uint8_t {0x02}}};
    EXPECT_EQ(set.size(), 1u);
}

TEST(DirIdentityTest, EqualOnlyWhenDeviceAndInodeMatch)
{
    EXPECT_EQ((DirIdentity {1, 2}), (DirIdentity {1, 2}));
    EXPECT_NE((DirIdentity {1, 2}), (DirIdentity {2, 2}));
    // {1, 2} appears twice and collapses. {2, 1} stays apart, so device and inode are not
    // interchangeable.
    std::unordered_set<DirIdentity> set {{1, 2}, {2, 1}, {1, 2}};
    EXPECT_EQ(set.size(), 2u);
}

TEST(RawEntryTest, DatalessBit)
{
    RawEntry entry;
    EXPECT_FALSE(entry.isDataless());
    // The dataless bit decides the result even when other bits are set alongside it.
    entry.flags = RawEntry::datalessFlag | 0x1;
    EXPECT_TRUE(entry.isDataless());
    // A set bit that is not the dataless flag does not make the entry dataless.
    entry.flags = 0x20000000;
    EXPECT_FALSE(entry.isDataless());
}

TEST(DirReadResultTest, Cases)
{
    const auto ok = DirReadResult::success({3, 4}, {RawEntry {.name = "a"}});
    EXPECT_TRUE(ok.isSuccess());
    EXPECT_EQ(ok.identity, (DirIdentity {3, 4}));
    ASSERT_EQ(ok.entries.size(), 1u);
    EXPECT_EQ(DirReadResult::inaccessible().status, DirReadResult::Status::inaccessible);
    EXPECT_EQ(DirReadResult::dataless().status, DirReadResult::Status::dataless);
    // The status alone tells the two failure results apart.
    EXPECT_NE(DirReadResult::inaccessible(), DirReadResult::dataless());
}

TEST(ScanOptionsTest, SharedDefaults)
{
    const TextSet& extensions = ScanOptions::defaultPackageExtensions();
    EXPECT_EQ(extensions.size(), 18u);
    for (const char* extension : {"app", "framework", "bundle", "plugin", "kext", "xpc", "photoslibrary",
             "musiclibrary", "tvlibrary", "imovielibrary", "fcpbundle", "aplibrary", "xcassets", "xcdatamodeld",
             "lproj", "rtfd", "scptd", "download"})
        EXPECT_TRUE(extensions.contains(extension)) << extension;
    // Same address on every call: the defaults are stored once and returned by reference.
    EXPECT_EQ(&extensions, &ScanOptions::defaultPackageExtensions());
    EXPECT_EQ(ScanOptions::defaultExcludedPaths(), TextSet {"/System/Volumes/Data"});

    const ScanOptions options;
    EXPECT_EQ(options.notableFileThreshold, 1048576);
    EXPECT_FALSE(options.crossMountBoundaries);
    EXPECT_FALSE(options.referenceDateSec.has_value());
    EXPECT_EQ(options.readerThreads, 8);
    EXPECT_EQ(options.priority, TaskPriority::userInitiated);
}

TEST(ScanRecordsTest, DeltaIsEmptyOnlyWithoutAnyChange)
{
    EXPECT_TRUE(ScanDelta {}.isEmpty());
    EXPECT_FALSE((ScanDelta {.newDirectories = {DirRecord {}}}).isEmpty());
    EXPECT_FALSE((ScanDelta {.updatedAggregates = {DirAggregate {}}}).isEmpty());
    EXPECT_FALSE((ScanDelta {.notableFiles = {FileRecord {}}}).isEmpty());
}

TEST(ScanRecordsTest, ResultOfAScanThatNeverStarted)
{
    ScanResult result;
    result.error = ScanError {"Cannot stat root: /nowhere"};
    EXPECT_TRUE(result.directories.empty());
    EXPECT_TRUE(result.aggregates.empty());
    EXPECT_EQ(result.summary, ScanSummary {});
    // rootAggregate looks up summary.rootID in aggregates and gives null while the map is empty.
    EXPECT_EQ(result.rootAggregate(), nullptr);

    result.summary.rootID = 0;
    result.aggregates[0] = DirAggregate {.id = 0, .totalBytes = 7};
    ASSERT_NE(result.rootAggregate(), nullptr);
    EXPECT_EQ(result.rootAggregate()->totalBytes, 7);
}

// Serves one stored file; enough to check the operation defined over readPrefix.
class OneFileSystem final : public FileSystem {
public:
    // Holds the contents served for the path "/f". Every other path reads as absent.
    explicit OneFileSystem(std::string contents)
        : contents_(std::move(contents))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string&) const override { return std::nullopt; }
    DirReadResult readDirectory(const std::string&) const override { return DirReadResult::inaccessible(); }
    bool exists(const std::string& path) const override { return path == "/f"; }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        // An unknown path yields no value, which readMarkerFile passes on (checked with
        // "/missing").
        if (path != "/f")
            return std::nullopt;
        return contents_.substr(0, count);
    }

private:
    std::string contents_;
};

TEST(FileSystemTest, ReadMarkerFileReadsTheFirstMebibyte)
{
    // A 3 MiB string with 'y' as the last byte of the first MiB. The prefix must be exactly
    // 1,048,576 bytes and end in 'y', so reading one byte too few or too many fails.
    std::string big(3 * 1048576, 'x');
    big[1048575] = 'y';
    const OneFileSystem fs(big);
    const auto prefix = fs.readMarkerFile("/f");
    ASSERT_TRUE(prefix.has_value());
    EXPECT_EQ(prefix->size(), 1048576u);
    EXPECT_EQ(prefix->back(), 'y');
    EXPECT_FALSE(fs.readMarkerFile("/missing").has_value());
}

} // namespace
} // namespace bytemere
