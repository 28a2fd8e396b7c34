/*
 * Checks QuickLookController, which sends each request either to the platform's system previewer
 * or to the app's own PeekPanel. A request arrives through show, toggle or refresh. The controller
 * looks at the disk on a PeekLoader worker, probes the system previewer for a single file, then
 * presents the result and emits presented. A scripted previewer holds each probe answer until the
 * test releases it, so overtaken requests and cached answers can be checked. WorkGate-stalled disk
 * checks confirm that nothing runs on the interface thread and that destruction does not wait. The
 * fixture points HOME, the XDG folders and TMPDIR into a temporary home.
 */
#include "PeekTestSupport.h"
#include "app/browse/PeekLoader.h"
#include "app/browse/PeekPanel.h"
#include "app/browse/PeekView.h"
#include "app/browse/QuickLookController.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/FolderPeek.h"
#include "app/model/desktop/DefaultApplication.h"
#include "app/model/desktop/SystemPreviewer.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/FileRevealer.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A system previewer that answers probes only when the test says so.
class ScriptedPreviewer final : public SystemPreviewer {
public:
    bool isAvailable() const override { return true; }
    // The path is recorded and the callback stored without an answer, so the test decides later,
    // through answer, when and how each probe resolves.
    void probe(const std::string& path, std::function<void(bool)> answer) override
    {
        probed.push_back(path);
        pending.push_back(std::move(answer));
    }
    // Keeps the paths of the latest call and counts calls, so a test can tell one presentation
    // from several.
    void show(const std::vector<std::string>& paths) override
    {
        shown = paths;
        ++shows;
        visible = true;
    }
    void close() override { visible = false; }
    bool isVisible() const override { return visible; }

    // The index follows the order of the probes, and at() throws for an index past them.
    void answer(std::size_t index, bool canPreview) { pending.at(index)(canPreview); }

    std::vector<std::string> probed;
    std::vector<std::function<void(bool)>> pending;
    std::vector<std::string> shown;
    int shows = 0;
    bool visible = false;
};

