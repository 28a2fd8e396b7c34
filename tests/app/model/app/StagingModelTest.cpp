#include "app/model/app/StagingModel.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/RealFileRemover.h"
#include "core/decisions/RecordingFileRemover.h"
#include "core/decisions/RemovalError.h"
#include "core/platform/HeldPath.h"
#include "core/platform/PlatformTexts.h"

#include "tests/support/GateRemover.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/Unprivileged.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <stdio.h>
#include <stop_token>
#include <sys/mount.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using testing::GateRemover;
using ::testing::IsEmpty;
using testing::TemporaryHome;
using Candidate = StagingModel::Candidate;

// A remover that fails some paths with a given error, to stand for what the real remover throws.
class ThrowingRemover final : public FileRemover {
public:
    explicit ThrowingRemover(std::map<std::string, std::function<void()>> throwers)
        : throwers_(std::move(throwers))
    {
    }

    void remove(const std::string& path, RemovalMethod method) override
    {
        if (auto found = throwers_.find(path); found != throwers_.end()) {
            found->second();
        }
        recording_.remove(path, method);
    }

    [[nodiscard]] std::vector<RecordingFileRemover::Removal> removals() const { return recording_.removals(); }

private:
    std::map<std::string, std::function<void()>> throwers_;
    RecordingFileRemover recording_;
};

class StagingModelTest : public ::testing::Test {
protected:
    StagingModelTest() { testing::qtApplication(); }
    // A presence check still on a worker reads the map below, which goes before the pools do.
    ~StagingModelTest() override { probes.waitForDone(); }

    WorkerPool saves {QStringLiteral("test saves")}; // both outlive the models of every test
    WorkerPool probes {QStringLiteral("test presence")};
    TemporaryHome user;
    std::string home = user.home();
    std::string storePath = user.dataHome() + "/Bytemere/staged.json";
    platform::Trash trash {user.dataHome() + "/Trash", static_cast<std::uint32_t>(::getuid())};
    std::shared_ptr<FileRemover> remover = std::make_shared<RecordingFileRemover>();
    std::int64_t now = 1'700'000'000;
    std::map<std::string, PathPresence> presence; // paths not listed are present

    std::unique_ptr<StagingModel> makeModel(std::string store = {})
    {
        StagingModel::Services services {
            StagingStore(store.empty() ? storePath : store),
            remover,
            home,
            trash,
            {},
            [this] { return now; },
            [this](const std::string& path) {
                auto found = presence.find(path);
                return found == presence.end() ? PathPresence::present : found->second;
            },
        };
        return std::make_unique<StagingModel>(std::move(services), saves, probes, nullptr);
    }

    Candidate candidate(
        const std::string& relative, std::int64_t bytes = 100, SafetyClass safety = SafetyClass::unknown)
    {
        const std::string path = home + "/" + relative;
        return Candidate {path, QString::fromStdString(relative.substr(relative.rfind('/') + 1)), bytes, false,
            std::nullopt, safety, false};
    }

    static std::vector<std::string> storedPaths(const StagingFile& file)
    {
        std::vector<std::string> paths;
        for (const StagedItem& item : file.items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    // Lets the presence checks and saves started so far end and their answers arrive.
    void settleSaves()
    {
        probes.waitForDone();
        QCoreApplication::processEvents();
        saves.waitForDone();
        QCoreApplication::processEvents();
    }

    std::vector<std::string> savedPaths()
    {
        settleSaves();
        return storedPaths(StagingStore(storePath).load());
    }

    static void runToEnd(StagingModel& model, const std::vector<std::string>& paths, RemovalMethod method)
    {
        model.remove(paths, method);
        ASSERT_TRUE(model.isRemoving());
        ASSERT_TRUE(testing::waitForSignal(&model, &StagingModel::removalFinished));
    }
};

TEST_F(StagingModelTest, StagingRecordsTheItemsAndSavesThem)
{
    auto model = makeModel();
    int fileChanges = 0;
    QObject::connect(model.get(), &StagingModel::fileChanged, [&] { ++fileChanges; });

    Candidate folder = candidate("Projects/app/node_modules", 5000, SafetyClass::regenerable);
    folder.isDirectory = true;
    folder.ruleID = "node-modules";
    ASSERT_TRUE(model->stage({folder, candidate("Downloads/a.iso", 700)}));

    EXPECT_EQ(fileChanges, 1);
    ASSERT_EQ(model->file().items.size(), 2u);
    const StagedItem expected {
        "~/Projects/app/node_modules", now, 5000, true, "node-modules", SafetyClass::regenerable};
    EXPECT_EQ(*model->index().item(folder.path), expected);
    EXPECT_EQ(model->index().state(folder.path + "/x"), StagedState::coveredByAncestor);
    settleSaves();
    EXPECT_EQ(StagingStore(storePath).load(), model->file());
    EXPECT_FALSE(model->notice());
}

TEST_F(StagingModelTest, AnEmptyStageSavesNothingAndKeepsTheNotice)
{
    auto model = makeModel();
    const StagingModel::Notice shown {QUuid::createUuid(), "t", "m"};
    model->setNotice(shown);
    ASSERT_TRUE(model->stage({}));
    settleSaves();
    EXPECT_FALSE(std::filesystem::exists(storePath));
    EXPECT_EQ(model->notice(), shown);
}

TEST_F(StagingModelTest, NestedItemsKeepOnlyTheOutermostFolder)
{
    auto model = makeModel();
    Candidate folder = candidate("Caches");
    folder.isDirectory = true;

    model->stage({folder});
    model->stage({candidate("Caches/a.bin")}); // inside a staged folder: skipped without a word
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/Caches"));
    EXPECT_FALSE(model->notice());

    model->unstage({folder.path});
    model->stage({candidate("Caches/a.bin"), candidate("Caches/a.bin")}); // twice in one call: one item
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/Caches/a.bin"));
    model->stage({folder});
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/Caches"));
}

TEST_F(StagingModelTest, RefusalsBecomeOneNotice)
{
    auto model = makeModel();
    const QString system = QStringLiteral("Linux or an app needs this to work.");

    model->stage({candidate("lib/A", 1, SafetyClass::required)});
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("Can\u2019t stage \u201CA\u201D"));
    EXPECT_EQ(model->notice()->message, system);
    const QUuid firstID = model->notice()->id;

    model->stage({candidate("lib/A", 1, SafetyClass::required), candidate("ok.txt"),
        candidate("lib/B", 1, SafetyClass::required), candidate("lib/C", 1, SafetyClass::required)});
    ASSERT_TRUE(model->notice());
    EXPECT_NE(model->notice()->id, firstID);
    EXPECT_EQ(model->notice()->title, QStringLiteral("3 items can\u2019t be staged"));
    EXPECT_EQ(model->notice()->message,
        QStringLiteral("\u201CA\u201D: ") + system + QStringLiteral(" The others were refused for similar reasons."));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/ok.txt")); // the allowed one is staged all the same

    Candidate homeItself {home, "home", 1, true, std::nullopt, SafetyClass::unknown, false};
    model->stage({homeItself});
    EXPECT_EQ(model->notice()->message,
        QStringLiteral("\u201C~\u201D is a system or top-level folder. Bytemere won't stage it, but you can stage "
                       "things inside it."));
}

TEST_F(StagingModelTest, AFailedSavePutsBackTheListLastWrittenAndTellsTheUser)
{
    auto model = makeModel();
    model->stage({candidate("a.bin")});
    settleSaves();
    // A file where the store's folder should be: every save from now on fails (also as root).
    const std::filesystem::path folder = std::filesystem::path(storePath).parent_path();
    std::filesystem::remove_all(folder);
    std::ofstream(folder.string()) << "";

    model->stage({candidate("b.bin"), candidate("lib/x", 1, SafetyClass::required)});
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/a.bin", "~/b.bin"));
    settleSaves();
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/a.bin"));
    EXPECT_EQ(model->index().state(home + "/b.bin"), StagedState::notStaged);
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("Couldn\u2019t save the staged items"));
    EXPECT_TRUE(model->notice()->message.startsWith(QStringLiteral("The list is back as it was last saved. ")))
        << model->notice()->message.toStdString();

