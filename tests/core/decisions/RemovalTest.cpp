#include "core/decisions/RealFileRemover.h"
#include "core/decisions/RecordingFileRemover.h"
#include "core/decisions/RemovalError.h"
#include "core/decisions/StagingExport.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/HeldPath.h"
#include "core/platform/RemovalGuard.h"
#include "core/platform/RemoveTree.h"
#include "core/platform/Trash.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/support/Unprivileged.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <map>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryHome;

std::uint32_t uid()
{
    return static_cast<std::uint32_t>(::getuid());
}

bool exists(const std::string& path)
{
    struct stat status { };
    return ::lstat(path.c_str(), &status) == 0;
}

// A tmpfs mounted on a fresh folder for the test's lifetime; unavailable without the right to mount.
class ScratchMount {
public:
    explicit ScratchMount(std::string path)
        : path_(std::move(path))
    {
        fs::create_directories(path_);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    // A bind mount of `source` on `path` instead.
    ScratchMount(const std::string& source, std::string path)
        : path_(std::move(path))
    {
        fs::create_directories(path_);
        mounted_ = ::mount(source.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount()
    {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    [[nodiscard]] bool mounted() const { return mounted_; }

private:
    std::string path_;
    bool mounted_ = false;
};

// Runs `body` in a child with a private mount namespace, so that the mounts it makes are seen by no one
// else and go with it. The child's exit code, or 20 when the namespace could not be made.
int inPrivateMountNamespace(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            ::_exit(20);
        }
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class RemovalTest : public ::testing::Test {
protected:
    TemporaryHome user;
    std::string trashFolder = user.dataHome() + "/Trash";
    platform::Trash trash {trashFolder, uid()};
    RealFileRemover remover {user.home(), trash, {}};

    std::string make(const std::string& relative, const std::string& bytes = "x")
    {
        return user.folder().write("home/" + relative, bytes);
    }

    // Root may remove anything: as root, the home is handed to nobody, the user its tests' children drop to.
    void giveTheHomeToNobodyAsRoot()
    {
        if (::geteuid() != 0) {
            return;
        }
        constexpr uid_t nobody = 65534;
        fs::permissions(user.folder().path(), fs::perms(0711));
        for (const auto& entry : fs::recursive_directory_iterator(user.home())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), nobody, nobody), 0);
        }
        ASSERT_EQ(::lchown(user.home().c_str(), nobody, nobody), 0);
    }

    // Deletes `path` permanently in a child as an unprivileged user. Its status: 0 deleted, 11 failed with a
    // permission error, 12 another removal failure, 13 anything else thrown; 100 when root could not be dropped.
    testing::ChildAnswer deleteAsNobody(const std::string& path)
    {
        return testing::runUnprivilegedWithMounts({}, [&](std::string& said) {
            try {
                RealFileRemover(user.home(), trash, {}).remove(path, RemovalMethod::deletePermanently);
                return 0;
            } catch (const RemovalFailure& failure) {
                said = failure.what();
                return RemovalError::isPermissionDenied(failure) ? 11 : 12;
            } catch (...) {
                return 13;
            }
        });
    }

    std::string infoOf(const std::string& name) const
    {
        std::ifstream in(trashFolder + "/info/" + name + ".trashinfo", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(RemovalTest, MovesToTheHomeTrashWithItsInfo)
{
    const std::string path = make("Projects/old build/a.o");
    remover.remove(user.home() + "/Projects/old build", RemovalMethod::moveToTrash);
    EXPECT_FALSE(exists(user.home() + "/Projects/old build"));
    EXPECT_TRUE(exists(trashFolder + "/files/old build/a.o"));
    const std::string text = infoOf("old build");
    EXPECT_THAT(text,
        ::testing::MatchesRegex("\\[Trash Info\\]\nPath=[^\n]*\nDeletionDate="
                                "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\n"));
    EXPECT_NE(text.find("\nPath=" + user.home() + "/Projects/old%20build\n"), std::string::npos) << text;
    EXPECT_EQ(fs::status(trashFolder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RemovalTest, GivesEachTrashedItemAFreeName)
{
    make("a/same", "first");
    make("b/same", "second");
    remover.remove(user.home() + "/a/same", RemovalMethod::moveToTrash);
    remover.remove(user.home() + "/b/same", RemovalMethod::moveToTrash);
    EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/same"), "first");
    EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/same.2"), "second");
    EXPECT_NE(infoOf("same.2").find("/b/same\n"), std::string::npos);
}

TEST_F(RemovalTest, TrashesOddNamesAndLinksThemselves)
{
    const std::string odd = "raw\xFF name\n'%";
    make(odd, "odd");
    make("target/kept", "kept");
    fs::create_directory_symlink(user.home() + "/target", user.home() + "/link");
    remover.remove(user.home() + "/" + odd, RemovalMethod::moveToTrash);
    remover.remove(user.home() + "/link", RemovalMethod::moveToTrash);
    EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/" + odd), "odd");
    EXPECT_NE(infoOf(odd).find("/raw%FF%20name%0A%27%25\n"), std::string::npos) << infoOf(odd);
    EXPECT_TRUE(fs::is_symlink(trashFolder + "/files/link"));
    EXPECT_EQ(user.folder().read("home/target/kept"), "kept");
}

TEST_F(RemovalTest, ShortensNamesTooLongForTheirInfoFile)
{
    const std::string name = std::string(240, 'n') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    make(name);
    remover.remove(user.home() + "/" + name, RemovalMethod::moveToTrash);
    const std::string kept = std::string(240, 'n') + "\xC3\xA9\xC3\xA9";
    EXPECT_TRUE(exists(trashFolder + "/files/" + kept));
    EXPECT_NE(infoOf(kept).find("%C3%A9%C3%A9%C3%A9\n"), std::string::npos);
}

TEST_F(RemovalTest, ATrashThatCannotTakeTheItemFailsAndDeletesNothing)
{
    make("keep me", "still here");
    for (const std::string& blocker : {trashFolder, trashFolder + "/files"}) {
        fs::remove_all(trashFolder);
        user.folder().write("home/.local/share/Trash" + blocker.substr(trashFolder.size()), "not a folder");
        try {
            remover.remove(user.home() + "/keep me", RemovalMethod::moveToTrash);
            ADD_FAILURE() << "moved with " << blocker << " blocked";
        } catch (const RemovalFailure& failure) {
            EXPECT_TRUE(std::string(failure.what()).starts_with("Couldn’t move “keep me” to the Trash: "))
                << failure.what();
            EXPECT_EQ(failure.code().category(), std::generic_category());
        }
        EXPECT_EQ(user.folder().read("home/keep me"), "still here");
        EXPECT_FALSE(fs::exists(trashFolder + "/info/keep me.trashinfo"));
    }
}

TEST_F(RemovalTest, ItemsInTheTrashAreDeletedWithTheirInfo)
{
    make("old/file");
    remover.remove(user.home() + "/old", RemovalMethod::moveToTrash);
    ASSERT_TRUE(exists(trashFolder + "/info/old.trashinfo"));
    EXPECT_TRUE(trash.holds(trashFolder + "/files/old/file"));
    EXPECT_FALSE(trash.holds(trashFolder));

    // Asking to trash it again deletes it for good.
    remover.remove(trashFolder + "/files/old", RemovalMethod::moveToTrash);
    EXPECT_FALSE(exists(trashFolder + "/files/old"));
    EXPECT_FALSE(exists(trashFolder + "/info/old.trashinfo"));
    EXPECT_TRUE(exists(trashFolder + "/files"));
}

// A data folder kept elsewhere and reached through a link: the home Trash is the folder the link led to
// when the Trash was made, under either path, for moving into it and deleting from it alike. That link is
// the only one allowed: a link inside the Trash, or the data folder's link pointed somewhere else later,
// leads nowhere.
TEST_F(RemovalTest, AHomeTrashBehindALinkIsOneTrashBothWays)
{
    const std::string data = user.folder() / "disk/share", linked = user.home() + "/linked-share";
    fs::create_directories(data);
    fs::create_directory_symlink(data, linked);
    const platform::Trash linkedTrash = platform::Trash::resolving(linked + "/Trash", uid());
    EXPECT_EQ(linkedTrash.resolvedHomeTrash(), data + "/Trash");
    RealFileRemover linkedRemover(
        user.home(), linkedTrash, ProtectedFolders::forUser(user.home(), user.home() + "/.config", linkedTrash));

    for (const char* name : {"one", "two", "three"}) {
        make(name, name);
        linkedRemover.remove(user.home() + "/" + name, RemovalMethod::moveToTrash);
        EXPECT_EQ(user.folder().read("disk/share/Trash/files/" + std::string(name)), name);
    }
    // By the path through the link, and by the resolved path.
    for (const std::string& item : {linked + "/Trash/files/one", data + "/Trash/files/two"}) {
        EXPECT_TRUE(linkedTrash.holds(item)) << item;
        linkedRemover.remove(item, RemovalMethod::moveToTrash);
        EXPECT_FALSE(exists(item)) << item;
    }
    EXPECT_FALSE(exists(data + "/Trash/info/one.trashinfo"));
    EXPECT_FALSE(exists(data + "/Trash/info/two.trashinfo"));
    for (const std::string& folder : {linked + "/Trash", linked + "/Trash/files", data + "/Trash/info"}) {
        EXPECT_THROW(linkedRemover.remove(folder, RemovalMethod::deletePermanently), RemovalFailure) << folder;
    }

    // A link inside the Trash is not the Trash's own.
    user.folder().write("outside/victim/file", "outside");
    fs::create_directory_symlink(user.folder() / "outside", data + "/Trash/files/planted");
    try {
        linkedRemover.remove(linked + "/Trash/files/planted/victim", RemovalMethod::deletePermanently);
        ADD_FAILURE() << "removed through a planted link";
    } catch (const RemovalFailure& failure) {
        EXPECT_EQ(failure.code().value(), ELOOP);
        EXPECT_EQ(std::string(failure.what()), platform::linkAboveItemMessage);
    }
    // The data folder's link turned elsewhere after the Trash was made: the Trash stays where it was.
    user.folder().write("decoy/Trash/files/three", "decoy");
    fs::remove(linked);
    fs::create_directory_symlink(user.folder() / "decoy", linked);
    linkedRemover.remove(linked + "/Trash/files/three", RemovalMethod::deletePermanently);
    EXPECT_FALSE(exists(data + "/Trash/files/three"));
    EXPECT_EQ(user.folder().read("decoy/Trash/files/three"), "decoy");
    EXPECT_EQ(user.folder().read("outside/victim/file"), "outside");
}

// "files" and "info" of the Trash are opened relative to it and never through a link: a link put in
// their place stops the move, and erasing an item never deletes the namesake of its .trashinfo elsewhere.
TEST_F(RemovalTest, TheTrashsOwnFoldersAreNeverReachedThroughALink)
{
    make("outside/old.trashinfo", "not ours");
    make("keep me", "still here");
    for (const std::string folder : {"files", "info"}) {
        fs::remove_all(trashFolder);
        fs::create_directories(trashFolder);
        fs::create_directory_symlink(user.home() + "/outside", trashFolder + "/" + folder);
        EXPECT_THROW(remover.remove(user.home() + "/keep me", RemovalMethod::moveToTrash), RemovalFailure) << folder;
        EXPECT_EQ(user.folder().read("home/keep me"), "still here");
        EXPECT_EQ(std::distance(fs::directory_iterator(user.home() + "/outside"), fs::directory_iterator()), 1);
    }

    fs::remove_all(trashFolder);
    make("old/file");
    remover.remove(user.home() + "/old", RemovalMethod::moveToTrash);
    fs::remove_all(trashFolder + "/info");
    fs::create_directory_symlink(user.home() + "/outside", trashFolder + "/info");
    remover.remove(trashFolder + "/files/old", RemovalMethod::deletePermanently);
    EXPECT_FALSE(exists(trashFolder + "/files/old"));
    EXPECT_EQ(user.folder().read("home/outside/old.trashinfo"), "not ours");
}

TEST_F(RemovalTest, AFolderHoldingTheTrashIsNotMovedIntoIt)
{
    // A data folder outside the places the policy knows, so only the Trash itself stands in the way.
    RealFileRemover elsewhere(user.home(), platform::Trash(user.home() + "/data/Trash", uid()), {});
    make("data/Trash/files/x");
    try {
        elsewhere.remove(user.home() + "/data", RemovalMethod::moveToTrash);
        ADD_FAILURE();
    } catch (const RemovalFailure& failure) {
        EXPECT_NE(std::string(failure.what()).find("holds the Trash"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(exists(user.home() + "/data/Trash/files/x"));
}

TEST_F(RemovalTest, DeletesTreesWithoutFollowingLinks)
{
    make("outside/precious", "precious");
    make("tree/a/b/c/file");
    make("tree/a/empty/.hidden");
    fs::create_directory_symlink(user.home() + "/outside", user.home() + "/tree/a/to-outside");
    fs::create_symlink(user.home() + "/outside/precious", user.home() + "/tree/file-link");
    fs::create_directory_symlink(user.home() + "/outside", user.home() + "/top-link");
    remover.remove(user.home() + "/tree", RemovalMethod::deletePermanently);
    remover.remove(user.home() + "/top-link", RemovalMethod::deletePermanently);
    EXPECT_FALSE(exists(user.home() + "/tree"));
    EXPECT_FALSE(exists(user.home() + "/top-link"));
    EXPECT_EQ(user.folder().read("home/outside/precious"), "precious");
    EXPECT_FALSE(exists(trashFolder));
}

TEST_F(RemovalTest, APermanentDeletionAskedToStopLeavesTheItemAndSaysSo)
{
    make("big/a/file");
    make("big/b/file");
    std::stop_source stop;
    stop.request_stop();
    try {
        remover.remove(user.home() + "/big", RemovalMethod::deletePermanently, stop.get_token());
        ADD_FAILURE() << "a stopped deletion must not report success";
    } catch (const RemovalFailure& failure) {
        EXPECT_EQ(failure.code(), std::error_code(ECANCELED, std::generic_category()));
    }
    EXPECT_TRUE(exists(user.home() + "/big/a/file"));
    // Moving a folder to the Trash stops while it looks through the folder, before anything is moved.
    try {
        remover.remove(user.home() + "/big", RemovalMethod::moveToTrash, stop.get_token());
        ADD_FAILURE() << "a stopped move must not report success";
    } catch (const RemovalFailure& failure) {
        EXPECT_EQ(failure.code(), std::error_code(ECANCELED, std::generic_category()));
    }
    EXPECT_TRUE(exists(user.home() + "/big/b/file"));
    EXPECT_FALSE(exists(trashFolder + "/files"));
}

TEST_F(RemovalTest, DeletesTreesDeeperThanTheDescriptorLimit)
{
    make("deep/start");
    int fd = ::open((user.home() + "/deep").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int depth = 0; depth < 3000; ++depth) {
        ASSERT_EQ(::mkdirat(fd, "d", 0700), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(fd);
    EXPECT_NO_THROW(remover.remove(user.home() + "/deep", RemovalMethod::deletePermanently));
    EXPECT_FALSE(exists(user.home() + "/deep"));
}

TEST_F(RemovalTest, RefusesPathsItShouldNotTouch)
{
    make("Documents/file");
    make("x/y");
    RealFileRemover withFolders(user.home(), trash, ProtectedFolders {{}, {user.home() + "/Bilder"}, {}});
    struct Case {
        std::string path;
        RemovalErrc code;
    };
    for (const Case& c : {
             Case {user.home(), RemovalErrc::refused},
             Case {user.home() + "/Documents", RemovalErrc::refused},
             Case {user.home() + "/Bilder", RemovalErrc::refused},
             Case {trashFolder, RemovalErrc::refused},
             Case {"/", RemovalErrc::refused},
             Case {"/usr", RemovalErrc::refused},
             Case {user.home() + "/x/../Documents", RemovalErrc::notNormalized},
             Case {user.home() + "/x/", RemovalErrc::notNormalized},
             Case {"x/y", RemovalErrc::notNormalized},
             Case {"~/x", RemovalErrc::notNormalized},
         }) {
        for (RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
            try {
                withFolders.remove(c.path, method);
                ADD_FAILURE() << "removed " << c.path;
            } catch (const RemovalFailure& failure) {
                EXPECT_EQ(failure.code(), make_error_code(c.code)) << c.path;
                EXPECT_FALSE(RemovalError::isPermissionDenied(failure));
            }
        }
    }
    EXPECT_TRUE(exists(user.home() + "/Documents/file"));
    EXPECT_TRUE(exists(user.home() + "/x/y"));
}

TEST_F(RemovalTest, MissingItemsFailWithTheirErrno)
{
    for (RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
        try {
            remover.remove(user.home() + "/gone", method);
            ADD_FAILURE();
        } catch (const RemovalFailure& failure) {
            EXPECT_EQ(failure.code(), std::error_code(ENOENT, std::generic_category()));
            EXPECT_NE(std::string(failure.what()).find("“gone”"), std::string::npos) << failure.what();
        }
    }
}

// Root may remove anything, so the removal runs in a child that has dropped to an unprivileged user
// owning the home folder; the child reports through its exit status.
TEST_F(RemovalTest, LackOfPermissionIsReportedAsSuch)
{
    make("locked/file");
    ASSERT_NO_FATAL_FAILURE(giveTheHomeToNobodyAsRoot());
    fs::permissions(user.home() + "/locked", fs::perms::owner_read | fs::perms::owner_exec);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(10);
        }
        try {
            remover.remove(user.home() + "/locked/file", RemovalMethod::deletePermanently);
            ::_exit(11);
        } catch (const RemovalFailure& failure) {
            ::_exit(RemovalError::isPermissionDenied(failure) ? 0 : 12);
        } catch (...) {
            ::_exit(13);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: the file was removed, "
                                         "12: another failure was reported, 13: not a removal failure";
    EXPECT_TRUE(exists(user.home() + "/locked/file"));
    fs::permissions(user.home() + "/locked", fs::perms::owner_all);
}

// A home below a folder its user may enter but not list (/home of mode 0711): the Trash is reached all the
// same. Root lists everything, so the move runs in a child as an unprivileged user owning the home folder.
TEST_F(RemovalTest, TheTrashIsReachedBelowAFolderItsUserCannotList)
{
    make("old/file", "old");
    fs::permissions(user.folder().path(), fs::perms(0711));
    if (::geteuid() == 0) {
        for (const auto& entry : fs::recursive_directory_iterator(user.home())) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
        }
        ASSERT_EQ(::lchown(user.home().c_str(), 65534, 65534), 0);
    }
    const int status = testing::runUnprivileged([&] {
        try {
            const platform::Trash ownTrash(trashFolder, static_cast<std::uint32_t>(::getuid()));
            RealFileRemover(user.home(), ownTrash, {}).remove(user.home() + "/old", RemovalMethod::moveToTrash);
            return 0;
        } catch (const RemovalFailure&) {
            return 11;
        }
    });
    ASSERT_NE(status, 100) << "could not drop root";
    EXPECT_EQ(status, 0) << "11: the move failed";
    EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/old/file"), "old");
}

// A home folder bound at another path (as root: mount --bind /home/u /srv/chroot/home/u) is still the home:
// neither it nor a protected folder in it is removed by the other path, by either method, while the rest of
// it may be. The mount is made in a private mount namespace of a child, so nothing outside ever sees it.
TEST_F(RemovalTest, AHomeBoundAtAnotherPathIsStillProtected)
{
    make("Documents/thesis.txt", "thesis");
    make("Projects/old/build.o");
    make("Projects/older/build.o");
    RealFileRemover guarded(
        user.home(), trash, ProtectedFolders::forUser(user.home(), user.folder() / "config", trash));
    const std::string bound = user.folder() / "srv/chroot/home/u";
    fs::create_directories(bound);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(user.home().c_str(), bound.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(20);
        }
        for (const std::string& path : {bound, bound + "/Documents", bound + "/.local/share"}) {
            for (RemovalMethod method : {RemovalMethod::deletePermanently, RemovalMethod::moveToTrash}) {
                try {
                    guarded.remove(path, method);
                    ::_exit(11);
                } catch (const RemovalFailure& failure) {
                    if (failure.code() != make_error_code(RemovalErrc::refused)) {
                        ::_exit(12);
                    }
                    // Worded as what it is, never as a system folder.
                    if (std::string(failure.what()).find("one of your protected folders, reached here by another path")
                        == std::string::npos) {
                        ::_exit(16);
                    }
                }
            }
        }
        if (!exists(bound + "/Documents/thesis.txt")) {
            ::_exit(13);
        }
        // What is not protected is removed by that path as by any other.
        try {
            guarded.remove(bound + "/Projects/old", RemovalMethod::deletePermanently);
        } catch (const RemovalFailure&) {
            ::_exit(14);
        }
        ::_exit(exists(bound + "/Projects/old") ? 15 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20) {
        GTEST_SKIP() << "a private mount namespace with a bind mount needs privileges this run does not have";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: a protected folder was removed, 12: refused for another reason, "
                                         "13: the thesis is gone, 14/15: an unprotected folder was not removed, "
                                         "16: the refusal called it something it is not";
    EXPECT_EQ(user.folder().read("home/Documents/thesis.txt"), "thesis");
    EXPECT_FALSE(exists(user.home() + "/Projects/old"));
    EXPECT_TRUE(exists(user.home() + "/Projects/older/build.o"));
}

// Another process of the user swaps a protected folder into the staged item's place at the worst moment:
// after the removal has checked the item, before it changes anything. Deleting takes only what the folder
// it checked held and leaves the folder swapped in; moving to the Trash puts the folder it moved back.
// Both report a failure, and the user's Documents keeps everything, wherever the swap left it.
TEST_F(RemovalTest, AProtectedFolderSwappedInAfterTheCheckIsNeverRemoved)
{
    const std::string documents = user.home() + "/Documents";
    const std::string staged = user.home() + "/Projects/staged";
    for (RemovalMethod method : {RemovalMethod::deletePermanently, RemovalMethod::moveToTrash}) {
        SCOPED_TRACE(rawValue(method));
        fs::remove_all(documents);
        fs::remove_all(user.home() + "/Projects");
        fs::remove_all(trashFolder);
        make("Documents/thesis.txt", "thesis");
        make("Projects/staged/build.o", "build");
        RealFileRemover guarded(
            user.home(), trash, ProtectedFolders::forUser(user.home(), user.folder() / "config", trash));
        int refusal = 0;
        int swaps = 0;
        guarded.setAfterCheck([&] {
            ++swaps;
            if (::renameat2(AT_FDCWD, documents.c_str(), AT_FDCWD, staged.c_str(), RENAME_EXCHANGE) != 0) {
                refusal = errno;
            }
        });
        std::string failure;
        try {
            guarded.remove(staged, method);
            ADD_FAILURE() << "reported as removed";
        } catch (const RemovalFailure& error) {
            failure = error.what();
        }
        if (refusal == EINVAL || refusal == ENOSYS) {
            GTEST_SKIP() << "this file system cannot exchange two names at once";
        }
        ASSERT_EQ(refusal, 0);
        EXPECT_EQ(swaps, 1);
        // The swap put Documents at the staged path.
        EXPECT_EQ(user.folder().read("home/Projects/staged/thesis.txt"), "thesis") << failure;
        EXPECT_TRUE(!exists(trashFolder + "/files") || fs::is_empty(trashFolder + "/files")) << failure;
        EXPECT_TRUE(!exists(trashFolder + "/info") || fs::is_empty(trashFolder + "/info")) << failure;
        if (method == RemovalMethod::moveToTrash) {
            EXPECT_NE(failure.find("put back"), std::string::npos) << failure;
            EXPECT_EQ(user.folder().read("home/Documents/build.o"), "build");
        } else {
            EXPECT_FALSE(exists(documents + "/build.o"));
        }
    }
}

// A bind mount of "/" (the usual way to see what mount points hide) reaches every protected folder by a
// path the policy has never seen: the system folders, a link standing for one, the folders above the
// home or above a user folder kept outside it, the home and its folders. Each is refused by identity, by
// either method and by the saved script; a folder that holds a protected one only since launch (it was moved
// there) is deleted but for it, and says so. The machine's own root is never at stake: the child makes a
// root of its own in a private mount namespace and binds that.
TEST_F(RemovalTest, ABindOfTheRootReachesNoProtectedFolderThroughIt)
{
    const std::string root = user.folder() / "root";
    for (const char* made : {"usr/bin", "etc", "var/lib", "srv", "root", "home/u/Documents",
             "home/u/.local/share/Trash/files", "home/u/.config", "data/docs", "data/old", "mnt/view"}) {
        fs::create_directories(root + "/" + made);
    }
    const std::vector<std::pair<std::string, std::string>> kept {{"usr/bin/tool", "tool"}, {"etc/passwd", "users"},
        {"var/lib/state", "state"}, {"home/u/Documents/thesis.txt", "thesis"}, {"home/u/notes", "notes"}};
    for (const auto& [relative, bytes] : kept) {
        user.folder().write("root/" + relative, bytes);
    }
    user.folder().write("root/data/docs/letter", "letter");
    user.folder().write("root/data/old/file", "old");
    fs::create_directory_symlink("usr/bin", root + "/bin");
    user.folder().write("root/home/u/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/data/docs\"\n");
    const std::vector<std::string> refused {"/usr", "/usr/bin", "/bin", "/etc", "/var", "/srv", "/root", "/home",
        "/home/u", "/home/u/Documents", "/home/u/.local/share/Trash", "/data/docs", "/data"};

    const pid_t child = ::fork();
    if (child == 0) {
        // A root without /proc, as a chroot may be: user-dirs.dirs is read all the same.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::chroot(root.c_str()) != 0 || ::chdir("/") != 0
            || ::mount("/", "/mnt/view", nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(20);
        }
        const platform::Trash ownTrash("/home/u/.local/share/Trash", uid());
        const ProtectedFolders folders = ProtectedFolders::forUser("/home/u", "/home/u/.config", ownTrash);
        RealFileRemover guarded("/home/u", ownTrash, folders);
        std::vector<std::pair<std::string, std::int64_t>> items;
        for (const std::string& path : refused) {
            const std::string through = "/mnt/view" + path;
            items.emplace_back(through, 1);
            for (RemovalMethod method : {RemovalMethod::deletePermanently, RemovalMethod::moveToTrash}) {
                try {
                    guarded.remove(through, method);
                    ::_exit(11);
                } catch (const RemovalFailure& failure) {
                    if (failure.code() != make_error_code(RemovalErrc::refused)) {
                        ::_exit(12);
                    }
                }
            }
        }
        if (StagingExport::shellScript(items, std::chrono::system_clock::now(), "/home/u", folders).refused.size()
            != refused.size()) {
            ::_exit(13);
        }
        // The walk stops at the protected folder inside and takes the rest.
        if (::rename("/data/docs", "/data/old/docs") != 0) {
            ::_exit(17);
        }
        try {
            guarded.remove("/mnt/view/data/old", RemovalMethod::deletePermanently);
            ::_exit(14);
        } catch (const RemovalFailure& failure) {
            if (failure.code() != std::error_code(platform::protectedInsideError, std::generic_category())
                || std::string(failure.what()).find("“docs”, a protected folder") == std::string::npos) {
                ::_exit(15);
            }
        }
        ::_exit(exists("/data/old/file") ? 16 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20) {
        GTEST_SKIP() << "a private mount namespace with a root of its own needs privileges this run does not have";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "11: a protected folder was removed, 12: refused for another reason, "
                                         "13: the script kept a line for one, 14/15: the folder holding one was "
                                         "reported removed or for another reason, 16: the rest of it stayed, "
                                         "17: the protected folder could not be moved";
    for (const auto& [relative, bytes] : kept) {
        EXPECT_EQ(user.folder().read("root/" + relative), bytes) << relative;
    }
    EXPECT_EQ(user.folder().read("root/data/old/docs/letter"), "letter");
    EXPECT_TRUE(fs::is_symlink(root + "/bin"));
}

TEST_F(RemovalTest, LeavesMountsInsideAFolderAlone)
{
    make("staged/a/file");
    make("staged/z/file");
    ScratchMount device(user.home() + "/staged/m/device");
    if (!device.mounted()) {
        GTEST_SKIP() << "mounting needs privileges this run does not have";
    }
    make("elsewhere/shared", "shared");
    ScratchMount bind(user.home() + "/elsewhere", user.home() + "/staged/n/bound");
    ASSERT_TRUE(bind.mounted());
    std::ofstream(user.home() + "/staged/m/device/on-tmpfs") << "tmpfs";
    try {
        remover.remove(user.home() + "/staged", RemovalMethod::deletePermanently);
        ADD_FAILURE();
    } catch (const RemovalFailure& failure) {
        EXPECT_EQ(failure.code(), std::error_code(EXDEV, std::generic_category()));
        EXPECT_NE(std::string(failure.what()).find("mounted"), std::string::npos) << failure.what();
    }
    EXPECT_TRUE(exists(user.home() + "/staged/m/device/on-tmpfs"));
    EXPECT_TRUE(exists(user.home() + "/elsewhere/shared"));
    EXPECT_FALSE(exists(user.home() + "/staged/a"));
    EXPECT_FALSE(exists(user.home() + "/staged/z"));

    // A mount itself is refused whole, by either method.
    for (RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
        EXPECT_THROW(remover.remove(user.home() + "/staged/m/device", method), RemovalFailure);
    }
    EXPECT_TRUE(exists(user.home() + "/staged/m/device/on-tmpfs"));
}

// A drive or a bind mount on a folder below the item would go into the Trash with it (Linux renames such a
// folder, its mount along), and emptying the Trash later, in any program, would delete what the mount
// holds. The move fails and moves nothing: for a file system mounted below the item, a folder bound deep
// below it, and a file bound onto a file in it. The mounts are made in a private mount namespace of a child.
TEST_F(RemovalTest, MovingToTheTrashLeavesAMountInsideTheItemWhereItIs)
{
    struct Case {
        std::string at; // below the staged folder
        bool file; // a file bound onto a file
        bool tmpfs; // a file system of its own, else a bind mount
    };
    const std::vector<Case> cases {{"m/device", false, true}, {"deep/er/bound", false, false}, {"notes", true, false}};
    make("elsewhere/shared", "shared");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        fs::remove_all(user.home() + "/staged");
        fs::remove_all(trashFolder);
        make("staged/a/file", "kept");
        const std::string at = user.home() + "/staged/" + c.at;
        if (c.file) {
            make("staged/" + c.at, "covered");
        } else {
            fs::create_directories(at);
        }
        const int code = inPrivateMountNamespace([&] {
            const std::string source = user.home() + (c.file ? "/elsewhere/shared" : "/elsewhere");
            if (c.tmpfs ? ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") != 0
                        : ::mount(source.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                return 20;
            }
            try {
                remover.remove(user.home() + "/staged", RemovalMethod::moveToTrash);
                return 11;
            } catch (const RemovalFailure& failure) {
                const std::string expected = "“staged” holds another file system mounted at “" + c.at + "”.";
                if (failure.code() != std::error_code(EXDEV, std::generic_category())
                    || !std::string(failure.what()).starts_with(expected)) {
                    return 12;
                }
            }
            return exists(user.home() + "/staged/a/file") ? 0 : 13;
        });
        if (code == 20) {
            GTEST_SKIP() << "a private mount namespace with mounts needs privileges this run does not have";
        }
        EXPECT_EQ(code, 0) << "11: moved, 12: failed for another reason, 13: something was moved";
        EXPECT_EQ(user.folder().read("home/staged/a/file"), "kept");
        EXPECT_FALSE(exists(trashFolder + "/files/staged"));
        EXPECT_FALSE(exists(trashFolder + "/info/staged.trashinfo"));
    }
    EXPECT_EQ(user.folder().read("home/elsewhere/shared"), "shared");
}

// A protected folder the user moved into a staged folder after launch (~/Music into ~/proj/build) stays
// where it is by either method, with the same words: deletion takes everything else, the Trash nothing.
TEST_F(RemovalTest, AProtectedFolderMovedIntoAStagedFolderStaysWhereItIs)
{
    for (RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
        SCOPED_TRACE(rawValue(method));
        fs::remove_all(user.home());
        make("Music/album/song.mp3", "song");
        make("proj/build/obj/a.o", "object");
        RealFileRemover guarded(
            user.home(), trash, ProtectedFolders::forUser(user.home(), user.folder() / "config", trash));
        fs::rename(user.home() + "/Music", user.home() + "/proj/build/Music");
        try {
            guarded.remove(user.home() + "/proj/build", method);
            ADD_FAILURE() << "reported as removed";
        } catch (const RemovalFailure& failure) {
            EXPECT_EQ(failure.code(), std::error_code(platform::protectedInsideError, std::generic_category()));
            EXPECT_TRUE(
                std::string(failure.what()).starts_with("“build” holds “Music”, a protected folder. It was left alone"))
                << failure.what();
        }
        EXPECT_EQ(user.folder().read("home/proj/build/Music/album/song.mp3"), "song");
        EXPECT_EQ(exists(user.home() + "/proj/build/obj/a.o"), method == RemovalMethod::moveToTrash);
        EXPECT_FALSE(exists(trashFolder + "/files/build"));
    }
}

// A folder inside the item that its user may not look into (another user's database folder, mode 0700, or
// a folder of mode 000) goes to the Trash with the item, as in any file manager: a rename needs no right
// inside it; so does an empty one its user may list but not search, which the look need not enter. What the
// look cannot see there, a file system mounted inside it, the mount table tells (its path has a space, which
// the table escapes): then, and when the table cannot be read (/proc hidden), the item stays, with words that
// name that folder and say why, and the failure is no permission error, which would have the staged row ask
// for the rights of the folder above. Root reads everything, so the move runs in a child as an unprivileged
// user owning the home folder; the mounts are made in a private mount namespace of the child.
TEST_F(RemovalTest, AFolderInsideItsUserCannotOpenGoesToTheTrashUnlessSomethingIsMountedThere)
{
    struct Case {
        std::string name;
        std::string locked; // below the home
        fs::perms mode; // the locked folder's
        std::string mountAt; // below the home: a tmpfs is mounted there; empty for none
        bool hideProc = false; // /proc hidden under an empty file system
        std::string failure = {}; // the words the move fails with; empty when it moves
    };
    const fs::perms searchOnly = fs::perms::owner_write | fs::perms::owner_exec;
    const std::vector<Case> cases {
        {"a folder inside it cannot open", "project/pg data", fs::perms::none, ""},
        {"a folder inside it may list but not search", "project/pg data", fs::perms::owner_read, ""},
        {"the item itself cannot be listed", "project", searchOnly, ""},
        {"an empty folder inside it may only be read", "project/empty", fs::perms(0400), ""},
        {"an empty folder inside it may be read by all", "project/empty", fs::perms(0444), ""},
        {"an empty folder inside it may be read and written", "project/empty", fs::perms(0600), ""},
        {"something is mounted below the folder it cannot open", "project/pg data", fs::perms::none,
            "project/pg data/run", false,
            "“project” holds another file system mounted at “pg data/run”, inside “pg data”, a folder you can’t "
            "open. It was left alone; nothing was moved to the Trash."},
        {"the mount table cannot be read", "project/pg data", fs::perms::none, "", true,
            "Couldn’t move “project” to the Trash: “pg data” in it is a folder you can’t open, and the mount table "
            "can’t be read (No such file or directory) to tell whether another file system is mounted inside it. "
            "Nothing was moved."},
    };
    const std::string item = user.home() + "/project";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(item);
        fs::remove_all(trashFolder);
        make("project/src/main.c", "code");
        make("project/pg data/base/table", "rows");
        fs::create_directories(user.home() + "/project/pg data/run");
        fs::create_directories(user.home() + "/project/empty");
        ASSERT_NO_FATAL_FAILURE(giveTheHomeToNobodyAsRoot());
        fs::permissions(user.home() + "/" + c.locked, c.mode);
        std::function<bool()> mount;
        if (!c.mountAt.empty() || c.hideProc) {
            mount = [&] {
                const std::string at = user.home() + "/" + c.mountAt;
                return (c.mountAt.empty() || ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0)
                    && (!c.hideProc || ::mount("none", "/proc", "tmpfs", 0, "size=64k") == 0);
            };
        }
        const testing::ChildAnswer answer = testing::runUnprivilegedWithMounts(mount, [&](std::string& said) {
            const platform::Trash ownTrash(trashFolder, static_cast<std::uint32_t>(::getuid()));
            try {
                RealFileRemover(user.home(), ownTrash, {}).remove(item, RemovalMethod::moveToTrash);
                return 0;
            } catch (const RemovalFailure& failure) {
                said = failure.what();
                if (RemovalError::isPermissionDenied(failure)) {
                    return 12;
                }
                return failure.code() == std::error_code(EXDEV, std::generic_category()) ? 11 : 13;
            } catch (...) {
                return 14;
            }
        });
        // Open again for the checks below and the clean-up, wherever it lies now.
        for (const std::string& locked : {user.home() + "/" + c.locked, trashFolder + "/files/" + c.locked}) {
            if (fs::exists(fs::symlink_status(locked))) {
                fs::permissions(locked, fs::perms::owner_all);
            }
        }
        if (answer.status == 101) {
            GTEST_SKIP() << "a private mount namespace needs rights this machine does not give";
        }
        if (c.failure.empty()) {
            EXPECT_EQ(answer.status, 0) << answer.said;
            EXPECT_EQ(answer.said, "");
            EXPECT_FALSE(exists(item));
            EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/project/pg data/base/table"), "rows");
            EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/project/src/main.c"), "code");
            EXPECT_TRUE(fs::is_directory(trashFolder + "/files/project/empty"));
            continue;
        }
        EXPECT_EQ(answer.status, 11) << "12: a permission error, 13: another error, 0: moved";
        EXPECT_EQ(answer.said, c.failure);
        EXPECT_EQ(user.folder().read("home/project/pg data/base/table"), "rows");
        EXPECT_EQ(user.folder().read("home/project/src/main.c"), "code");
        EXPECT_FALSE(exists(trashFolder + "/files/project"));
        EXPECT_FALSE(exists(trashFolder + "/info/project.trashinfo"));
    }
}

// Deleting a folder that holds a folder its user may list but not search: an empty one is removed from the
// folder above, as rm -rf removes it, without entering it; one that holds anything stays, with the rest of its
// folder, and the failure says which entry could not be deleted and why, a permission error. Root reads
// everything, so the deletion runs in a child as an unprivileged user owning the home folder.
TEST_F(RemovalTest, AFolderItsUserMayListButNotSearchIsDeletedWhenEmpty)
{
    struct Case {
        std::string name;
        fs::perms mode; // of project/closed
        bool empty; // else it holds a file
        std::string failure; // the words the deletion fails with; empty when all goes
    };
    const std::string held = "Couldn’t delete “closed/file” in “project”: Permission denied.";
    const std::vector<Case> cases {
        {"empty, mode 0400", fs::perms(0400), true, ""},
        {"empty, mode 0444", fs::perms(0444), true, ""},
        {"empty, mode 0600", fs::perms(0600), true, ""},
        {"holding a file, mode 0400", fs::perms(0400), false, held},
        {"holding a file, mode 0600", fs::perms(0600), false, held},
    };
    const std::string item = user.home() + "/project";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(item);
        make("project/src/main.c", "code");
        if (c.empty) {
            fs::create_directories(item + "/closed");
        } else {
            make("project/closed/file", "kept");
        }
        ASSERT_NO_FATAL_FAILURE(giveTheHomeToNobodyAsRoot());
        fs::permissions(item + "/closed", c.mode);
        const testing::ChildAnswer answer = deleteAsNobody(item);
        if (fs::exists(fs::symlink_status(item + "/closed"))) {
            fs::permissions(item + "/closed", fs::perms::owner_all);
        }
        ASSERT_NE(answer.status, 100) << "could not drop root";
        if (c.failure.empty()) {
            EXPECT_EQ(answer.status, 0) << answer.said;
            EXPECT_FALSE(exists(item));
            continue;
        }
        EXPECT_EQ(answer.status, 11) << "0: deleted, 12: another error, 13: not a removal failure";
        EXPECT_EQ(answer.said, c.failure);
        EXPECT_EQ(user.folder().read("home/project/closed/file"), "kept");
        EXPECT_FALSE(exists(item + "/src"));
    }
}

// Deleting a folder its user may not open (no read permission: mode 000, 0100, 0300), inside the item or the
// item itself: an empty one is removed from the folder above, as rm -rf removes it; one that holds anything stays
// with what it holds, the failure naming it with a permission error, and the rest of the item goes. Root opens
// everything, so the deletion runs in a child as an unprivileged user owning the home folder.
TEST_F(RemovalTest, AFolderItsUserMayNotOpenIsDeletedWhenEmpty)
{
    struct Case {
        std::string locked; // below project; empty for project itself
        std::string modeText;
        fs::perms mode;
        bool empty; // else it holds a file
        std::string failure; // the words the deletion fails with; empty when all goes
    };
    const std::string inside = "Couldn’t delete “locked” in “project”: Permission denied.";
    const std::string deeper = "Couldn’t delete “src/locked” in “project”: Permission denied.";
    const std::string item = "Couldn’t delete “project”: Permission denied.";
    std::vector<Case> cases;
    const std::vector<std::pair<std::string, fs::perms>> modes {
        {"000", fs::perms(0)}, {"0100", fs::perms(0100)}, {"0300", fs::perms(0300)}};
    for (const auto& [text, mode] : modes) {
        cases.push_back({"locked", text, mode, true, ""});
        cases.push_back({"src/locked", text, mode, true, ""});
        cases.push_back({"", text, mode, true, ""});
        cases.push_back({"locked", text, mode, false, inside});
        cases.push_back({"src/locked", text, mode, false, deeper});
        cases.push_back({"", text, mode, false, item});
    }
    const std::string project = user.home() + "/project";
    for (const Case& c : cases) {
        const std::string locked = c.locked.empty() ? project : project + "/" + c.locked;
        SCOPED_TRACE((c.locked.empty() ? "project" : c.locked) + (c.empty ? ", empty" : ", holding a file") + ", mode "
            + c.modeText);
        fs::remove_all(project);
        if (!c.locked.empty()) {
            make("project/src/main.c", "code");
            make("project/notes.txt", "notes");
        }
        if (c.empty) {
            fs::create_directories(locked);
        } else {
            make("project/" + (c.locked.empty() ? "" : c.locked + "/") + "file", "kept");
        }
        ASSERT_NO_FATAL_FAILURE(giveTheHomeToNobodyAsRoot());
        fs::permissions(locked, c.mode);
        const testing::ChildAnswer answer = deleteAsNobody(project);
        if (fs::exists(fs::symlink_status(locked))) {
            fs::permissions(locked, fs::perms::owner_all);
        }
        ASSERT_NE(answer.status, 100) << "could not drop root";
        if (c.failure.empty()) {
            EXPECT_EQ(answer.status, 0) << answer.said;
            EXPECT_FALSE(exists(project));
            continue;
        }
        EXPECT_EQ(answer.status, 11) << "0: deleted, 12: another error, 13: not a removal failure";
        EXPECT_EQ(answer.said, c.failure);
        EXPECT_EQ(user.folder().read("home/project/" + (c.locked.empty() ? "" : c.locked + "/") + "file"), "kept");
        EXPECT_FALSE(exists(project + "/notes.txt"));
        EXPECT_FALSE(exists(project + "/src/main.c"));
    }
}

// An empty folder its user may not open, staged, swapped after the check for another empty folder that was not
// staged: the one now at its name is not the one looked at, so it stays and the deletion fails as the open did.
TEST_F(RemovalTest, AnEmptyFolderSwappedInForOneItsUserMayNotOpenStays)
{
    const std::string staged = user.home() + "/project";
    const std::string other = user.home() + "/other";
    fs::create_directories(staged);
    fs::create_directories(other);
    ASSERT_NO_FATAL_FAILURE(giveTheHomeToNobodyAsRoot());
    fs::permissions(staged, fs::perms::none);
    const testing::ChildAnswer answer = testing::runUnprivilegedWithMounts({}, [&](std::string& said) {
        RealFileRemover swapped(user.home(), trash, {});
        int refusal = 0;
        swapped.setAfterCheck([&] {
            if (::renameat2(AT_FDCWD, other.c_str(), AT_FDCWD, staged.c_str(), RENAME_EXCHANGE) != 0) {
                refusal = errno;
            }
        });
        try {
            swapped.remove(staged, RemovalMethod::deletePermanently);
        } catch (const RemovalFailure& failure) {
            said = failure.what();
            return refusal != 0 ? 20 : RemovalError::isPermissionDenied(failure) ? 11 : 12;
        }
        return refusal != 0 ? 20 : 0;
    });
    for (const std::string& path : {staged, other}) {
        if (exists(path)) {
            fs::permissions(path, fs::perms::owner_all);
        }
    }
    if (answer.status == 20) {
        GTEST_SKIP() << "this file system cannot exchange two names at once";
    }
    ASSERT_NE(answer.status, 100) << "could not drop root";
    EXPECT_EQ(answer.status, 11) << "0: reported as deleted, 12: another error";
    EXPECT_EQ(answer.said, "Couldn’t delete “project”: Permission denied.");
    EXPECT_TRUE(fs::is_directory(staged));
    EXPECT_TRUE(fs::is_directory(other));
}

// A user folder and the Trash kept outside the home (XDG_MUSIC_DIR=/data/music, XDG_DATA_HOME=/data/xdgdata):
// the folders above them are protected by identity as those above the home are, so a bind of a folder above
// them (as of "/" elsewhere) reaches none of them through it, by either method; the rest of the bound tree
// is removed by that path as by any other. The bind is made in a private mount namespace of a child.
TEST_F(RemovalTest, ABindAboveAUserFolderOrTheTrashKeptElsewhereReachesNeither)
{
    const std::string disk = user.folder() / "disk";
    user.folder().write("disk/data/music/song.mp3", "song");
    user.folder().write("disk/data/other/file", "other");
    user.folder().write("disk/xdgdata/Trash/files/old", "trashed");
    user.folder().write("disk/spare/file", "spare");
    user.folder().write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + disk + "/data/music\"\n");
    const platform::Trash dataTrash(disk + "/xdgdata/Trash", uid());
    const ProtectedFolders folders = ProtectedFolders::forUser(user.home(), user.folder() / "config", dataTrash);
    RealFileRemover guarded(user.home(), dataTrash, folders);
    const std::string view = user.folder() / "view";
    fs::create_directories(view);
    const int code = inPrivateMountNamespace([&] {
        if (::mount(disk.c_str(), view.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 20;
        }
        for (const std::string& path : {view + "/data", view + "/xdgdata", view + "/data/music"}) {
            const auto identity = ProtectedFolders::folderIdentityAt(path);
            if (StagingPolicy::verdict(path, user.home(), SafetyClass::disposable, false, folders, identity)
                    .isAllowed()) {
                return 10;
            }
            for (RemovalMethod method : {RemovalMethod::deletePermanently, RemovalMethod::moveToTrash}) {
                try {
                    guarded.remove(path, method);
                    return 11;
                } catch (const RemovalFailure& failure) {
                    if (failure.code() != make_error_code(RemovalErrc::refused)) {
                        return 12;
                    }
                }
            }
        }
        try {
            guarded.remove(view + "/spare", RemovalMethod::deletePermanently);
        } catch (const RemovalFailure&) {
            return 13;
        }
        return 0;
    });
    if (code == 20) {
        GTEST_SKIP() << "a private mount namespace with a bind mount needs privileges this run does not have";
    }
    EXPECT_EQ(code, 0) << "10: staging allowed, 11: removed, 12: refused for another reason, "
                          "13: an unprotected folder was not removed";
    EXPECT_EQ(user.folder().read("disk/data/music/song.mp3"), "song");
    EXPECT_EQ(user.folder().read("disk/data/other/file"), "other");
    EXPECT_EQ(user.folder().read("disk/xdgdata/Trash/files/old"), "trashed");
    EXPECT_FALSE(exists(disk + "/spare"));
}

TEST_F(RemovalTest, ItemsOnOtherFileSystemsGoToTheirOwnTrash)
{
    const std::string volume = user.folder() / "volume";
    ScratchMount mount(volume);
    if (!mount.mounted()) {
        GTEST_SKIP() << "mounting needs privileges this run does not have";
    }
    user.folder().write("volume/dir/item", "on the volume");
    remover.remove(volume + "/dir/item", RemovalMethod::moveToTrash);
    const std::string volumeTrash = volume + "/.Trash-" + std::to_string(uid());
    EXPECT_EQ(user.folder().read("volume/.Trash-" + std::to_string(uid()) + "/files/item"), "on the volume");
    EXPECT_NE(
        user.folder().read("volume/.Trash-" + std::to_string(uid()) + "/info/item.trashinfo").find("\nPath=dir/item\n"),
        std::string::npos);
    EXPECT_FALSE(exists(trashFolder + "/files/item"));
    EXPECT_EQ(trash.folderHolding(volumeTrash + "/files/item"), volumeTrash);
    EXPECT_EQ(trash.folderHolding(user.folder() / "plain/.Trash-" + std::to_string(uid()) + "/files/x"), std::nullopt);

    remover.remove(volumeTrash + "/files/item", RemovalMethod::moveToTrash);
    EXPECT_FALSE(exists(volumeTrash + "/files/item"));
    EXPECT_FALSE(exists(volumeTrash + "/info/item.trashinfo"));
}

TEST_F(RemovalTest, AnAdministratorsSharedTrashIsUsedOnlyWhenSticky)
{
    const std::string volume = user.folder() / "volume";
    ScratchMount mount(volume);
    if (!mount.mounted()) {
        GTEST_SKIP() << "mounting needs privileges this run does not have";
    }
    fs::create_directory(volume + "/.Trash");
    user.folder().write("volume/one", "1");
    remover.remove(volume + "/one", RemovalMethod::moveToTrash);
    EXPECT_TRUE(exists(volume + "/.Trash-" + std::to_string(uid()) + "/files/one"));

    ::chmod((volume + "/.Trash").c_str(), 01777);
    user.folder().write("volume/two", "2");
    remover.remove(volume + "/two", RemovalMethod::moveToTrash);
    EXPECT_TRUE(exists(volume + "/.Trash/" + std::to_string(uid()) + "/files/two"));
    EXPECT_TRUE(trash.holds(volume + "/.Trash/" + std::to_string(uid()) + "/files/two"));
}

// Everything under `root` but the paths `skipped`, without following links: each path with its kind and
// its content or link target.
std::map<std::string, std::string> snapshot(const std::string& root, const std::set<std::string>& skipped)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string path = it->path().string();
        if (skipped.contains(path)) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) {
            entries[path] = "link " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[path] = "folder";
        } else {
            std::ifstream in(path, std::ios::binary);
            entries[path] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return entries;
}

// Someone who can write the folders above a staged item swaps one of them (or the item) after it was
// staged. Whichever way the item is removed — permanently, to the Trash, or by the saved script — nothing
// outside the staged item changes, and a removal that cannot reach the item as staged is a reported
// failure.
TEST_F(RemovalTest, SwapsAboveAStagedItemNeverLeadTheRemovalOutside)
{
    enum class Way { permanently, toTrash, script };
    struct Case {
        std::string name;
        // Where the staged item lies below "shared/foo", given the case's folder.
        std::function<std::string(const std::string& root)> below;
        // The swap, given the case's folder.
        std::function<void(const std::string& root)> swap;
        int code; // 0: the item (a link by then) goes
    };
    const auto sub = [](const std::string&) { return std::string("sub/item"); };
    const std::vector<Case> cases {
        {"an ancestor becomes a link to an outside folder", sub,
            [](const std::string& root) {
                fs::rename(root + "/shared/foo", root + "/shared/foo.real");
                fs::create_directory_symlink(root + "/outside", root + "/shared/foo");
            },
            ELOOP},
        {"an ancestor becomes a link to /",
            [](const std::string& root) { return root.substr(1) + "/outside/sub/item"; },
            [](const std::string& root) {
                fs::rename(root + "/shared/foo", root + "/shared/foo.real");
                fs::create_directory_symlink("/", root + "/shared/foo");
            },
            ELOOP},
        {"the parent becomes a link to an outside folder", sub,
            [](const std::string& root) {
                fs::rename(root + "/shared/foo/sub", root + "/shared/foo/sub.real");
                fs::create_directory_symlink(root + "/outside/sub", root + "/shared/foo/sub");
            },
            ELOOP},
        {"an ancestor moves and a link to it takes its place", sub,
            [](const std::string& root) {
                fs::rename(root + "/shared/foo", root + "/shared/foo.real");
                fs::create_directory_symlink(root + "/shared/foo.real", root + "/shared/foo");
            },
            ELOOP},
        {"an ancestor is renamed away", sub,
            [](const std::string& root) { fs::rename(root + "/shared/foo", root + "/shared/foo.away"); }, ENOENT},
        {"the item itself becomes a link to an outside folder", sub,
            [](const std::string& root) {
                fs::rename(root + "/shared/foo/sub/item", root + "/shared/foo/sub/item.real");
                fs::create_directory_symlink(root + "/outside/sub/item", root + "/shared/foo/sub/item");
            },
            0},
    };
    int count = 0;
    for (const Case& c : cases) {
        for (const Way way : {Way::permanently, Way::toTrash, Way::script}) {
            const std::string root = user.home() + "/case-" + std::to_string(++count);
            SCOPED_TRACE(c.name + ", way " + std::to_string(static_cast<int>(way)));
            const std::string staged = root + "/shared/foo/" + c.below(root);
            user.folder().write(staged.substr(user.folder().path().size() + 1) + "/file", "staged");
            user.folder().write(root.substr(user.folder().path().size() + 1) + "/outside/sub/item/file", "outside");
            c.swap(root);
            const std::string caseTrash = root + "/Trash";
            const auto before = snapshot(root, {staged, caseTrash});

            std::string failure;
            int code = 0;
            if (way == Way::script) {
                const RemovalScript script
                    = StagingExport::shellScript({{staged, 1}}, std::chrono::system_clock::now(), user.home());
                ASSERT_TRUE(script.refused.empty());
                const std::string scriptPath = user.folder().write("remove.sh", script.text);
                const std::string messages = user.folder() / "messages";
                const int status = std::system(("sh '" + scriptPath + "' 2>'" + messages + "'").c_str());
                failure = user.folder().read("messages");
                code = WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
            } else {
                RealFileRemover caseRemover(user.home(), platform::Trash(caseTrash, uid()), {});
                try {
                    caseRemover.remove(staged,
                        way == Way::permanently ? RemovalMethod::deletePermanently : RemovalMethod::moveToTrash);
                } catch (const RemovalFailure& error) {
                    failure = error.what();
                    code = error.code().value();
                }
            }

            // Nothing but the staged item changed: not the outside folder, not the folders moved aside.
            EXPECT_EQ(snapshot(root, {staged, caseTrash}), before);
            EXPECT_EQ(
                user.folder().read(root.substr(user.folder().path().size() + 1) + "/outside/sub/item/file"), "outside");
            if (c.code == 0) {
                EXPECT_EQ(code, 0) << failure;
                EXPECT_FALSE(fs::is_symlink(staged));
                if (way == Way::toTrash) {
                    EXPECT_TRUE(fs::is_symlink(caseTrash + "/files/item"));
                }
                continue;
            }
            EXPECT_FALSE(fs::exists(caseTrash + "/files"));
            if (way == Way::script) {
                // A link on the way leads the script elsewhere; a folder renamed away leaves it nothing to enter.
                const std::string reason = c.code == ELOOP ? "a folder above it was replaced by a link or moved"
                                                           : "the folder above it could not be entered";
                EXPECT_NE(code, 0);
                EXPECT_NE(failure.find("Skipped " + staged + ": " + reason), std::string::npos) << failure;
            } else {
                EXPECT_EQ(code, c.code) << failure;
                if (c.code == ELOOP) {
                    EXPECT_EQ(failure, platform::linkAboveItemMessage);
                }
            }
        }
    }
}

TEST(RemovalMethodTest, ReadsOnlyItsExactRawValues)
{
    EXPECT_EQ(removalMethodNamed("moveToTrash"), RemovalMethod::moveToTrash);
    EXPECT_EQ(removalMethodNamed("deletePermanently"), RemovalMethod::deletePermanently);
    EXPECT_EQ(removalMethodNamed("MoveToTrash"), std::nullopt);
    EXPECT_EQ(removalMethodNamed(""), std::nullopt);
    EXPECT_EQ(rawValue(RemovalMethod::deletePermanently), "deletePermanently");
}

TEST(RecordingFileRemoverTest, RecordsSuccessesAndFailsTheNamedPaths)
{
    const auto remover = std::make_shared<RecordingFileRemover>(std::set<std::string> {"/x"});
    try {
        remover->remove("/x", RemovalMethod::deletePermanently);
        ADD_FAILURE();
    } catch (const RecordingFileRemover::Failure& failure) {
        EXPECT_STREQ(failure.what(), "Couldn’t remove this item (simulated).");
    }
    EXPECT_TRUE(remover->removals().empty());
    remover->remove("/y", RemovalMethod::moveToTrash);
    const auto before = remover->removals();
    remover->remove("/z", RemovalMethod::deletePermanently);
    EXPECT_EQ(before.size(), 1u);
    EXPECT_EQ(remover->removals(),
        (std::vector<RecordingFileRemover::Removal> {
            {"/y", RemovalMethod::moveToTrash}, {"/z", RemovalMethod::deletePermanently}}));
}

TEST(RecordingFileRemoverTest, RecordsEveryCallFromManyThreads)
{
    RecordingFileRemover remover;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&remover, t] {
            for (int i = 0; i < 250; ++i) {
                remover.remove("/t" + std::to_string(t) + "/" + std::to_string(i), RemovalMethod::moveToTrash);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(remover.removals().size(), 1000u);
}

// Throws `outer` with `inner` nested inside it, and answers the test for the result.
template <typename Outer, typename Inner>
bool deniedWhenWrapping(const Outer& outer, const Inner& inner)
{
    try {
        try {
            throw inner;
        } catch (...) {
            std::throw_with_nested(outer);
        }
    } catch (const std::exception& error) {
        return RemovalError::isPermissionDenied(error);
    }
    return false;
}

TEST(RemovalErrorTest, FindsPermissionErrorsAtAnyDepth)
{
    auto posix = [](int code) { return RemovalFailure("x", std::error_code(code, std::generic_category())); };
    EXPECT_TRUE(RemovalError::isPermissionDenied(posix(EACCES)));
    EXPECT_TRUE(RemovalError::isPermissionDenied(posix(EPERM)));
    EXPECT_FALSE(RemovalError::isPermissionDenied(posix(ENOENT)));
    EXPECT_TRUE(RemovalError::isPermissionDenied(std::system_error(EACCES, std::system_category())));
    EXPECT_TRUE(
        RemovalError::isPermissionDenied(fs::filesystem_error("x", std::error_code(EPERM, std::generic_category()))));
    EXPECT_FALSE(RemovalError::isPermissionDenied(std::runtime_error("EACCES")));
    // The same number in another category is something else.
    EXPECT_FALSE(RemovalError::isPermissionDenied(RemovalFailure("x", std::error_code(EACCES, removalCategory()))));

    const RemovalFailure other("wrapper", make_error_code(RemovalErrc::refused));
    EXPECT_TRUE(deniedWhenWrapping(other, posix(EACCES)));
    EXPECT_FALSE(deniedWhenWrapping(other, posix(ENOENT)));
    EXPECT_FALSE(deniedWhenWrapping(other, 13)); // a wrapped value that is no error
    try {
        try {
            try {
                throw posix(EACCES);
            } catch (...) {
                std::throw_with_nested(other);
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outermost"));
        }
    } catch (const std::exception& error) {
        EXPECT_TRUE(RemovalError::isPermissionDenied(error));
    }
}

} // namespace
} // namespace bytemere