class QuickLookControllerTest : public ::testing::Test {
protected:
    QuickLookControllerTest()
    {
        testing::peekApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    [[nodiscard]] EnvironmentMap environment() const
    {
        // Every location the model resolves from the environment lands inside the temporary home.
        return {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"},
            {"XDG_DATA_DIRS", home_.folder() / "share"}, {"XDG_CONFIG_HOME", home_.folder() / "config"}};
    }

    // A normal launch: the peeks read the real (temporary) disk.
    [[nodiscard]] std::unique_ptr<AppModel> makeModel() const
    {
        // The scanned tree is an in-memory one holding only the home directory.
        auto fileSystem = std::make_shared<const InMemoryFileSystem>(
            VirtualFSBuilder(home_.home(), 1).directory(home_.home()).build());
        return std::make_unique<AppModel>(AppPaths::fromEnvironment(environment()), fileSystem, 1'700'000'000);
    }

    [[nodiscard]] std::unique_ptr<AppModel> makeDemonstration() const
    {
        EnvironmentMap env = environment();
        // This variable selects the named demonstration fixture, so the model runs in
        // demonstration mode.
        env["BYTEMERE_FIXTURE"] = "busy-developer";
        return AppModel::makeFromEnvironment(env);
    }

    [[nodiscard]] std::unique_ptr<QuickLookController> makeController(AppModel& app, SystemPreviewer& previewer) const
    {
        // Uses the default MIME folders and empty PeekActions, with no parent window.
        return std::make_unique<QuickLookController>(app, previewer, MimeAssociationFolders {}, PeekActions {});
    }

    [[nodiscard]] PeekItem file(const std::string& name, const std::string& bytes = "text") const
    {
        // Writes a real file, but reports 4096 bytes whatever its content.
        return PeekItem {home_.folder().write(name, bytes), name, false, 4096, 1, std::nullopt, false};
    }

    [[nodiscard]] PeekItem folder(const std::string& name) const
    {
        const std::string path = home_.folder() / name;
        // The folder is created on disk, so the disk check finds a real directory.
        std::filesystem::create_directories(path);
        return PeekItem {path, name, true, 4096, 1, std::nullopt, false};
    }

    static void showAndWait(QuickLookController& controller, const std::vector<PeekItem>& items)
    {
        controller.show(items);
        ASSERT_TRUE(testing::waitForSignal(&controller, &QuickLookController::presented));
    }

    static const PeekItem& shownItem(const QuickLookController& controller)
    {
        // This requires an existing panel, since the returned pointer is dereferenced without a
        // check.
        return controller.peekPanel()->view()->state().item;
    }

    testing::TemporaryHome home_;
};

TEST_F(QuickLookControllerTest, WithoutASystemPreviewerThePeekPanelServesEveryRequest)
{
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    // The panel is created only by the first request that needs it.
    EXPECT_EQ(controller->peekPanel(), nullptr);

    const PeekItem first = file("a.txt");
    // With no system previewer, the peek panel shows the first of two files, and its title is that
    // file's name.
    showAndWait(*controller, {first, file("b.txt")});
    ASSERT_NE(controller->peekPanel(), nullptr);
    EXPECT_TRUE(controller->isPeekPanelVisible());
    EXPECT_EQ(shownItem(*controller), first);
    EXPECT_EQ(controller->peekPanel()->windowTitle(), QStringLiteral("a.txt"));

    const PeekItem folderItem = folder("src");
    showAndWait(*controller, {folderItem});
    EXPECT_EQ(shownItem(*controller), folderItem);
    EXPECT_EQ(controller->peekPanel()->view()->area(), PeekArea::folder);
}

TEST_F(QuickLookControllerTest, TheDesktopsRevealShowsTheItemItselfInTheFileManager)
{
    class RecordingRevealer final : public FileRevealer {
    public:
        // Records the paths of every reveal call.
        void reveal(const std::vector<std::string>& paths) override { revealed.push_back(paths); }
        std::vector<std::vector<std::string>> revealed;
    };
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    RecordingRevealer revealer;
    // desktopDefaults connects the panel's reveal button to this revealer.
    QuickLookController controller(*app, previewer, MimeAssociationFolders {}, PeekActions::desktopDefaults(revealer));
    const PeekItem item = file("report.txt");
    showAndWait(controller, {item});
    auto* reveal = controller.peekPanel()->findChild<QPushButton*>(QStringLiteral("peekReveal"));
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    // One reveal call is made, naming the item's path and nothing else.
    EXPECT_EQ(revealer.revealed, std::vector<std::vector<std::string>> {{item.path}});
}

TEST_F(QuickLookControllerTest, DemonstrationDataNeverReachesTheSystemPreviewer)
{
    const auto app = makeDemonstration();
    ScriptedPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    const PeekItem item {
        "/Users/dev/Documents/Tax Return 2026.pdf", "Tax Return 2026.pdf", false, 1, 1, std::nullopt, false};
    // Two items would otherwise go to the system previewer. Here neither is probed nor shown, and
    // the panel shows nothing.
    showAndWait(*controller, {item, item});
    EXPECT_TRUE(previewer.probed.empty());
    EXPECT_FALSE(previewer.visible);
    EXPECT_EQ(controller->peekPanel()->view()->area(), PeekArea::nothingToShow);
}

TEST_F(QuickLookControllerTest, RoutesBetweenTheSystemPreviewerAndThePeekPanel)
{
    const auto app = makeModel();
    ScriptedPreviewer previewer;
    const auto controller = makeController(*app, previewer);

    // Two folders: the system previewer with both.
    const PeekItem one = folder("one");
    const PeekItem two = folder("two");
    showAndWait(*controller, {one, two});
    EXPECT_EQ(previewer.shown, (std::vector<std::string> {one.path, two.path}));
    // panelItems reports the same list that was handed to the previewer.
    EXPECT_EQ(controller->panelItems(), previewer.shown);

    // One folder: the peek panel, and the system panel is closed.
    showAndWait(*controller, {one});
    EXPECT_FALSE(previewer.visible);
    EXPECT_TRUE(controller->isPeekPanelVisible());

    // Placeholders are dropped: two of them and a file leave the file alone.
    PeekItem placeholder = file("cloud.txt");
    placeholder.isDataless = true;
    const PeekItem plain = file("plain.txt");
    // With both placeholders filtered out, the one real file goes to the system previewer. The
    // final check finds no probe, so it was shown without one.
    showAndWait(*controller, {placeholder, placeholder, plain});
    EXPECT_EQ(previewer.shown, std::vector<std::string> {plain.path});
    EXPECT_FALSE(controller->isPeekPanelVisible());

    // Only placeholders, or a file that is gone: the peek panel for the first item.
    showAndWait(*controller, {placeholder, placeholder, placeholder});
    EXPECT_EQ(shownItem(*controller), placeholder);
    PeekItem gone = plain;
    gone.path = home_.folder() / "gone.txt";
    // A file missing from disk also goes to the peek panel.
    showAndWait(*controller, {gone});
    EXPECT_EQ(shownItem(*controller), gone);
    EXPECT_TRUE(previewer.probed.empty());
}

TEST_F(QuickLookControllerTest, ASingleFileIsProbedOnceAndOnlyTheLatestRequestPresents)
{
    const auto app = makeModel();
    ScriptedPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    // Ten zero bytes make a file that the previewer will be told it cannot preview.
    const PeekItem icon = file("icon-only.bin", std::string(10, '\0'));
    const PeekItem picture = file("picture.png");

    // The probe follows the look at the disk, which a worker makes.
    controller->show({icon});
    // The probe is sent only after the worker's disk check, so the test polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewer.probed.size() == 1; }));
    controller->show({picture});
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewer.probed.size() == 2; }));

    // The latest request's probe answers yes, so the picture is shown at once.
    previewer.answer(1, true);
    EXPECT_EQ(previewer.shown, std::vector<std::string> {picture.path});
    // The overtaken request's answer is cached but presents nothing.
    previewer.answer(0, false);
    EXPECT_EQ(controller->peekPanel(), nullptr);
    EXPECT_EQ(previewer.shown, std::vector<std::string> {picture.path});

    // The cached no for the icon avoids a second probe, closes the system previewer and sends the
    // file to the peek panel.
    showAndWait(*controller, {icon});
    EXPECT_EQ(previewer.probed.size(), 2U);
    EXPECT_FALSE(previewer.visible);
    EXPECT_EQ(shownItem(*controller), icon);
}