    // Unstaging fails the same way: the item comes back.
    model->clearNotice();
    model->unstage({home + "/a.bin"});
    EXPECT_THAT(storedPaths(model->file()), IsEmpty());
    settleSaves();
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/a.bin"));
    EXPECT_TRUE(model->notice());

    // Once the folder can be made again, the next change is written and kept.
    std::filesystem::remove(folder);
    model->stage({candidate("c.bin")});
    EXPECT_THAT(savedPaths(), ElementsAre("~/a.bin", "~/c.bin"));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/a.bin", "~/c.bin"));
}

TEST_F(StagingModelTest, SavesRunInOrderTheNewestStateWinsAndOutliveTheModel)
{
    // The worker is busy: the changes below queue up behind it.
    std::promise<void> busy;
    saves.start([gate = busy.get_future().share()] { gate.wait(); });
    auto model = makeModel();
    model->stage({candidate("a.bin")});
    model->stage({candidate("b.bin")});
    model->unstage({home + "/a.bin"});
    model.reset(); // gone with its saves in flight; they still land
    busy.set_value();
    EXPECT_THAT(savedPaths(), ElementsAre("~/b.bin"));

    // A failing save whose model is gone before the answer comes back tells nobody and harms nothing.
    user.folder().write("blocked", "");
    auto failing = makeModel(user.folder() / "blocked/staged.json");
    failing->stage({candidate("c.bin")});
    saves.waitForDone();
    failing.reset();
    QCoreApplication::processEvents();
}

TEST_F(StagingModelTest, AnUnusableListIsSetAsideOnceNotAtEverySave)
{
    std::filesystem::create_directories(std::filesystem::path(storePath).parent_path());
    std::ofstream(storePath) << "not json";
    auto model = makeModel();
    ASSERT_TRUE(model->storeFoundUnusableFile());
    model->stage({candidate("a.bin")});
    settleSaves();
    model->stage({candidate("b.bin")});
    EXPECT_THAT(savedPaths(), ElementsAre("~/a.bin", "~/b.bin"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(storePath).parent_path())) {
        names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    EXPECT_THAT(names, ElementsAre("staged.json", "staged.json.unreadable"));
}

TEST_F(StagingModelTest, LookUpsForMenusAndCopies)
{
    auto model = makeModel();
    Candidate folder = candidate("Build");
    folder.isDirectory = true;
    model->stage({candidate("z.iso"), folder, candidate("a.iso")});
    const std::string outside = "/var/data/old.tar";
    model->commit(model->file().adding({StagedItem {outside, now, 1, false, std::nullopt, SafetyClass::unknown}}));

    EXPECT_THAT(model->stagedOwners({home + "/Build/x/1", home + "/z.iso", home + "/Build/y", home + "/other"}),
        ElementsAre(home + "/Build", home + "/z.iso"));
    EXPECT_THAT(model->sortedStagedPaths(), ElementsAre(home + "/Build", home + "/a.iso", home + "/z.iso", outside));

    const RemovalScript script = model->scriptJob()();
    EXPECT_THAT(script.refused, IsEmpty());
    const auto at = [&](const std::string& text) { return script.text.find(text); };
    EXPECT_LT(at("rm -rf -- '" + home + "/Build'"), at("rm -rf -- '" + home + "/a.iso'"));
    EXPECT_LT(at("rm -rf -- '" + home + "/z.iso'"), at("rm -rf -- '/var/data/old.tar'"));
}

TEST_F(StagingModelTest, PruningDropsOnlyWhatSurelyVanished)
{
    auto model = makeModel();
    model->stage({candidate("gone.bin"), candidate("here.bin"), candidate("locked/item"), candidate("volume/item")});
    settleSaves(); // staging's own check finds them all there
    presence[home + "/gone.bin"] = PathPresence::absent;
    presence[home + "/locked/item"] = PathPresence::unknown; // a folder above it cannot be searched
    presence[home + "/volume/item"] = PathPresence::absent; // and so is the folder that held it:
    presence[home + "/volume"] = PathPresence::absent; // an unmounted volume, not a vanished item
    std::vector<std::string> vanished;
    QObject::connect(
        model.get(), &StagingModel::pathsVanished, [&](const std::vector<std::string>& paths) { vanished = paths; });

    model->pruneVanished();
    EXPECT_THAT(vanished, IsEmpty()); // the disk answers later
    settleSaves();

    EXPECT_THAT(vanished, ElementsAre(home + "/gone.bin"));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/here.bin", "~/locked/item", "~/volume/item"));
    EXPECT_EQ(savedPaths(), storedPaths(model->file()));
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("\u201Cgone.bin\u201D is no longer on disk"));
}

