/*
 * Checks how the list of places to scan is built, with home first and then mounted volumes, root
 * first and the rest by name, each given a name, a detail line and an image name. It also checks
 * the platform layer below it, which filters mounted file systems by type and location and keeps
 * one mount per device. names() reduces a target list to its names so a whole order is compared in
 * one expectation. The last test reads the machine's own mount table, so what it lists varies
 * while the rules it checks do not.
 */
#include "app/model/desktop/MountedVolumes.h"
#include "app/model/windows/ScanTarget.h"

#include <algorithm>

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
    // With no volumes the list holds only home, named Home Folder, with its path as detail and the
    // "house" image.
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
    // Root comes right after home; the rest sort by character, so capital "Archive" goes before
    // "backup", and equal names keep their input order.
    const std::vector<ScanTarget> targets = ScanTargets::available("/home/me", volumes);
    EXPECT_EQ(names(targets), (std::vector<std::string> {"Home Folder", "/", "Archive", "Archive", "backup"}));
    // The root volume gets the internal drive image, every other volume the external one.
    EXPECT_EQ(targets[1].systemImage, "internaldrive");
    EXPECT_EQ(targets[2].systemImage, "externaldrive");
    EXPECT_EQ(targets[2].path, "/media/a");
    EXPECT_EQ(targets[3].path, "/media/c");
}

TEST(ScanTargets, VolumeNameAndDetail)
{
    // An unnamed volume takes its path's last component as name, with a trailing slash ignored.
    const ScanTarget unnamed = ScanTargets::volume({.rootPath = "/mnt/data/", .name = ""});
    EXPECT_EQ(unnamed.name, "data");
    EXPECT_EQ(unnamed.detail, "/mnt/data/"); // no capacities: the path

    // Free space is shown only when both capacities are known; with the total missing the detail
    // falls back to the path.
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
    // Some cases fail by type, such as overlay on "/" or network types under /mnt, and some by
    // location, such as vfat under /run/media or /boot; "/sysroot" passes because "/sys" must
    // match a whole component.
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

TEST(MountedVolumes, BindMountsOfOneFileSystemMakeOneVolume)
{
    // Every volume has the same capacities, so only the device tells them apart.
    const auto volume = [](const char* root, std::optional<std::uint64_t> device, bool isRoot = false) {
        return MountedVolume {.rootPath = root,
            .isRoot = isRoot,
            .availableBytes = 79'610'000'000,
            .totalBytes = 270'550'000'000,
            .device = device};
    };
    const std::vector<MountedVolume> listed {
        volume("/mnt/a", 7), volume("/srv/b", 9), volume("/mnt/c", 7), // the same file system again
        volume("/", 5, true), volume("/var/lib/data", 5), // the root file system, bound elsewhere before or after it
        volume("/mnt/unknown", std::nullopt),
        volume("/mnt/unknown-too", std::nullopt), // without a device nothing says they are one
    };
    std::vector<std::string> kept;
    // The first mount of each device is kept in listing order, and mounts without a device are all
    // kept, since nothing shows they share one.
    for (const MountedVolume& v : platform::onePerFileSystem(listed)) {
        kept.push_back(v.rootPath);
    }
    EXPECT_EQ(kept, (std::vector<std::string> {"/mnt/a", "/srv/b", "/", "/mnt/unknown", "/mnt/unknown-too"}));

    // The root file system's own mount stands for it wherever the kernel lists it.
    std::vector<std::string> rootKept;
    // The root mount replaces a bind of the same device listed before it, so only "/" remains.
    for (const MountedVolume& v : platform::onePerFileSystem({volume("/home/bound", 5), volume("/", 5, true)})) {
        rootKept.push_back(v.rootPath);
    }
    EXPECT_EQ(rootKept, (std::vector<std::string> {"/"}));
}

TEST(MountedVolumes, ListsOnlyFolders)
{
    std::vector<std::uint64_t> devices;
    // On this machine every listed volume must pass the location rules; "ext4" is passed so the
    // type never decides, and no device may appear twice.
    for (const MountedVolume& volume : platform::mountedVolumes()) {
        EXPECT_TRUE(platform::isOfferedVolume(volume.rootPath, "ext4")) << volume.rootPath;
        if (volume.device) {
            EXPECT_EQ(std::count(devices.begin(), devices.end(), *volume.device), 0) << volume.rootPath;
            devices.push_back(*volume.device);
        }
    }
}

} // namespace
} // namespace bytemere