TEST_F(QuickLookControllerTest, TheDiskIsAskedOnAWorkerAndAnOvertakenAnswerPresentsNothing)
{
    const auto app = makeModel();
    ScriptedPreviewer previewer;
    testing::WorkGate stalledMount;
    std::atomic<bool> askedOnTheInterfaceThread = false;
    // Reads return empty facts. The extra function is the disk check; it records whether it ran on
    // the interface thread and blocks at the gate.
    auto* loader = new PeekLoader([](const PeekItem&) { return PeekFacts {}; }, PeekLoader::defaultThreadCount, nullptr,
        [pass = stalledMount.pass(), &askedOnTheInterfaceThread](const std::string&) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                askedOnTheInterfaceThread = true;
            }
            pass.wait();
            return true;
        });
    auto controller = std::make_unique<QuickLookController>(
        *app, previewer, MimeAssociationFolders {}, PeekActions {}, nullptr, nullptr, loader);
    // Parenting the loader to the controller makes the controller delete it.
    loader->setParent(controller.get());
    const PeekItem a = folder("a");
    const PeekItem b = folder("b");

    // The look at the disk stalls, and the window goes on.
    controller->show({a, b});
    // Processing events lets whatever work the request queued start.
    QCoreApplication::processEvents();
    ASSERT_TRUE(stalledMount.waitUntilReached());
    QCoreApplication::processEvents();
    // While the disk check is stalled, nothing is presented.
    EXPECT_TRUE(previewer.shown.empty());
    EXPECT_EQ(controller->peekPanel(), nullptr);

    // A newer request overtakes it: only the newer one presents.
    controller->show({b, a});
    QCoreApplication::processEvents();
    // Both requests' disk checks are now waiting at the gate.
    ASSERT_TRUE(stalledMount.waitUntilReached(2));
    testing::SignalCount presented(controller.get(), &QuickLookController::presented);
    stalledMount.open();
    // presented fires for both requests, but show is called once, with the newer order b then a.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presented.count() == 2; }));
    EXPECT_EQ(previewer.shown, (std::vector<std::string> {b.path, a.path}));
    EXPECT_EQ(previewer.shows, 1);
    // No disk check ran on the interface thread.
    EXPECT_FALSE(askedOnTheInterfaceThread);
}