// However the list learns that something else took items away, they leave it as gone, with one notice
// for all of them, and are never reported as failed removals.
TEST_F(StagingModelTest, ItemsThatVanishedBeforeTheirRemovalAreGoneNotFailed)
{
    const std::string a = home + "/a.bin", b = home + "/b.bin", c = home + "/c.bin", d = home + "/d.bin";
    const auto noSuchFile = [] { throw std::runtime_error("No such file or directory"); };
    remover = std::make_shared<ThrowingRemover>(
        std::map<std::string, std::function<void()>> {{b, noSuchFile}, {c, noSuchFile}, {d, noSuchFile}});
    auto model = makeModel();
    model->stage({candidate("a.bin", 10), candidate("b.bin", 20), candidate("c.bin", 30), candidate("d.bin", 40)});
    settleSaves();
    presence[b] = PathPresence::absent;
    presence[c] = PathPresence::absent;
    std::vector<std::string> vanished;
    QObject::connect(
        model.get(), &StagingModel::pathsVanished, [&](const std::vector<std::string>& paths) { vanished = paths; });
    int notices = 0;
    QObject::connect(model.get(), &StagingModel::noticeChanged, [&] { notices += model->notice() ? 1 : 0; });

    runToEnd(*model, {a, b, c, d}, RemovalMethod::moveToTrash);

    const StagingModel::Report& report = *model->lastReport();
    EXPECT_EQ(report.removedCount, 1);
    EXPECT_EQ(report.removedBytes, 10);
    // d is still there: its failure is a real one and it stays staged.
    EXPECT_THAT(
        report.failures, ElementsAre(StagingModel::ReportFailure {d, QStringLiteral("No such file or directory")}));
    EXPECT_THAT(model->failures(), ::testing::SizeIs(1));
    EXPECT_TRUE(model->failures().contains(d));
    EXPECT_THAT(vanished, ElementsAre(b, c));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/d.bin"));
    EXPECT_EQ(savedPaths(), storedPaths(model->file()));
    EXPECT_EQ(notices, 1);
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("2 items are no longer on disk"));
}

// The tree may still show an item something else deleted since the scan: staging it asks the disk, off
// this thread, and says it is gone, as the list does for items that vanish later. Items the disk cannot
// answer for stay staged.
TEST_F(StagingModelTest, StagingAnItemAlreadyGoneFromTheDiskSaysSo)
{
    presence[home + "/gone.bin"] = PathPresence::absent;
    presence[home + "/locked/item"] = PathPresence::unknown;
    presence[home + "/behind/item"] = PathPresence::behindLink;
    auto model = makeModel();
    std::vector<std::string> vanished;
    QObject::connect(
        model.get(), &StagingModel::pathsVanished, [&](const std::vector<std::string>& paths) { vanished = paths; });

    model->stage({candidate("gone.bin"), candidate("here.bin"), candidate("gone.bin"), candidate("locked/item"),
        candidate("behind/item")});
    EXPECT_EQ(model->file().items.size(), 4u); // the disk answers later
    settleSaves();

    EXPECT_THAT(vanished, ElementsAre(home + "/gone.bin"));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/behind/item", "~/here.bin", "~/locked/item"));
    EXPECT_EQ(savedPaths(), storedPaths(model->file()));
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("\u201Cgone.bin\u201D is no longer on disk"));
    EXPECT_EQ(model->notice()->message,
        QStringLiteral("It was deleted or moved outside Bytemere, so it is no longer staged."));

    // On the real disk, as the application asks it.
    const std::string deleted = user.folder().write("home/Downloads/deleted.zip", "zip");
    user.folder().write("home/Downloads/kept.zip", "zip");
    std::filesystem::remove(deleted);
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, diskPresence};
    StagingModel real(std::move(services), saves, probes, nullptr);
    real.stage({candidate("Downloads/deleted.zip"), candidate("Downloads/kept.zip")});
    settleSaves();
    EXPECT_THAT(
        storedPaths(real.file()), ElementsAre("~/Downloads/kept.zip", "~/behind/item", "~/here.bin", "~/locked/item"));
    ASSERT_TRUE(real.notice());
    EXPECT_EQ(real.notice()->title, QStringLiteral("\u201Cdeleted.zip\u201D is no longer on disk"));
}

TEST_F(StagingModelTest, DiskPresenceDoesNotFollowLinks)
{
    const std::string folder = user.folder() / "disk";
    std::filesystem::create_directories(folder);
    std::filesystem::create_symlink(folder + "/nowhere", folder + "/dangling");

    EXPECT_EQ(diskPresence(folder + "/dangling"), PathPresence::present);
    EXPECT_EQ(diskPresence(folder + "/missing"), PathPresence::absent);
    EXPECT_EQ(diskPresence(folder + "/missing/below"), PathPresence::absent);
    EXPECT_FALSE(hasVanished(folder + "/dangling", diskPresence));
    EXPECT_TRUE(hasVanished(folder + "/missing", diskPresence));
    EXPECT_FALSE(hasVanished(folder + "/missing/below", diskPresence));
    EXPECT_EQ(diskPresence("/"), PathPresence::present);

    // A folder above the item is a link: to a folder without the item, or to the item's own folder.
    std::filesystem::create_directories(folder + "/real");
    std::filesystem::create_directories(folder + "/empty");
    user.folder().write("disk/real/item", "item");
    std::filesystem::create_directory_symlink(folder + "/empty", folder + "/to-empty");
    std::filesystem::create_directory_symlink(folder + "/real", folder + "/to-real");
    for (const std::string& path : {folder + "/to-empty/item", folder + "/to-real/item", folder + "/to-real/none"}) {
        EXPECT_EQ(diskPresence(path), PathPresence::behindLink) << path;
        EXPECT_FALSE(hasVanished(path, diskPresence)) << path;
    }
}

