/*
 * Drives ChangeAnnouncements from a scanned demonstration home and records every message its
 * announced signal carries, then compares them with the texts expected for staging, unstaging, the
 * end of a scan and a removal. The fixture sets a US English locale first, because counts and
 * sizes in the texts are formatted with it (1,200, 587.2 MB). It then builds the app model, the
 * announcer bound to it, and the connection, in that order, so the demonstration's own scan is not
 * among the recorded messages. The static text helper is checked without a fixture, and a failed
 * removal is checked against a separately built app over an empty temporary home.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedSummary.h"
#include "app/model/windows/ChangeAnnouncements.h"

#include "tests/support/Demonstration.h"

#include <QLocale>

#include <filesystem>

#include <memory>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Members are destroyed in reverse order of declaration, so announcements_ goes before the app_ it
// was built on, and app_ before the home_ it scanned.
class ChangeAnnouncementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The scan ends before the announcer exists; the first test expects exactly one message
        // after one staging, which shows this scan's end is not recorded.
        app_ = testing::scannedDemonstration(home_, "busy-developer");
        announcements_ = std::make_unique<ChangeAnnouncements>(*app_, &reportAnnouncement);
        // Messages are appended in order, so tests read the newest with back() and count them with
        // size().
        QObject::connect(announcements_.get(), &ChangeAnnouncements::announced,
            [this](const QString& message) { told_.append(message); });
    }

    // An ASSERT inside a void helper returns only from the helper, so a caller given an unknown
    // path carries on with nothing staged.
    void stage(const char* path)
    {
        const DirNode* node = app_->session().nodeForPath(path);
        ASSERT_NE(node, nullptr) << path;
        app_->stageNodes({node});
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
    std::unique_ptr<ChangeAnnouncements> announcements_;
    QStringList told_;
};

// One path is named by its last component in curly quotes; more than one is told by their number.
TEST(ChangeAnnouncementsTexts, OneItemByItsNameSeveralByTheirNumber)
{
    EXPECT_EQ(
        ChangeAnnouncements::stagingText(true, {"/home/a/node_modules"}), QStringLiteral("Staged “node_modules”"));
    // A newline inside a name is shown as a visible line-feed symbol, so the text stays on one
    // line.
    EXPECT_EQ(ChangeAnnouncements::stagingText(false, {"/home/a/b\nc"}), QStringLiteral("Unstaged “b␊c”"));
    // This test has no fixture, so the locale is set here, before the one expectation that formats
    // a number with grouping.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ChangeAnnouncements::stagingText(false, std::vector<std::string>(1200, "/x")),
        QStringLiteral("Unstaged 1,200 items"));
}

// What the user stages and unstages is told, each change once, and so is the end of a scan.
TEST_F(ChangeAnnouncementsTest, StagingUnstagingAndTheEndOfAScan)
{
    stage("/Users/dev/src/webapp/node_modules");
    EXPECT_EQ(told_, QStringList {QStringLiteral("Staged “node_modules”")});

    // Staged again: nothing changed, nothing told.
    stage("/Users/dev/src/webapp/node_modules");
    // Staging a node that is already staged changes nothing and adds no message.
    EXPECT_EQ(told_.size(), 1);

    const DirNode* first = app_->session().nodeForPath("/Users/dev/old-projects");
    const DirNode* second = app_->session().nodeForPath("/Users/dev/Library/Application Support/Steam/steamapps");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Two nodes staged in one call give one message with their number, not one per node.
    app_->stageNodes({first, second});
    EXPECT_EQ(told_.back(), QStringLiteral("Staged 2 items"));

    // Only one of the two paths is staged, and the message names just that one, so it counts what
    // actually left staging.
    app_->staging().unstage({"/Users/dev/old-projects", "/Users/dev/not-staged"});
    EXPECT_EQ(told_.back(), QStringLiteral("Unstaged “old-projects”"));
    app_->staging().unstageAll();
    EXPECT_EQ(told_.back(), QStringLiteral("Unstaged 2 items"));
    // The count is kept so the empty unstageAll below can be shown to add nothing.
    const qsizetype before = told_.size();
    app_->staging().unstageAll(); // nothing left to unstage
    EXPECT_EQ(told_.size(), before);

    testing::scanDemonstration(*app_);
    ASSERT_FALSE(told_.isEmpty());
    // Only the start is compared: the demonstration tree yields 105 items, and the rest of the
    // text follows that count.
    EXPECT_TRUE(told_.back().startsWith(QStringLiteral("Scan finished: 105 items, "))) << told_.back().toStdString();
}

// The outcome of a removal is told as the summary writes it: what was removed, and what failed.
TEST_F(ChangeAnnouncementsTest, TheOutcomeOfARemoval)
{
    const std::string path = "/Users/dev/src/webapp/node_modules";
    stage(path.c_str());
    // Drops the staging message so told_ holds only what the removal says.
    told_.clear();
    app_->staging().remove({path}, RemovalMethod::moveToTrash);
    // Removal finishes asynchronously; waiting for removalFinished lets the report and its
    // announcement arrive before they are checked.
    ASSERT_TRUE(testing::waitForSignal(&app_->staging(), &StagingModel::removalFinished));
    ASSERT_TRUE(app_->staging().lastReport().has_value());
    EXPECT_EQ(app_->staging().lastReport()->removedCount, 1);
    // The text carries the count, the size and where the item went, as the removal summary writes
    // it.
    EXPECT_EQ(told_, QStringList {QStringLiteral("Moved 1 item (587.2 MB) to the Trash.")});
}

// Builds its own app over a temporary home with an empty work folder and its own temp folder, so
// the item to remove lies under a path the scan never saw.
TEST(ChangeAnnouncementsOnDisk, TheFailureOfARemoval)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    testing::TemporaryHome home;
    std::filesystem::create_directories(home.folder() / "tmp");
    std::filesystem::create_directories(home.home() + "/work");
    const EnvironmentMap environment {
        {"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()}, {"TMPDIR", home.folder() / "tmp"}};
    const std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    app->startScan(home.home());
    // The scan must finish before the announcer is made, so its end is not among the recorded
    // messages.
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    ChangeAnnouncements announcements(*app, &reportAnnouncement);
    QStringList told;
    QObject::connect(&announcements, &ChangeAnnouncements::announced, [&told](const QString& said) { told << said; });
    // The folder that held it is gone too, as on a volume taken away: it can't be removed and stays staged.
    const std::string gone = home.home() + "/work/unmounted/item.log";
    // No scanned node exists at that path, so the candidate is staged directly with a size of 2048
    // and a disposable safety class.
    app->staging().stage({StagingModel::Candidate {
        gone, QStringLiteral("item.log"), 2048, false, std::nullopt, SafetyClass::disposable, false}});
    // Drops whatever the staging itself told, leaving only the removal's outcome.
    told.clear();
    app->staging().remove({gone}, RemovalMethod::moveToTrash);
    ASSERT_TRUE(testing::waitForSignal(&app->staging(), &StagingModel::removalFinished));
    ASSERT_TRUE(app->staging().lastReport().has_value());
    EXPECT_EQ(app->staging().lastReport()->failures.size(), 1U);
    // A failed removal is told by how many items stayed staged; the apostrophe is the typographic
    // one the text uses.
    EXPECT_EQ(told, QStringList {QStringLiteral("1 item couldn\u2019t be removed and is still staged.")});
}

} // namespace
} // namespace bytemere