TEST_F(QuickLookControllerTest, GoingAwayWithALookAtTheDiskStalledWaitsForNothing)
{
    const auto app = makeModel();
    ScriptedPreviewer previewer;
    testing::WorkGate stalledMount;
    {
        // The loader's disk check blocks at the gate, and the loader is parented to the controller
        // below, so both go at the end of this scope.
        auto* loader
            = new PeekLoader([](const PeekItem&) { return PeekFacts {}; }, PeekLoader::defaultThreadCount, nullptr,
                [pass = stalledMount.pass()](const std::string&) {
                    pass.wait();
                    return true;
                });
        QuickLookController controller(
            *app, previewer, MimeAssociationFolders {}, PeekActions {}, nullptr, nullptr, loader);
        loader->setParent(&controller);
        controller.show({file("a.txt"), file("b.txt")});
        QCoreApplication::processEvents();
        ASSERT_TRUE(stalledMount.waitUntilReached());
    }
    // The stalled check is released only after the controller and loader have been destroyed.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
    // The released check presents nothing.
    EXPECT_TRUE(previewer.shown.empty());
}

TEST_F(QuickLookControllerTest, RefreshFollowsTheSelectionOnlyWhileAPanelIsOpen)
{
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    const PeekItem a = file("a.txt");
    const PeekItem b = file("b.txt");

    // With no panel open, refresh does nothing and no panel is created.
    controller->refresh({a});
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->peekPanel(), nullptr);

    // Toggling with a selection opens a panel and returns true.
    EXPECT_TRUE(controller->toggle({a}));
    ASSERT_TRUE(testing::waitForSignal(controller.get(), &QuickLookController::presented));
    controller->refresh({b});
    ASSERT_TRUE(testing::waitForSignal(controller.get(), &QuickLookController::presented));
    EXPECT_EQ(shownItem(*controller), b);
    // An empty selection leaves the shown item unchanged.
    controller->refresh({});
    EXPECT_EQ(shownItem(*controller), b);

    // Toggling closes the open panel and returns true. The next toggle has nothing to close and
    // returns false.
    EXPECT_TRUE(controller->toggle({}));
    EXPECT_FALSE(controller->isPeekPanelVisible());
    EXPECT_FALSE(controller->toggle({}));
    // Once the panel is closed, refresh no longer opens it.
    controller->refresh({a});
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->isPeekPanelVisible());
}

TEST_F(QuickLookControllerTest, ToggleCancelsARequestStillInFlight)
{
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    const PeekItem a = file("a.txt");
    showAndWait(*controller, {a});
    // b's request is still in flight when toggle closes the panel.
    controller->show({file("b.txt")});
    EXPECT_TRUE(controller->toggle({a}));
    // The cancelled request still emits presented, but the panel stays closed.
    ASSERT_TRUE(testing::waitForSignal(controller.get(), &QuickLookController::presented));
    EXPECT_FALSE(controller->isPeekPanelVisible());
}