// A protected folder reached by a path the policy cannot know by name (here a link made after launch; a
// bind mount of the home in the real case) is staged at first, then taken off the list once the worker has
// read what it is on the disk, with the policy's refusal; the rest stays staged.
TEST_F(StagingModelTest, AProtectedFolderReachedByAnotherPathIsTakenOffTheList)
{
    user.folder().write("home/Documents/thesis.txt", "thesis");
    user.folder().write("home/Projects/old/build.o", "o");
    user.folder().write("home/.config/app.conf", "c");
    StagingModel::Services services {StagingStore(storePath), remover, home, trash,
        ProtectedFolders::forUser(home, user.folder() / "config", trash), [this] { return now; }, diskPresence};
    StagingModel model(std::move(services), saves, probes, nullptr);
    const std::string later = user.folder() / "later";
    std::filesystem::create_directory_symlink(home, later);
    const auto at = [](const std::string& path) {
        return Candidate {path, QString::fromStdString(path.substr(path.rfind('/') + 1)), 100, true, std::nullopt,
            SafetyClass::unknown, false};
    };
    ASSERT_TRUE(model.stage({at(later + "/Documents"), at(later + "/Projects/old"), at(later + "/.config")}));
    settleSaves();
    EXPECT_EQ(model.index().state(later + "/Documents"), StagedState::notStaged);
    EXPECT_EQ(model.index().state(later + "/.config"), StagedState::notStaged);
    EXPECT_EQ(model.index().state(later + "/Projects/old"), StagedState::staged);
    EXPECT_THAT(savedPaths(), ElementsAre(later + "/Projects/old"));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->title, QStringLiteral("2 items can\u2019t be staged"));
    EXPECT_EQ(model.notice()->message,
        QString::fromStdString("\u201CDocuments\u201D: \u201C" + later
            + "/Documents\u201D is one of your protected folders, reached here by another path. Bytemere won't stage "
              "it, but you can stage things inside it. The others were refused for similar reasons."));
}

// staged.json may name a protected folder by another path (written before it was protected, or by another
// program): the script leaves it out, and the next launch takes it off the list.
TEST_F(StagingModelTest, AProtectedFolderStagedByAnotherPathIsLeftOutOfTheScriptAndTheNextLaunch)
{
    user.folder().write("home/Documents/thesis.txt", "thesis");
    user.folder().write("home/Projects/old/build.o", "o");
    const std::string later = user.folder() / "later";
    std::filesystem::create_directory_symlink(home, later);
    const auto services = [&] {
        return StagingModel::Services {StagingStore(storePath), remover, home, trash,
            ProtectedFolders::forUser(home, user.folder() / "config", trash), [this] { return now; }, diskPresence};
    };
    const auto folder = [&](const std::string& path) {
        return StagedItem {path, now, 1, true, std::nullopt, SafetyClass::unknown};
    };
    {
        StagingModel model(services(), saves, probes, nullptr);
        model.commit(model.file().adding({folder(later + "/Documents"), folder(later + "/Projects/old")}));
        const RemovalScript script = model.scriptJob()();
        ASSERT_EQ(script.refused.size(), 1U);
        EXPECT_EQ(script.refused[0].first, later + "/Documents");
        EXPECT_EQ(script.refused[0].second,
            "This is now one of your protected folders, reached here by another path, so the script leaves it "
            "out. It stays staged.");
        EXPECT_EQ(script.text.find("/Documents'"), std::string::npos);
        EXPECT_NE(script.text.find("rm -rf -- '" + later + "/Projects/old'"), std::string::npos);
        settleSaves();
    }
    ASSERT_THAT(savedPaths(), ElementsAre(later + "/Documents", later + "/Projects/old"));

    StagingModel model(services(), saves, probes, nullptr);
    settleSaves();
    EXPECT_EQ(model.index().state(later + "/Documents"), StagedState::notStaged);
    EXPECT_EQ(model.index().state(later + "/Projects/old"), StagedState::staged);
    EXPECT_THAT(savedPaths(), ElementsAre(later + "/Projects/old"));
    ASSERT_TRUE(model.notice().has_value());
    EXPECT_EQ(model.notice()->message.toStdString(),
        "\u201C" + later
            + "/Documents\u201D is one of your protected folders, reached here by another path. Bytemere won't "
              "stage it, but you can stage things inside it.");
}

// A tool renames the folder that holds staged items away and back while the list is checked: each item
// is looked at while its folder is away and the folder is looked at once it is back, so every item seems
// gone at the first look. The second look, a moment later, finds them; only the item that is truly gone
// leaves the list, through the check on activation as through a removal run.
TEST_F(StagingModelTest, AFolderAboveMovedAwayAndBackMakesNoItemVanish)
{
    const std::string moving = home + "/moving";
    const std::vector<std::string> items {moving + "/a.bin", moving + "/b.bin", moving + "/c.bin"};
    const std::string gone = home + "/gone.bin";
    remover = std::make_shared<ThrowingRemover>(std::map<std::string, std::function<void()>> {
        {items[0], [] { throw std::system_error(ENOENT, std::generic_category(), "No such file or directory"); }}});
    // Looks at the disk as they come: during the first `racing` looks the folder is away whenever an item
    // in it is looked at, and back whenever the folder itself is.
    std::mutex mutex;
    int racing = 0;
    const auto scripted = [&](const std::string& path) {
        const std::scoped_lock lock(mutex);
        const bool away = racing > 0;
        racing = std::max(racing - 1, 0);
        if (path == gone) {
            return PathPresence::absent;
        }
        return away && path.starts_with(moving + "/") ? PathPresence::absent : PathPresence::present;
    };
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, scripted};
    StagingModel model(std::move(services), saves, probes, nullptr);
    model.stage({candidate("moving/a.bin"), candidate("moving/b.bin"), candidate("moving/c.bin")});
    settleSaves();
    ASSERT_EQ(model.file().items.size(), 3U);
    std::vector<std::string> vanished;
    QObject::connect(&model, &StagingModel::pathsVanished,
        [&](const std::vector<std::string>& found) { vanished.insert(vanished.end(), found.begin(), found.end()); });

    model.commit(model.file().adding({StagedItem {"~/gone.bin", now, 1, false, std::nullopt, SafetyClass::unknown}}));
    {
        const std::scoped_lock lock(mutex);
        racing = 2 * 4; // an item and its folder, for each of the four items
    }
    model.pruneVanished();
    settleSaves();
    EXPECT_THAT(vanished, ElementsAre(gone));
    EXPECT_THAT(storedPaths(model.file()), ElementsAre("~/moving/a.bin", "~/moving/b.bin", "~/moving/c.bin"));

    // The removal of an item fails while its folder is away; the folder is back when the failure is looked
    // into: the failure is a real one, not an item gone.
    {
        const std::scoped_lock lock(mutex);
        racing = 2;
    }
    runToEnd(model, {items[0]}, RemovalMethod::deletePermanently);
    EXPECT_THAT(vanished, ElementsAre(gone));
    ASSERT_EQ(model.lastReport()->failures.size(), 1U);
    EXPECT_EQ(model.lastReport()->failures[0].path, items[0]);
    EXPECT_THAT(storedPaths(model.file()), ElementsAre("~/moving/a.bin", "~/moving/b.bin", "~/moving/c.bin"));
}

