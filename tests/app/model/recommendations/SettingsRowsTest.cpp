/*
 * Checks the helpers that turn recognizer rules and review marks into settings rows.
 * recognizerSettingsSections takes the user recognizers file, the built-in rules, a lookup of
 * matched instances per rule id and the home folder, and splits the rows into user, built-in and
 * other-system sections with switch states and matched byte totals. sortedReviewMarks and
 * reviewedDetailLine shape the reviewed list. removeReviewMark works through a full AppModel whose
 * writes the test waits for with testing::settle.
 */
#include "app/model/app/AppModel.h"
#include "app/model/recommendations/RecognizerSettingsRows.h"
#include "app/model/recommendations/ReviewedSettingsRows.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Uses the id as the title and the explanation too, so rows can be told apart by id alone.
HeuristicRule ruleNamed(const std::string& id)
{
    HeuristicRule rule;
    rule.id = id;
    rule.title = id;
    rule.explanation = id;
    return rule;
}

// The path carries the size, e.g. 1500 gives "/x/1500", so instances of different sizes also
// differ in path.
CategoryInstance instanceOf(std::int64_t bytes)
{
    CategoryInstance instance;
    instance.path = "/x/" + std::to_string(bytes);
    instance.bytes = bytes;
    return instance;
}

TEST(RecognizerSettingsRows, UserRulesThenBuiltInOnesWithSwitchesAndMatchedSizes)
{
    const std::vector<HeuristicRule> builtIn {ruleNamed("a"), ruleNamed("b"), ruleNamed("c")};
    const InstancesForRule instances = [](const std::string& id) {
        if (id == "a") {
            return std::vector<CategoryInstance> {instanceOf(1500), instanceOf(500)};
        }
        if (id == "c") {
            return std::vector<CategoryInstance> {instanceOf(0)};
        }
        return std::vector<CategoryInstance> {};
    };

    // With the empty user file there are no user rows, and every built-in switch is on.
    const RecognizerSettingsSections none
        = recognizerSettingsSections(UserRecognizersFile::empty(), builtIn, instances, "/home/u");
    EXPECT_TRUE(none.user.empty());
    ASSERT_EQ(none.builtIn.size(), 3U);
    // Rule "a" matched 1500 and 500 bytes, so its row sums them to 2000.
    EXPECT_EQ(none.builtIn[0].matchedBytes, 2000);
    EXPECT_TRUE(none.builtIn[1].isEnabled);

    // A hand-edited file may hold an id twice; the switch is off either way.
    const UserRecognizersFile file {1, {"b", "b"}, {ruleNamed("user.z"), ruleNamed("user.y")}};
    // The second field lists switched-off built-in ids and the third holds the user's own rules,
    // which come out in file order.
    const RecognizerSettingsSections sections = recognizerSettingsSections(file, builtIn, instances, "/home/u");
    ASSERT_EQ(sections.user.size(), 2U);
    EXPECT_EQ(sections.user[0].rule.id, "user.z");
    EXPECT_TRUE(sections.user[0].isUserRule);
    EXPECT_FALSE(sections.builtIn[1].isEnabled);
    EXPECT_TRUE(sections.builtIn[0].isEnabled);

    // A size text shows only for a positive total; zero and negative totals give an empty string.
    EXPECT_TRUE(matchedSizeText(0).isEmpty());
    EXPECT_TRUE(matchedSizeText(-5).isEmpty());
    EXPECT_FALSE(matchedSizeText(1).isEmpty());
    // Rule "c" matched one instance of 0 bytes, so its total stays 0 and shows no size.
    EXPECT_TRUE(matchedSizeText(sections.builtIn[2].matchedBytes).isEmpty());
}

