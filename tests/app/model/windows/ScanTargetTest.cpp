#include "app/model/desktop/MountedVolumes.h"
#include "app/model/windows/ScanTarget.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using platform::MountedVolume;

std::vector<std::string> names(const std::vector<ScanTarget>& targets)
{
    std::vector<std::string> result;
    for (const ScanTarget& target : targets) {
        result.push_back(target.name);
    }
    return result;
}

TEST(ScanTargets, HomeAloneWithoutVolumes)
{
    const std::vector<ScanTarget> targets = ScanTargets::available("/home/me", {});
    ASSERT_EQ(targets.size(), 1U);
    EXPECT_EQ(targets[0], (ScanTarget {"/home/me", "Home Folder", "/home/me", "house"}));
}

TEST(ScanTargets, RootFirstThenByNameInCharacterOrder)
{
    const std::vector<MountedVolume> volumes {
        {.rootPath = "/media/b", .name = "backup"}, {.rootPath = "/", .name = "", .isRoot = true},
        {.rootPath = "/media/a", .name = "Archive"},
        {.rootPath = "/media/c", .name = "Archive"}, // equal names keep the listed order
    };
    const std::vector<ScanTarget> targets = ScanTargets::available("/home/me", volumes);
    EXPECT_EQ(names(targets), (std::vector<std::string> {"Home Folder", "/", "Archive", "Archive", "backup"}));
    EXPECT_EQ(targets[1].systemImage, "internaldrive");
    EXPECT_EQ(targets[2].systemImage, "externaldrive");
    EXPECT_EQ(targets[2].path, "/media/a");
    EXPECT_EQ(targets[3].path, "/media/c");
}

TEST(ScanTargets, VolumeNameAndDetail)
{
    const ScanTarget unnamed = ScanTargets::volume({.rootPath = "/mnt/data/", .name = ""});
    EXPECT_EQ(unnamed.name, "data");
    EXPECT_EQ(unnamed.detail, "/mnt/data/"); // no capacities: the path

    const ScanTarget halfKnown = ScanTargets::volume({.rootPath = "/mnt/x", .name = "X", .availableBytes = 5});
    EXPECT_EQ(halfKnown.detail, "/mnt/x");

    const ScanTarget known = ScanTargets::volume(
        {.rootPath = "/mnt/x", .name = "X", .availableBytes = 2'500'000'000, .totalBytes = 500'000'000'000});
    EXPECT_EQ(known.detail, "2.5 GB free of 500 GB");
}

TEST(MountedVolumes, OffersRealFileSystemsOutsideTheSystemFolders)
{
    struct Case {
        const char* root;
        const char* type;
        bool offered;
    };
    const Case cases[] = {
        {"/", "ext4", true},
        {"/home", "btrfs", true},
        {"/media/me/USB", "vfat", true},
        {"/media/me/DVD", "iso9660", true},
        {"/proc", "proc", false},
        {"/sys", "sysfs", false},
        {"/tmp", "tmpfs", false},
        {"/", "overlay", false},
        {"/snap/core/1", "squashfs", false},
        {"/run/media/me/USB", "vfat", false},
        {"/dev/shm", "ext4", false},
        {"/boot/efi", "vfat", false},
        {"/sysroot", "ext4", true}, // only whole components count
        {"/mnt/share", "nfs4", false},
        {"/mnt/share", "cifs", false},
        {"relative", "ext4", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::isOfferedVolume(c.root, c.type), c.offered) << c.root << " " << c.type;
    }
}

TEST(MountedVolumes, ListsOnlyFolders)
{
    for (const MountedVolume& volume : platform::mountedVolumes()) {
        EXPECT_TRUE(platform::isOfferedVolume(volume.rootPath, "ext4")) << volume.rootPath;
    }
}

} // namespace
} // namespace bytemere