// A look at the disk that finds the folder above without the item makes sure the folder is still the one
// at the path: one moved away or replaced meanwhile says so, and no item behind it seems gone.
TEST_F(StagingModelTest, DiskPresenceSaysWhenTheFolderSearchedWasMovedOrReplaced)
{
    const std::string folder = user.folder() / "disk";
    const std::string dir = folder + "/dir", away = folder + "/away", outside = folder + "/outside";
    const std::string item = dir + "/item", missing = dir + "/missing";
    user.folder().write("disk/dir/item", "staged");
    std::filesystem::create_directories(outside);
    const auto moveAway = [&] { std::filesystem::rename(dir, away); };
    const auto moveBack = [&] { std::filesystem::rename(away, dir); };
    struct Case {
        std::string name;
        std::function<void()> before; // sets the disk up for the look
        std::function<void()> afterSearch; // runs between the search of the folder and the second look at it
        std::function<void()> after; // puts everything back
        std::string path;
        PathPresence expected;
    };
    const std::vector<Case> cases {
        {"nothing moves", [] {}, [] {}, [] {}, missing, PathPresence::absent},
        {"the folder is moved away", [] {}, moveAway, moveBack, missing, PathPresence::folderAboveMoved},
        {"an empty folder stood in for it and it came back",
            [&] {
                moveAway();
                std::filesystem::create_directory(dir);
            },
            [&] {
                std::filesystem::remove(dir);
                moveBack();
            },
            [] {}, item, PathPresence::folderAboveMoved},
        {"it is swapped for a link", [] {},
            [&] {
                moveAway();
                std::filesystem::create_directory_symlink(outside, dir);
            },
            [&] {
                std::filesystem::remove(dir);
                moveBack();
            },
            missing, PathPresence::behindLink},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        each.before();
        EXPECT_EQ(diskPresenceWithHook(each.path, each.afterSearch), each.expected);
        each.after();
        EXPECT_EQ(user.folder().read("disk/dir/item"), "staged");
    }

    // The item seems gone at no look while the stand-in is put back at each: it is never vanished.
    int looks = 0;
    const PresenceProbe racing = [&](const std::string& path) {
        ++looks;
        moveAway();
        std::filesystem::create_directory(dir);
        return diskPresenceWithHook(path, [&] {
            std::filesystem::remove(dir);
            moveBack();
        });
    };
    EXPECT_FALSE(hasVanished(item, racing, [] {}));
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(user.folder().read("disk/dir/item"), "staged");
}

// Someone swaps the folder that holds staged items for a link to a folder without them, and back, as fast
// as the kernel lets them. Asked through the link the items look gone; asked as removal reaches them,
// they are there or behind a link, never vanished. A removal run in the middle of it removes some items
// and fails the rest visibly; none leaves the list as gone while it is still on disk, and nothing outside
// is touched.
TEST_F(StagingModelTest, ALinkSwappedAboveStagedItemsNeverMakesThemVanish)
{
    const std::string folder = user.folder() / "home/shared";
    const std::string dir = folder + "/dir", swap = folder + "/swap";
    constexpr int count = 200;
    std::vector<Candidate> candidates;
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        const std::string name = "item-" + std::to_string(i);
        user.folder().write("home/shared/dir/" + name, "staged");
        user.folder().write("outside/" + name, "outside");
        candidates.push_back(candidate("shared/dir/" + name));
        paths.push_back(dir + "/" + name);
    }
    std::filesystem::create_directory_symlink(user.folder() / "outside", swap);
    if (::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) != 0) {
        GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);
    }
    ::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);

    remover = std::make_shared<RealFileRemover>(home, trash, ProtectedFolders {});
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, diskPresence};
    StagingModel model(std::move(services), saves, probes, nullptr);
    model.stage(candidates);
    settleSaves();
    ASSERT_EQ(model.file().items.size(), static_cast<std::size_t>(count));
    std::vector<std::string> vanished;
    QObject::connect(&model, &StagingModel::pathsVanished,
        [&](const std::vector<std::string>& found) { vanished.insert(vanished.end(), found.begin(), found.end()); });

    std::atomic<bool> swapping {true};
    std::jthread swapper([&] {
        int swaps = 0;
        while (swapping || swaps % 2 != 0) {
            swaps += ::renameat2(AT_FDCWD, dir.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0 ? 1 : 0;
        }
    });
    int seenVanished = 0;
    for (int round = 0; round < 20; ++round) {
        for (const std::string& path : paths) {
            seenVanished += hasVanished(path, diskPresence) ? 1 : 0;
        }
    }
    model.pruneVanished();
    settleSaves();
    runToEnd(model, paths, RemovalMethod::deletePermanently);
    swapping = false;
    swapper.join();

    EXPECT_EQ(seenVanished, 0);
    EXPECT_THAT(vanished, IsEmpty());
    const StagingModel::Report& report = *model.lastReport();
    EXPECT_EQ(report.removedCount + static_cast<std::int64_t>(report.failures.size()), count);
    for (const StagingModel::ReportFailure& failure : report.failures) {
        EXPECT_EQ(failure.message, QString::fromUtf8(platform::linkAboveItemMessage)) << failure.path;
        EXPECT_TRUE(std::filesystem::exists(failure.path)) << failure.path;
        EXPECT_TRUE(model.failures().contains(failure.path)) << failure.path;
    }
    int onDisk = 0;
    for (const std::string& path : paths) {
        onDisk += std::filesystem::exists(path) ? 1 : 0;
    }
    EXPECT_EQ(onDisk, static_cast<int>(report.failures.size()));
    EXPECT_EQ(model.file().items.size(), report.failures.size());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(user.folder().read("outside/item-" + std::to_string(i)), "outside") << i;
    }
}