// Rules confined to another system's folders can never match here: they come after the rest, unless
// they matched something after all.
TEST(RecognizerSettingsRows, RulesForOtherSystemsComeLast)
{
    const auto rule = [](const std::string& id, MatchSpec match) {
        HeuristicRule made = ruleNamed(id);
        made.match = std::move(match);
        return made;
    };
    using List = std::vector<std::string>;
    const std::vector<HeuristicRule> builtIn {
        rule("macos.system", {.pathPrefixes = List {"/System"}}),
        rule("linux.usr", {.pathPrefixes = List {"/usr", "/bin"}}),
        rule("user.library", {.pathPrefixes = List {"/home/u/Library/Caches"}}),
        rule("etc", {.pathPrefixes = List {"/etc", "/private/etc"}}),
        rule("node_modules", {.directoryNames = List {"node_modules"}}),
        rule("xcode.names", {.directoryNames = List {"DerivedData"}, .restrictToPrefixes = List {"/home/u/Library"}}),
        rule("apps.matched", {.pathPrefixes = List {"/Applications"}}),
        rule("librarything", {.pathPrefixes = List {"/home/u/LibraryThing"}}),
    };
    // Only "apps.matched" has a match, which keeps it in the main list even though its prefix lies
    // outside the home folder.
    const InstancesForRule instances = [](const std::string& id) {
        return id == "apps.matched" ? std::vector<CategoryInstance> {instanceOf(10)} : std::vector<CategoryInstance> {};
    };
    const RecognizerSettingsSections sections
        = recognizerSettingsSections(UserRecognizersFile::empty(), builtIn, instances, "/home/u");
    std::vector<std::string> here;
    std::vector<std::string> elsewhere;
    for (const RecognizerSettingsRow& row : sections.builtIn) {
        here.push_back(row.rule.id);
    }
    for (const RecognizerSettingsRow& row : sections.otherSystems) {
        elsewhere.push_back(row.rule.id);
    }
    // Each section keeps the input order. "librarything" stays here because "/home/u/LibraryThing"
    // only shares letters with "/home/u/Library" and is not a folder inside it.
    EXPECT_EQ(here, (List {"linux.usr", "etc", "node_modules", "apps.matched", "librarything"}));
    EXPECT_EQ(elsewhere, (List {"macos.system", "user.library", "xcode.names"}));
}

TEST(ReviewedSettingsRows, OrderAndDetailLine)
{
    const ReviewMarksFile file {1,
        {{"~/b", 1, 1, 1, std::nullopt}, {"/srv/data", 2, 1, 1, std::nullopt}, {"~/a", 3, 1, 1, std::nullopt},
            {"~/Z", 4, 1, 1, std::nullopt}}};
    std::vector<std::string> paths;
    for (const ReviewMark& mark : sortedReviewMarks(file)) {
        paths.push_back(mark.path);
    }
    // Paths sort by byte value: "/" before "~", and uppercase "Z" before lowercase "a".
    EXPECT_EQ(paths, (std::vector<std::string> {"/srv/data", "~/Z", "~/a", "~/b"}));

    const ReviewMark undated {"~/a", 0, 2'000'000, 0, std::nullopt};
    EXPECT_TRUE(reviewedDetailLine(undated).startsWith(QStringLiteral("Reviewed — at ")));
    const ReviewMark emptyNote {"~/a", 1'700'000'000, 2'000'000, 0, std::string()};
    const ReviewMark noted {"~/a", 1'700'000'000, 2'000'000, 0, std::string("kept for the demo")};
    // A note is appended after " — ". An empty note adds nothing, so that line has no dash at all.
    EXPECT_EQ(reviewedDetailLine(noted), reviewedDetailLine(emptyNote) + QStringLiteral(" — kept for the demo"));
    EXPECT_TRUE(reviewedDetailLine(emptyNote).startsWith(QStringLiteral("Reviewed ")));
    EXPECT_FALSE(reviewedDetailLine(emptyNote).contains(QStringLiteral("—")));
}

TEST(ReviewedSettingsRows, RemovingAMarkSavesOrTellsTheFailure)
{
    testing::qtApplication();
    testing::TemporaryHome home;
    std::filesystem::create_directories(home.folder() / "tmp");
    const EnvironmentMap environment {
        {"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()}, {"TMPDIR", home.folder() / "tmp"}};
    auto disk
        = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(home.home(), 1).directory(home.home()).build());
    AppModel app(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    // "~/a" appears twice, so the removal below must drop both entries, leaving only "~/b".
    app.saveReviewMarks(ReviewMarksFile {
        1, {{"~/a", 1, 1, 1, std::nullopt}, {"~/b", 1, 1, 1, std::nullopt}, {"~/a", 2, 1, 1, std::nullopt}}});
    removeReviewMark(app, "~/a");
    ASSERT_EQ(app.reviewMarks().marks.size(), 1U);
    // The index resolves "~" against the home folder, so the removed mark is also gone under its
    // full path.
    EXPECT_FALSE(app.reviewIndex().mark(home.home() + "/a"));

    // The saves so far land before the state folder is replaced by a file.
    testing::settle(app);
    // Putting a plain file where the state folder was makes the next save fail on disk.
    std::filesystem::remove_all(home.dataHome() + "/Bytemere");
    home.folder().write("home/.local/share/Bytemere", "a file where the folder should be");
    removeReviewMark(app, "~/b");
    // The mark leaves the in-memory list even though its save cannot be written. The failure shows
    // up as a staging notice once the work settles.
    EXPECT_TRUE(app.reviewMarks().marks.empty());
    testing::settle(app);
    EXPECT_TRUE(app.staging().notice());
}

} // namespace
} // namespace bytemere