TEST_F(QuickLookControllerTest, ThePanelGoesWithWhicheverOfControllerAndWindowGoesFirst)
{
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    const PeekItem item = file("a.txt");
    {
        QWidget window;
        QPointer<PeekPanel> panel;
        {
            // The controller is destroyed first, and the QPointer shows that its panel went with
            // it.
            QuickLookController controller(*app, previewer, MimeAssociationFolders {}, PeekActions {}, &window);
            showAndWait(controller, {item});
            panel = controller.peekPanel();
            ASSERT_FALSE(panel.isNull());
        }
        EXPECT_TRUE(panel.isNull());
    }
    auto window = std::make_unique<QWidget>();
    QuickLookController controller(*app, previewer, MimeAssociationFolders {}, PeekActions {}, window.get());
    showAndWait(controller, {item});
    // The window is destroyed first. The controller then reports no panel and nothing visible.
    window.reset();
    EXPECT_EQ(controller.peekPanel(), nullptr);
    EXPECT_FALSE(controller.isPeekPanelVisible());
}

// A window that counts the Escape presses that reach it.
class EscapeCounter final : public QWidget {
public:
    int escapes = 0;

protected:
    // Only Escape is counted; other keys are ignored.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            ++escapes;
        }
    }
};

TEST_F(QuickLookControllerTest, EscapeClosesTheVisiblePanelUnlessADialogIsModal)
{
    const auto app = makeModel();
    NoSystemPreviewer previewer;
    const auto controller = makeController(*app, previewer);
    EscapeCounter mainWindow;
    const auto pressEscape = [](QWidget* receiver) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers the key event synchronously to the given widget.
        QApplication::sendEvent(receiver, &escape);
    };

    showAndWait(*controller, {file("a.txt")});
    {
        QDialog dialog(&mainWindow);
        dialog.setModal(true);
        dialog.show();
        ASSERT_NE(QApplication::activeModalWidget(), nullptr);
        // While a dialog is modal, Escape reaches the window and the panel stays open.
        pressEscape(&mainWindow);
        EXPECT_TRUE(controller->isPeekPanelVisible());
        EXPECT_EQ(mainWindow.escapes, 1);
    }

    // With no modal dialog, Escape closes the panel and never reaches the window, so the count
    // stays at 1.
    pressEscape(&mainWindow);
    EXPECT_FALSE(controller->isPeekPanelVisible());
    EXPECT_EQ(mainWindow.escapes, 1);

    // Closed by its own button, the panel lets Escape through to the window.
    showAndWait(*controller, {file("b.txt")});
    controller->peekPanel()->close();
    pressEscape(&mainWindow);
    EXPECT_EQ(mainWindow.escapes, 2);
}

TEST_F(QuickLookControllerTest, FolderPeekListsTheScannedTreeAndFindsAStaleIdByPath)
{
    const auto app = makeDemonstration();
    ScanSessionModel& session = app->session();
    bool done = false;
    session.scanWithCompletion(app->launchFixture()->rootPath, [&] { done = true; });
    // The completion callback sets done, and the loop waits on each change of the scanning state
    // until it has run.
    while (!done) {
        ASSERT_TRUE(testing::waitForSignal(&session, &ScanSessionModel::isScanningChanged));
    }
    const DirNode* home = session.nodeForPath("/Users/dev");
    ASSERT_NE(home, nullptr);
    const DirNode* child = home->children().front();

    // The folder is named by its node id, path and total bytes.
    const PeekItem byID {home->path(), std::string(home->name()), true, home->totalBytes(), 0, home->id(), false};
    const auto entries = FolderPeek::entries(session, byID);
    ASSERT_FALSE(entries.empty());
    EXPECT_LE(entries.size(), FolderPeek::maxEntries);
    // Entries are capped at maxEntries and ordered by bytes, largest first.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        EXPECT_GE(entries[i - 1].bytes, entries[i].bytes);
    }

    // An id that now names another folder is not trusted: the path decides.
    const PeekItem stale {child->path(), std::string(child->name()), true, 0, 0, home->id(), false};
    PeekItem fresh = stale;
    fresh.nodeID = child->id();
    EXPECT_EQ(FolderPeek::entries(session, stale), FolderPeek::entries(session, fresh));
    EXPECT_NE(FolderPeek::entries(session, stale), entries);

    // A path outside the scan yields no entries.
    const PeekItem unknown {"/Users/dev/not scanned", "not scanned", true, 0, 0, std::nullopt, false};
    EXPECT_TRUE(FolderPeek::entries(session, unknown).empty());
}

} // namespace
} // namespace bytemere