// The same with the link left in place: the item stays staged, and its removal is a failure the user sees.
TEST_F(StagingModelTest, AStagedItemBehindALinkStaysAndItsRemovalFails)
{
    const std::string item = user.folder().write("home/shared/dir/item", "staged");
    user.folder().write("outside/other", "outside");
    remover = std::make_shared<RealFileRemover>(home, trash, ProtectedFolders {});
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, diskPresence};
    StagingModel model(std::move(services), saves, probes, nullptr);
    model.stage({candidate("shared/dir/item")});
    settleSaves();
    std::filesystem::rename(home + "/shared/dir", home + "/shared/dir.real");
    std::filesystem::create_directory_symlink(user.folder() / "outside", home + "/shared/dir");

    model.pruneVanished();
    settleSaves();
    EXPECT_THAT(storedPaths(model.file()), ElementsAre("~/shared/dir/item"));
    EXPECT_FALSE(model.notice());

    for (const RemovalMethod method : {RemovalMethod::moveToTrash, RemovalMethod::deletePermanently}) {
        runToEnd(model, {item}, method);
        EXPECT_THAT(model.lastReport()->failures,
            ElementsAre(StagingModel::ReportFailure {item, QString::fromUtf8(platform::linkAboveItemMessage)}));
        EXPECT_EQ(model.failures().at(item).message, QString::fromUtf8(platform::linkAboveItemMessage));
        EXPECT_THAT(storedPaths(model.file()), ElementsAre("~/shared/dir/item"));
        EXPECT_FALSE(model.notice());
    }
    EXPECT_EQ(user.folder().read("home/shared/dir.real/item"), "staged");
    EXPECT_EQ(user.folder().read("outside/other"), "outside");
}

TEST_F(StagingModelTest, ARunRemovesWhatItCanAndReportsTheRest)
{
    const std::string a = home + "/a.bin", b = home + "/b.bin", c = home + "/c.bin";
    const auto recording = std::make_shared<RecordingFileRemover>(std::set<std::string> {b});
    remover = recording;
    auto model = makeModel();
    model->stage({candidate("a.bin", 10), candidate("b.bin", 20), candidate("c.bin", 30)});

    std::vector<StagingModel::Progress> progress;
    QObject::connect(model.get(), &StagingModel::progressChanged, [&] {
        if (model->progress()) {
            progress.push_back(*model->progress());
        }
    });
    std::optional<std::vector<std::string>> removed;
    QObject::connect(
        model.get(), &StagingModel::pathsRemoved, [&](const std::vector<std::string>& paths) { removed = paths; });

    runToEnd(*model, {a, b, c}, RemovalMethod::deletePermanently);

    EXPECT_FALSE(model->progress());
    // One item at a time, however many outcomes arrive together.
    EXPECT_THAT(progress,
        ElementsAre(StagingModel::Progress {0, 3}, StagingModel::Progress {1, 3}, StagingModel::Progress {2, 3},
            StagingModel::Progress {3, 3}));
    EXPECT_THAT(recording->removals(),
        ElementsAre(RecordingFileRemover::Removal {a, RemovalMethod::deletePermanently},
            RecordingFileRemover::Removal {c, RemovalMethod::deletePermanently}));
    ASSERT_TRUE(model->lastReport());
    const StagingModel::Report& report = *model->lastReport();
    EXPECT_EQ(report.method, RemovalMethod::deletePermanently);
    EXPECT_EQ(report.removedCount, 2);
    EXPECT_EQ(report.removedBytes, 40);
    EXPECT_EQ(report.emptiedFromTrash, 0);
    EXPECT_THAT(report.failures,
        ElementsAre(StagingModel::ReportFailure {b, QStringLiteral("Couldn\u2019t remove this item (simulated).")}));
    EXPECT_EQ(model->failures().at(b),
        (StagingModel::Failure {QStringLiteral("Couldn\u2019t remove this item (simulated)."), false}));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/b.bin"));
    EXPECT_EQ(savedPaths(), storedPaths(model->file()));
    ASSERT_TRUE(removed);
    EXPECT_THAT(*removed, ElementsAre(a, c));

    model->unstage({b}); // clears the failure with the item
    EXPECT_THAT(model->failures(), IsEmpty());
}

TEST_F(StagingModelTest, PermissionFailuresAskForTheOwnerOrThePermissions)
{
    const std::string direct = home + "/direct", nested = home + "/nested", other = home + "/other";
    const auto throwing = std::make_shared<ThrowingRemover>(std::map<std::string, std::function<void()>> {
        {direct,
            [] { throw RemovalFailure("Permission denied here.", std::error_code(EACCES, std::generic_category())); }},
        {nested,
            [] {
                try {
                    throw std::system_error(EPERM, std::generic_category());
                } catch (...) {
                    std::throw_with_nested(std::runtime_error("Couldn't move it."));
                }
            }},
        {other, [] { throw RemovalFailure("Disk on fire.", std::error_code(EIO, std::generic_category())); }},
    });
    remover = throwing;
    auto model = makeModel();
    model->stage({candidate("direct"), candidate("nested"), candidate("other")});

    runToEnd(*model, {direct, nested, other}, RemovalMethod::moveToTrash);

    const QString permission = QString::fromUtf8(platform::texts::removalPermissionDenied);
    EXPECT_EQ(model->failures().at(direct), (StagingModel::Failure {permission, true}));
    EXPECT_EQ(model->failures().at(nested), (StagingModel::Failure {permission, true}));
    EXPECT_EQ(model->failures().at(other), (StagingModel::Failure {QStringLiteral("Disk on fire."), false}));
    // The report keeps what the system said.
    EXPECT_THAT(model->lastReport()->failures,
        ElementsAre(StagingModel::ReportFailure {direct, "Permission denied here."},
            StagingModel::ReportFailure {nested, "Couldn't move it."},
            StagingModel::ReportFailure {other, "Disk on fire."}));
    EXPECT_EQ(model->file().items.size(), 3u);
}

// A staged folder that holds one its user cannot open (another user's database folder): the real removal,
// run in a child as an unprivileged user (root opens everything), moves it, or, with a file system mounted
// below that folder or no mount table to read, leaves it with words of its own, which the staged row shows
// as they are: the permission text would send the user to the folder above, which is theirs. The model is
// given what the real removal threw, as it threw it.
TEST_F(StagingModelTest, AFolderHoldingOneItsUserCannotOpenIsMovedOrTellsWhyOnItsRow)
{
    struct Case {
        std::string name;
        std::string mountAt; // below the home: a tmpfs there; empty for none
        bool hideProc = false;
        QString row = {}; // the row's failure; empty when the item goes
    };
    const std::vector<Case> cases {
        {"nothing is mounted there", ""},
        {"a file system is mounted below it", "project/pg data/run", false,
            QStringLiteral("“project” holds another file system mounted at “pg data/run”, inside “pg data”, a "
                           "folder you can’t open. It was left alone; nothing was moved to the Trash.")},
        {"the mount table cannot be read", "", true,
            QStringLiteral("Couldn’t move “project” to the Trash: “pg data” in it is a folder you can’t open, and "
                           "the mount table can’t be read (No such file or directory) to tell whether another file "
                           "system is mounted inside it. Nothing was moved.")},
    };
    const std::string item = home + "/project";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(item);
        std::filesystem::remove_all(trash.homeTrash());
        user.folder().write("home/project/pg data/base/table", "rows");
        std::filesystem::create_directories(item + "/pg data/run");
        if (::geteuid() == 0) {
            std::filesystem::permissions(user.folder().path(), std::filesystem::perms(0711));
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
                ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0);
            }
            ASSERT_EQ(::lchown(home.c_str(), 65534, 65534), 0);
        }
        std::filesystem::permissions(item + "/pg data", std::filesystem::perms::none);
        std::function<bool()> mount;
        if (!c.mountAt.empty() || c.hideProc) {
            mount = [&] {
                const std::string at = home + "/" + c.mountAt;
                return (c.mountAt.empty() || ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0)
                    && (!c.hideProc || ::mount("none", "/proc", "tmpfs", 0, "size=64k") == 0);
            };
        }
        // The child says the errno and the words of what it threw.
        const testing::ChildAnswer answer = testing::runUnprivilegedWithMounts(mount, [&](std::string& said) {
            try {
                RealFileRemover(home, platform::Trash(trash.homeTrash(), static_cast<std::uint32_t>(::getuid())), {})
                    .remove(item, RemovalMethod::moveToTrash);
                return 0;
            } catch (const RemovalFailure& failure) {
                said = std::to_string(failure.code().value()) + " " + failure.what();
                return failure.code().category() == std::generic_category() ? 11 : 12;
            }
        });
        for (const std::string& locked : {item + "/pg data", trash.homeTrash() + "/files/project/pg data"}) {
            if (std::filesystem::exists(std::filesystem::symlink_status(locked))) {
                std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
            }
        }
        if (answer.status == 101) {
            GTEST_SKIP() << "a private mount namespace needs rights this machine does not give";
        }
        ASSERT_TRUE(answer.status == 0 || answer.status == 11) << answer.status << " " << answer.said;
        std::map<std::string, std::function<void()>> throwers;
        if (answer.status == 11) {
            const std::size_t space = answer.said.find(' ');
            const int code = std::stoi(answer.said.substr(0, space));
            const std::string words = answer.said.substr(space + 1);
            throwers.emplace(
                item, [code, words] { throw RemovalFailure(words, std::error_code(code, std::generic_category())); });
        }
        remover = std::make_shared<ThrowingRemover>(std::move(throwers));
        auto model = makeModel();
        model->stage({candidate("project")});

        runToEnd(*model, {item}, RemovalMethod::moveToTrash);

        if (c.row.isEmpty()) {
            EXPECT_EQ(answer.status, 0) << answer.said;
            EXPECT_THAT(model->failures(), IsEmpty());
            EXPECT_EQ(user.folder().read("home/.local/share/Trash/files/project/pg data/base/table"), "rows");
            continue;
        }
        EXPECT_EQ(model->failures().at(item), (StagingModel::Failure {c.row, false}));
        EXPECT_EQ(user.folder().read("home/project/pg data/base/table"), "rows");
    }
}

TEST_F(StagingModelTest, ItemsInTheTrashAreDeletedFromIt)
{
    const auto recording = std::make_shared<RecordingFileRemover>();
    remover = recording;
    auto model = makeModel();
    const std::string trashed = trash.homeTrash() + "/files/old.iso";
    model->commit(model->file().adding(
        {StagedItem {abbreviateHome(trashed, home), now, 50, false, std::nullopt, SafetyClass::unknown}}));

    runToEnd(*model, {trashed}, RemovalMethod::moveToTrash);

    EXPECT_THAT(
        recording->removals(), ElementsAre(RecordingFileRemover::Removal {trashed, RemovalMethod::deletePermanently}));
    EXPECT_EQ(model->lastReport()->method, RemovalMethod::moveToTrash);
    EXPECT_EQ(model->lastReport()->emptiedFromTrash, 1);
    EXPECT_EQ(model->lastReport()->removedBytes, 50);
}

TEST_F(StagingModelTest, ARunRemovesOnlyWhatIsStillStagedAndAllowed)
{
    const auto recording = std::make_shared<RecordingFileRemover>();
    remover = recording;
    auto model = makeModel();
    model->stage({candidate("Caches")});
    // Written by something else: a protected folder and a folder inside a staged one.
    model->commit(model->file().adding({StagedItem {"~/Documents", now, 1, true, std::nullopt, SafetyClass::unknown}}));
    std::vector<std::string> removed {"unset"};
    QObject::connect(
        model.get(), &StagingModel::pathsRemoved, [&](const std::vector<std::string>& paths) { removed = paths; });

    runToEnd(*model, {home + "/Documents", home + "/Caches/inner", home + "/never-staged"}, RemovalMethod::moveToTrash);

    EXPECT_THAT(recording->removals(), IsEmpty());
    EXPECT_EQ(model->lastReport()->removedCount, 0);
    EXPECT_EQ(model->lastReport()->removedBytes, 0);
    ASSERT_EQ(model->lastReport()->failures.size(), 3u);
    EXPECT_THAT(model->lastReport()->failures[0].message.toStdString(), ::testing::HasSubstr("system or top-level"));
    EXPECT_EQ(model->lastReport()->failures[1].message,
        QStringLiteral("This item is no longer staged, so Bytemere left it in place."));
    EXPECT_THAT(removed, IsEmpty());
    EXPECT_FALSE(model->progress());
}

TEST_F(StagingModelTest, NothingChangesTheListWhileARunIsUnderWay)
{
    const auto gate = std::make_shared<GateRemover>();
    remover = gate;
    auto model = makeModel();
    model->stage({candidate("a"), candidate("b"), candidate("gone")});
    settleSaves();
    presence[home + "/gone"] = PathPresence::absent;
    const StagingFile before = model->file();
    const std::optional<StagingModel::Report> noReport;

    model->remove({}, RemovalMethod::moveToTrash);
    EXPECT_FALSE(model->isRemoving());

    model->remove({home + "/a"}, RemovalMethod::moveToTrash);
    ASSERT_TRUE(model->isRemoving());
    gate->waitUntilEntered(1);
    model->remove({home + "/b"}, RemovalMethod::moveToTrash);
    EXPECT_FALSE(model->stage({candidate("c")}));
    EXPECT_FALSE(model->unstage({home + "/b"}));
    EXPECT_FALSE(model->unstageAll());
    EXPECT_FALSE(model->commit(StagingFile::empty()));
    model->pruneVanished();
    model->reconcile();
    settleSaves();
    EXPECT_EQ(model->file(), before);
    EXPECT_EQ(model->progress(), (StagingModel::Progress {0, 1}));

    gate->allow(1);
    ASSERT_TRUE(testing::waitForSignal(model.get(), &StagingModel::removalFinished));
    EXPECT_THAT(gate->removedPaths(), ElementsAre(home + "/a"));
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/b", "~/gone"));
}

TEST_F(StagingModelTest, ARunWhereEverythingFailsStillEnds)
{
    remover = std::make_shared<RecordingFileRemover>(std::set<std::string> {home + "/a"});
    auto model = makeModel();
    model->stage({candidate("a")});
    std::optional<std::vector<std::string>> removed;
    QObject::connect(
        model.get(), &StagingModel::pathsRemoved, [&](const std::vector<std::string>& paths) { removed = paths; });

    runToEnd(*model, {home + "/a"}, RemovalMethod::moveToTrash);

    EXPECT_FALSE(model->progress());
    EXPECT_EQ(model->lastReport()->removedCount, 0);
    ASSERT_TRUE(removed);
    EXPECT_THAT(*removed, IsEmpty());
}

TEST_F(StagingModelTest, StoppingEndsTheRunAfterTheCurrentItem)
{
    const auto gate = std::make_shared<GateRemover>();
    remover = gate;
    auto model = makeModel();
    model->stage({candidate("1"), candidate("2"), candidate("3")});

    model->remove({home + "/1", home + "/2", home + "/3"}, RemovalMethod::moveToTrash);
    gate->waitUntilEntered(1);
    model->stopRemoval();
    gate->allow(1);
    ASSERT_TRUE(testing::waitForSignal(model.get(), &StagingModel::removalFinished));

    EXPECT_EQ(model->lastReport()->removedCount, 1);
    EXPECT_THAT(storedPaths(model->file()), ElementsAre("~/2", "~/3"));
    EXPECT_FALSE(model->progress());
}

TEST_F(StagingModelTest, QuittingHalfwayKeepsTheStoreTrueToTheDisk)
{
    const auto gate = std::make_shared<GateRemover>();
    remover = gate;
    auto model = makeModel();
    model->stage({candidate("1"), candidate("2"), candidate("3"), candidate("4")});

    model->remove({home + "/1", home + "/2", home + "/3", home + "/4"}, RemovalMethod::moveToTrash);
    gate->allow(1);
    gate->waitUntilEntered(2);
    model->stopRemoval();
    gate->allow(2);
    model.reset(); // joins the worker; nothing ran the event loop, so no result reached the model

    EXPECT_THAT(gate->removedPaths(), ElementsAre(home + "/1", home + "/2"));
    EXPECT_THAT(savedPaths(), ElementsAre("~/3", "~/4"));
}

TEST_F(StagingModelTest, TheRealRemoverInATemporaryHome)
{
    remover = std::make_shared<RealFileRemover>(home, trash, ProtectedFolders {});
    const std::string kept = user.folder().write("home/Downloads/big.iso", "iso");
    const std::string gone = user.folder().write("home/Downloads/gone.zip", "zip");
    const std::string cache = user.folder().write("home/.cache/thumbs/1.png", "png");
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, diskPresence};
    auto model = std::make_unique<StagingModel>(std::move(services), saves, probes, nullptr);
    model->stage(
        {candidate("Downloads/big.iso", 3), candidate("Downloads/gone.zip", 3), candidate(".cache/thumbs", 3)});
    std::filesystem::remove(gone);

    runToEnd(*model, {kept, gone, home + "/.cache/thumbs"}, RemovalMethod::moveToTrash);

    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_TRUE(std::filesystem::exists(trash.homeTrash() + "/files/big.iso"));
    EXPECT_FALSE(std::filesystem::exists(cache));
    EXPECT_EQ(model->lastReport()->removedCount, 2);
    EXPECT_THAT(model->lastReport()->failures, IsEmpty());
    EXPECT_THAT(model->failures(), IsEmpty());
    EXPECT_THAT(savedPaths(), IsEmpty());
    ASSERT_TRUE(model->notice());
    EXPECT_EQ(model->notice()->title, QStringLiteral("\u201Cgone.zip\u201D is no longer on disk"));
}

TEST_F(StagingModelTest, TheListOpenedAfterADeletionOnTheRealDiskTellsTheSame)
{
    const std::string gone = user.folder().write("home/Downloads/gone.zip", "zip");
    user.folder().write("home/Downloads/kept.zip", "zip");
    StagingModel::Services services {
        StagingStore(storePath), remover, home, trash, {}, [this] { return now; }, diskPresence};
    StagingModel model(std::move(services), saves, probes, nullptr);
    model.stage({candidate("Downloads/gone.zip", 3), candidate("Downloads/kept.zip", 3)});
    std::filesystem::remove(gone);

    model.pruneVanished();

    EXPECT_THAT(savedPaths(), ElementsAre("~/Downloads/kept.zip"));
    ASSERT_TRUE(model.notice());
    EXPECT_EQ(model.notice()->title, QStringLiteral("\u201Cgone.zip\u201D is no longer on disk"));
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// A removal that runs until it is asked to stop, as deleting a huge folder would, then fails as stopped.
class EndlessRemover final : public FileRemover {
public:
    void remove(const std::string& /*path*/, RemovalMethod /*method*/) override { }

    void remove(const std::string& /*path*/, RemovalMethod /*method*/, std::stop_token stop) override
    {
        std::unique_lock lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        std::condition_variable_any wait;
        wait.wait(lock, stop, [] { return false; });
        throw std::runtime_error("stopped");
    }

    void waitUntilEntered()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
};

TEST_F(StagingModelTest, QuittingStopsALongRemovalInsideItsItemAndKeepsTheRestStaged)
{
    auto endless = std::make_shared<EndlessRemover>();
    remover = endless;
    auto model = makeModel();
    model->stage({candidate("huge"), candidate("next")});
    model->remove({home + "/huge", home + "/next"}, RemovalMethod::deletePermanently);
    endless->waitUntilEntered();
    model.reset(); // returns only because the item under way stops when asked
    EXPECT_EQ(savedPaths(), (std::vector<std::string> {"~/huge", "~/next"}));
}

} // namespace
} // namespace bytemere
