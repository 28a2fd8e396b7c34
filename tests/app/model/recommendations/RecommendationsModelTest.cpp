/*
 * Drives the recommendation list model and the single-recommendation summary model against an app
 * model built from the busy-developer fixture in a temporary home, scanned to the end. The models
 * keep selection, review marks and staging in the app model: the target, multi-selection and
 * selected group are read back through the app after each model call. The fixture saves a user
 * recognizer with three path prefixes and settles the app's work before scanning, so the rule
 * takes part in the scan. One test rebuilds a model from scratch after each change and compares it
 * row by row with a long-lived one.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/session/ScanSessionModel.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::SignalCount;
using Action = RecommendationMenuEntry::Action;
using RowID = RecommendationRowID;

// Same reduction to action and title as in the texts tests, so menus compare without their
// payloads.
std::vector<std::pair<Action, QString>> shape(const RecommendationMenu& menu)
{
    std::vector<std::pair<Action, QString>> result;
    for (const RecommendationMenuEntry& entry : menu) {
        result.emplace_back(entry.action, entry.title);
    }
    return result;
}

// The busy developer's demonstration, scanned to the end, with state files in a temporary home.
class RecommendationPaneTest : public ::testing::Test {
protected:
    RecommendationPaneTest()
    {
        testing::qtApplication();
        // Expected texts such as "Zero KB" and "items — " depend on this locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // TMPDIR below points at this folder, so it has to exist before the app model is made.
        std::filesystem::create_directories(home_.folder() / "tmp");
        EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"XDG_DATA_DIRS", home_.folder() / "share"},
            {"BYTEMERE_FIXTURE", "busy-developer"}};
        // BYTEMERE_FIXTURE selects the demonstration tree; scan later uses
        // launchFixture()->rootPath from it.
        app_ = AppModel::makeFromEnvironment(environment);
        // One recognizer of the user's with three instances, for the selections of several rows.
        HeuristicRule projects;
        projects.id = "user.oldProjects";
        projects.title = "Old projects";
        projects.explanation = "Projects nobody works on.";
        projects.category = FileCategory::sourceRepos;
        projects.safety = SafetyClass::usuallySafe;
        // The prefixes are written with "~", so they resolve against the temporary home the
        // environment names.
        projects.match.pathPrefixes = std::vector<std::string> {
            "~/old-projects/todo-app", "~/old-projects/rust-cli", "~/old-projects/homepage"};
        UserRecognizersFile file = UserRecognizersFile::empty();
        file.rules.push_back(projects);
        app_->saveUserRecognizers(file);
        // Settling after the save and before the scan puts this rule among the scan's rules; a
        // group only changes its rules on the next scan.
        testing::settle(*app_);
        scan();
    }

    void scan()
    {
        // EXPECT_TRUE lets a scan that never finishes fail the test without stopping it at once.
        app_->session().scanWithCompletion(app_->launchFixture()->rootPath);
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    }

    // The first group with at least `count` instances.
    [[nodiscard]] Recommendation groupWith(std::size_t count)
    {
        // Groups are walked in the order the app lists them, so the result is the first qualifying
        // one, not the largest.
        for (const Recommendation& group : app_->recommendations(false)) {
            if (group.instances.size() >= count) {
                return group;
            }
        }
        // ADD_FAILURE records a non-fatal failure and the empty group lets the caller go on.
        ADD_FAILURE() << "no group with " << count << " instances";
        return {};
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

// --- The list

TEST_F(RecommendationPaneTest, GroupsOpenAndCloseAndTheBarSumsWhatTheyFree)
{
    RecommendationsModel model(*app_);
    ASSERT_FALSE(model.isEmpty());
    // All groups start closed: one header row per group.
    ASSERT_EQ(model.rowCount(), static_cast<int>(model.groups().size()));
    EXPECT_TRUE(model.summaryText().contains(QStringLiteral(" the classifier indicates is safe to delete")));

    // At least two instances, so opening the group adds more than one row.
    const Recommendation group = groupWith(2);
    const int header = model.rowOf(RowID::group(group.rule.id));
    ASSERT_GE(header, 0);
    EXPECT_FALSE(model.header(header).isExpanded);
    // The accessible description names what the header's primary action will do: "Expand" while
    // closed, "Collapse" while open.
    EXPECT_EQ(model.data(model.index(header), Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Expand"));
    model.primaryAction(RowID::group(group.rule.id));
    EXPECT_TRUE(model.header(header).isExpanded);
    EXPECT_EQ(model.data(model.index(header), Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Collapse"));
    // Opening inserts the group's instances directly under its header, in the group's order.
    EXPECT_EQ(model.rowCount(), static_cast<int>(model.groups().size() + group.instances.size()));
    const int first = model.rowOf(RowID::instance(group.instances.front().path));
    EXPECT_EQ(first, header + 1);
    EXPECT_EQ(model.instanceRow(first).instance, group.instances.front());
    // The count text's part before " · " is the instance count; the part after is the size.
    EXPECT_EQ(
        model.header(header).countText.section(QStringLiteral(" · "), 0, 0), QString::number(group.instances.size()));

    // Double-clicking an instance row does nothing; the group closes again.
    model.primaryAction(RowID::instance(group.instances.front().path));
    // The row count is unchanged, so the instance row's primary action expanded and collapsed
    // nothing.
    EXPECT_EQ(model.rowCount(), static_cast<int>(model.groups().size() + group.instances.size()));
    model.toggleExpanded(group.rule.id);
    EXPECT_EQ(model.rowCount(), static_cast<int>(model.groups().size()));
}

TEST_F(RecommendationPaneTest, SelectionLivesInTheAppModel)
{
    RecommendationsModel model(*app_);
    const Recommendation group = groupWith(2);
    const CategoryInstance& instance = group.instances.front();
    // SignalCount counts focusRequested from here on; the two setSelection calls below give 2.
    const SignalCount focus(&model, &RecommendationsModel::focusRequested);

    // Selecting an instance row makes it the app's target.
    model.setSelection(RowID::instance(instance.path));
    ASSERT_TRUE(app_->target());
    EXPECT_EQ(app_->target()->path, instance.path);
    EXPECT_EQ(model.selection(), RowID::instance(instance.path));

    // A group: the target stays.
    model.setSelection(RowID::group(group.rule.id));
    // Selecting a header records the group in the app model while the target keeps the earlier
    // instance.
    EXPECT_EQ(app_->selectedRecommendationGroup(), group.rule.id);
    EXPECT_EQ(app_->target()->path, instance.path);
    EXPECT_EQ(model.selection(), RowID::group(group.rule.id));
    EXPECT_EQ(focus.count(), 2);

    // Another target path from anywhere clears the group; so does leaving the pane.
    app_->selectInstance(group.instances[1]);
    // A selection made through the app is what the model then reports, so the pane has no
    // selection of its own.
    EXPECT_EQ(app_->selectedRecommendationGroup(), std::nullopt);
    EXPECT_EQ(model.selection(), RowID::instance(group.instances[1].path));
    model.setSelection(RowID::group(group.rule.id));
    // Leaving the pane clears the app's selected group.
    model.disappeared();
    EXPECT_EQ(app_->selectedRecommendationGroup(), std::nullopt);

    // An unknown instance changes nothing.
    model.setSelection(RowID::instance("/no/such/path"));
    EXPECT_EQ(app_->target()->path, group.instances[1].path);
}

TEST_F(RecommendationPaneTest, ArrowsOpenCloseAndClimbToTheGroup)
{
    RecommendationsModel model(*app_);
    const Recommendation group = groupWith(1);
    model.moveSelection(RecommendationsModel::Move::right); // no selection: nothing
    EXPECT_TRUE(model.expanded().empty());

    model.setSelection(RowID::group(group.rule.id));
    // The first right arrow opens the closed group; the second leaves it open.
    model.moveSelection(RecommendationsModel::Move::right);
    model.moveSelection(RecommendationsModel::Move::right);
    EXPECT_TRUE(model.expanded().contains(group.rule.id));

    model.setSelection(RowID::instance(group.instances.front().path));
    model.moveSelection(RecommendationsModel::Move::right);
    // Right on an instance changes no group selection.
    EXPECT_EQ(app_->selectedRecommendationGroup(), std::nullopt);
    // Left on an instance climbs to its group without closing it; a second left, now on the group,
    // closes it.
    model.moveSelection(RecommendationsModel::Move::left);
    EXPECT_EQ(app_->selectedRecommendationGroup(), group.rule.id);
    EXPECT_TRUE(model.expanded().contains(group.rule.id));
    model.moveSelection(RecommendationsModel::Move::left);
    EXPECT_FALSE(model.expanded().contains(group.rule.id));
}

// Only a review mark on the selected row names a neighbour for the keyboard: rows that stop showing because
// the switch turned off or the group closed leave the selection where it is, on no row.
TEST_F(RecommendationPaneTest, OnlyAMarkOnTheSelectedRowNamesANeighbour)
{
    // Three instances, so the selected middle one has a following row to become the neighbour.
    const Recommendation group = groupWith(3);
    const struct {
        const char* name;
        bool showReviewed;
        std::function<void(RecommendationsModel&)> change;
        std::optional<RowID> neighbour;
    } cases[] = {
        {"marked reviewed", false,
            [this, &group](RecommendationsModel&) { app_->markInstanceReviewed(group.instances[1]); },
            RowID::instance(group.instances[2].path)},
        {"Show reviewed turned off", true, [](RecommendationsModel& model) { model.setShowReviewed(false); },
            std::nullopt},
        {"its group closed", false, [&group](RecommendationsModel& model) { model.toggleExpanded(group.rule.id); },
            std::nullopt},
        {"staged", false, [this, &group](RecommendationsModel&) { app_->stageInstances({group.instances[1]}); },
            std::nullopt},
    };
    // Only the first case both hides the row and names a neighbour. Hiding by the switch or by
    // closing gives none, and staging gives none either. In every case the selection stays on the
    // same instance.
    for (const auto& [name, showReviewed, change, neighbour] : cases) {
        SCOPED_TRACE(name);
        // For the switch case the mark must exist before the model is built, so the row shows only
        // because "Show reviewed" is on.
        if (showReviewed) {
            app_->markInstanceReviewed(group.instances[1]);
        }
        RecommendationsModel model(*app_);
        model.setShowReviewed(showReviewed);
        model.toggleExpanded(group.rule.id);
        model.setSelection(RowID::instance(group.instances[1].path));
        // The selected row has to be on screen before the change, or the case tests nothing.
        ASSERT_GE(model.rowOf(RowID::instance(group.instances[1].path)), 0);
        change(model);
        EXPECT_EQ(model.markedSelectionNeighbour(), neighbour);
        EXPECT_EQ(model.selection(), RowID::instance(group.instances[1].path));
        // The app model is shared across cases, so marks and staging are cleared for the next
        // case.
        std::vector<std::string> marked;
        for (const ReviewMark& mark : app_->reviewMarks().marks) {
            marked.push_back(mark.path);
        }
        app_->removeReviewMarks(marked);
        app_->staging().unstageAll();
    }
}

// An open group's rows follow scan deltas, marks, staging and removals as a list built afresh shows
// them, the selected instance on its row: rows kept between versions are never stale.
TEST_F(RecommendationPaneTest, AnOpenGroupsRowsAreThoseOfAFreshList)
{
    const Recommendation group = groupWith(3);
    Recommendation other;
    // The loop keeps overwriting, so other is the last group that is not the chosen one.
    for (const Recommendation& each : app_->recommendations(false)) {
        if (each.rule.id != group.rule.id) {
            other = each;
        }
    }
    ASSERT_FALSE(other.rule.id.empty());
    ScanSessionModel& session = app_->session();
    // Found folders need ids no node has; the search steps by 1024 from beyond the node count
    // until it hits an unused id.
    std::uint32_t next = static_cast<std::uint32_t>(session.nodeCount()) + 16;
    while (session.nodeForID(next) != nullptr) {
        next += 1024;
    }
    // Found folders get consecutive ids from here: the three small ones take firstFound to
    // firstFound + 2, so firstFound + 3 is the first of the two large ones.
    const std::uint32_t firstFound = next;
    RecommendationsModel model(*app_);
    // Reads the group's instance count from the model's own groups, 0 if the group is not listed.
    const auto instancesShown = [&model, &group] {
        for (const Recommendation& each : model.groups()) {
            if (each.rule.id == group.rule.id) {
                return each.instances.size();
            }
        }
        return std::size_t {0};
    };
    // `count` more folders the group's recognizer matched, of `bytes` each, as a scan's delta brings them.
    const auto found = [&](int count, std::int64_t bytes) {
        const std::size_t before = instancesShown();
        ScanDelta delta;
        for (int index = 0; index < count; ++index, ++next) {
            // Each new folder hangs under the root with an aggregate carrying the group's rule id,
            // which is what makes it an instance of that group.
            delta.newDirectories.push_back(
                DirRecord {next, session.root()->id(), "found" + std::to_string(next), {}, {}});
            DirAggregate aggregate;
            aggregate.id = next;
            aggregate.totalBytes = bytes;
            aggregate.totalCount = 1;
            aggregate.ruleID = group.rule.id;
            delta.updatedAggregates.push_back(aggregate);
        }
        session.applyDelta(delta);
        // qWaitFor spins the event loop until the list shows the new instances, so the check waits
        // for the model to follow the delta.
        EXPECT_TRUE(QTest::qWaitFor([&] { return instancesShown() == before + static_cast<std::size_t>(count); }));
    };
    const auto removed = [&](std::uint32_t id) {
        const std::size_t before = instancesShown();
        ScanDelta delta;
        delta.removedDirectories = {id};
        session.applyDelta(delta);
        // Waits until the list shows exactly one instance fewer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return instancesShown() + 1 == before; }));
    };
    // Copied so the later changes to the group cannot alter the path being checked.
    const CategoryInstance selected = group.instances[1];
    model.toggleExpanded(group.rule.id);
    model.setSelection(RowID::instance(selected.path));

    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"small ones found", [&] { found(3, 10); }},
        {"large ones found", [&] { found(2, std::int64_t {1} << 40); }},
        {"another marked reviewed", [&] { app_->markInstanceReviewed(group.instances[0]); }},
        {"Show reviewed turned on", [&] { model.setShowReviewed(true); }},
        {"another staged", [&] { app_->stageInstances({group.instances[2]}); }},
        {"a found one removed", [&] { removed(firstFound + 3); }},
        {"another group opened", [&] { model.toggleExpanded(other.rule.id); }},
        {"Show reviewed turned off", [&] { model.setShowReviewed(false); }},
        {"unstaged", [&] { app_->staging().unstageAll(); }},
        {"the same found again", [&] { found(1, 10); }},
    };
    // Cases build on one another with no reset. After each, a fresh model with the same switch and
    // open groups must match the long-lived one row by row: id, kind, header or instance data,
    // display data and row lookup.
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        change();
        RecommendationsModel fresh(*app_);
        fresh.setShowReviewed(model.showReviewed());
        // Each group open in the long-lived model is toggled once in the fresh one, which starts
        // with all groups closed.
        for (const std::string& open : model.expanded()) {
            fresh.toggleExpanded(open);
        }
        EXPECT_EQ(model.selection(), RowID::instance(selected.path));
        EXPECT_GE(model.rowOf(RowID::instance(selected.path)), 0);
        EXPECT_EQ(model.rowOf(RowID::instance(selected.path)), fresh.rowOf(RowID::instance(selected.path)));
        ASSERT_EQ(model.rowCount(), fresh.rowCount());
        for (int row = 0; row < model.rowCount(); ++row) {
            SCOPED_TRACE(row);
            ASSERT_EQ(model.rowID(row), fresh.rowID(row));
            ASSERT_EQ(model.isHeader(row), fresh.isHeader(row));
            if (model.isHeader(row)) {
                EXPECT_EQ(model.header(row), fresh.header(row));
            } else {
                EXPECT_EQ(model.instanceRow(row), fresh.instanceRow(row));
            }
            EXPECT_EQ(model.data(model.index(row)), fresh.data(fresh.index(row)));
            EXPECT_EQ(model.rowOf(model.rowID(row)), fresh.rowOf(fresh.rowID(row)));
        }
        EXPECT_EQ(model.summaryText(), fresh.summaryText());
    }

    // The selected instance marked reviewed: the keyboard goes to the row that stood after it.
    const RowID after = model.rowID(model.rowOf(RowID::instance(selected.path)) + 1);
    app_->markInstanceReviewed(selected);
    // "Show reviewed" was turned off by the last case, so marking hides the row.
    EXPECT_EQ(model.rowOf(RowID::instance(selected.path)), -1);
    EXPECT_EQ(model.markedSelectionNeighbour(), after);
}

TEST_F(RecommendationPaneTest, InstanceMenusStageAndReview)
{
    RecommendationsModel model(*app_);
    const Recommendation group = groupWith(1);
    const CategoryInstance instance = group.instances.front();
    const RowID row = RowID::instance(instance.path);
    const RecommendationMenu menu = model.rowMenu(row);
    // The indices used below follow this order: 2 stages, 3 marks reviewed.
    EXPECT_EQ(shape(menu),
        (std::vector<std::pair<Action, QString>> {{Action::showInTree, QStringLiteral("Show in Tree")},
            {Action::divider, {}}, {Action::stage, QStringLiteral("Stage for Deletion")},
            {Action::markReviewed, QStringLiteral("Mark as Reviewed")}}));
    model.perform(menu[2]);
    EXPECT_EQ(app_->staging().index().state(instance.path), StagedState::staged);
    model.perform(menu[3]);
    EXPECT_NE(app_->reviewIndex().mark(instance.path), nullptr);

    // Reviewed, the instance leaves the list until "Show reviewed" is on; then it is listed dimmed.
    model.setShowReviewed(true);
    model.toggleExpanded(group.rule.id);
    const RecommendationMenu after = model.rowMenu(row);
    EXPECT_EQ(shape(after),
        (std::vector<std::pair<Action, QString>> {{Action::showInTree, QStringLiteral("Show in Tree")},
            {Action::divider, {}}, {Action::unstage, QStringLiteral("Unstage")},
            {Action::removeReviewedMarks, QStringLiteral("Remove Reviewed Mark")}}));
    const int shown = model.rowOf(row);
    ASSERT_GE(shown, 0);
    EXPECT_EQ(model.instanceRow(shown).reviewState, ReviewState::reviewed);
    // Reviewed rows are drawn at 0.55 opacity.
    EXPECT_DOUBLE_EQ(model.instanceRow(shown).opacity(), 0.55);
    EXPECT_EQ(model.instanceRow(shown).stagedState, StagedState::staged);
    model.perform(after[2]);
    model.perform(after[3]);
    EXPECT_EQ(app_->staging().index().state(instance.path), StagedState::notStaged);
    EXPECT_EQ(app_->reviewIndex().mark(instance.path), nullptr);

    // The first entry of a header's menu stages every instance of the group, including the one
    // just unstaged.
    model.perform(model.rowMenu(RowID::group(group.rule.id)).front());
    for (const CategoryInstance& each : group.instances) {
        EXPECT_EQ(app_->staging().index().state(each.path), StagedState::staged) << each.path;
    }
    // A hand-built entry carrying only a path is enough for "Show in Tree": it sets the target and
    // switches the main mode to the tree.
    model.perform({Action::showInTree, {}, {}, {instance.path}});
    EXPECT_EQ(app_->target()->path, instance.path);
    EXPECT_EQ(app_->mainMode(), MainMode::tree);
}

TEST_F(RecommendationPaneTest, AllReviewedShowsTheEmptyStateUntilReviewedOnesAreShown)
{
    RecommendationsModel model(*app_);
    std::vector<CategoryInstance> everything;
    for (const Recommendation& group : model.groups()) {
        everything.insert(everything.end(), group.instances.begin(), group.instances.end());
    }
    // Marking everything in one call writes the marks once and flips the empty state once.
    const SignalCount writes(app_.get(), &AppModel::reviewMarksChanged);
    const SignalCount empty(&model, &RecommendationsModel::emptyStateChanged);
    app_->markInstancesReviewed(everything);
    EXPECT_EQ(writes.count(), 1);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_EQ(empty.count(), 1);
    model.setShowReviewed(true);
    ASSERT_FALSE(model.isEmpty());
    // All instances are reviewed, so the pending size in the count text is zero.
    EXPECT_TRUE(model.header(0).countText.endsWith(QStringLiteral("Zero KB")));
}

TEST_F(RecommendationPaneTest, RecommendationsKeepTheScansRulesUntilTheNextScan)
{
    // Switched off in Settings, a recognizer keeps its recommendation until the next scan.
    const Recommendation top = groupWith(1);
    app_->setRecognizerDisabled(top.rule.id, false);
    testing::settle(*app_);
    // After settling, the user recognizers file lists the rule as disabled.
    ASSERT_EQ(app_->userRecognizers().disabled, std::vector<std::string> {top.rule.id});
    const auto listed = [this](const std::string& id) {
        const std::vector<Recommendation>& groups = app_->recommendations(false);
        return std::any_of(
            groups.begin(), groups.end(), [&id](const Recommendation& group) { return group.id() == id; });
    };
    // The current recommendations still list the disabled rule's group; only the scan below drops
    // it.
    EXPECT_TRUE(listed(top.rule.id));
    scan();
    EXPECT_FALSE(listed(top.rule.id));
}

// --- One recommendation

TEST_F(RecommendationPaneTest, SummaryHeaderSaysWhatCleaningUpFrees)
{
    const Recommendation group = groupWith(2);
    RecommendationSummaryModel model(*app_, group.rule.id);
    ASSERT_TRUE(model.group());
    // The pane lists every instance of the group as a row, with no header rows.
    EXPECT_EQ(model.rowCount(), static_cast<int>(group.instances.size()));
    std::optional<RecommendationSummaryHeader> header = model.header();
    ASSERT_TRUE(header);
    // The sentence counts all pending instances and, with a scanned total known, ends with the
    // percent clause.
    EXPECT_TRUE(header->sentence.contains(QString::number(group.instances.size()) + QStringLiteral(" items — ")))
        << header->sentence.toStdString();
    EXPECT_TRUE(header->sentence.endsWith(QStringLiteral(" of the space scanned.")));
    EXPECT_EQ(header->reviewedNote, std::nullopt);

    // Marking one instance adds the reviewed note.
    app_->markInstancesReviewed({group.instances.front()});
    header = model.header();
    ASSERT_TRUE(header->reviewedNote);
    EXPECT_TRUE(header->reviewedNote->contains(QStringLiteral(" in 1 item you've marked reviewed.")));
    // Reviewed rows stay listed, dimmed.
    EXPECT_EQ(model.rowCount(), static_cast<int>(group.instances.size()));
    // Pane rows are looked up by path, not by row id.
    EXPECT_EQ(model.row(model.rowOf(group.instances.front().path)).reviewState, ReviewState::reviewed);

    // An unknown rule gives an empty pane: no group, no rows, no header.
    RecommendationSummaryModel unknown(*app_, "no.such.rule");
    EXPECT_FALSE(unknown.group());
    EXPECT_EQ(unknown.rowCount(), 0);
    EXPECT_EQ(unknown.header(), std::nullopt);
}

TEST_F(RecommendationPaneTest, SummarySelectionFeedsTheTargetAndTheMultipleSelection)
{
    const Recommendation group = groupWith(3);
    RecommendationSummaryModel model(*app_, group.rule.id);
    const std::string a = group.instances[0].path;
    const std::string b = group.instances[1].path;
    const std::string c = group.instances[2].path;
    const SignalCount focus(&model, &RecommendationSummaryModel::focusRequested);

    // One selected row sets the target and leaves the multiple selection empty.
    model.setSelection({a});
    EXPECT_EQ(app_->target()->path, a);
    EXPECT_TRUE(app_->multiSelection().empty());
    EXPECT_EQ(focus.count(), 1);
    // Selecting the same single row again requests no new focus.
    model.setSelection({a}); // the same row again: the focus stays where it is
    EXPECT_EQ(focus.count(), 1);

    // The multiple selection keeps the list order a, b, c; the target may be b or c, and the test
    // accepts either.
    model.setSelection({a, b, c});
    ASSERT_EQ(app_->multiSelection().size(), 3U);
    EXPECT_EQ(app_->multiSelection()[0].path, a);
    EXPECT_EQ(app_->multiSelection()[2].path, c);
    EXPECT_TRUE(app_->target()->path == b || app_->target()->path == c);
    const std::string target = app_->target()->path;

    // keep is whichever of b and c is not the target.
    const std::string keep = target == b ? c : b;
    // Shrinking to two rows that include the target leaves the target where it is.
    model.setSelection({a, target});
    EXPECT_EQ(app_->target()->path, target);
    EXPECT_EQ(app_->multiSelection().size(), 2U);
    // Back to one row: the multiple selection empties and the target moves to that row.
    model.setSelection({keep == b ? b : c});
    EXPECT_TRUE(app_->multiSelection().empty());
    EXPECT_EQ(app_->target()->path, keep);

    model.setSelection({a, b});
    // Leaving the pane clears the multiple selection; coming back selects only the app's target
    // row.
    model.disappeared();
    EXPECT_TRUE(app_->multiSelection().empty());
    model.appeared();
    EXPECT_EQ(model.selection(), (RecommendationSummaryModel::PathSet {app_->target()->path}));
}

TEST_F(RecommendationPaneTest, AnotherRecommendationEmptiesTheSelection)
{
    const Recommendation first = groupWith(2);
    const std::vector<Recommendation>& groups = app_->recommendations(false);
    // Any group other than the first one that has instances.
    const auto other = std::find_if(groups.begin(), groups.end(),
        [&first](const Recommendation& group) { return group.id() != first.id() && !group.instances.empty(); });
    ASSERT_NE(other, groups.end());
    const Recommendation second = *other;
    RecommendationSummaryModel model(*app_, first.rule.id);
    model.setSelection({first.instances[0].path, first.instances[1].path});
    ASSERT_EQ(app_->multiSelection().size(), 2U);
    const SignalCount shown(&model, &RecommendationSummaryModel::selectionChanged);

    // Switching rules reloads the rows and the header, empties the selection and the multiple
    // selection, and reports the change once.
    model.setRuleID(second.rule.id);
    EXPECT_EQ(model.ruleID(), second.rule.id);
    EXPECT_EQ(model.rowCount(), static_cast<int>(second.instances.size()));
    EXPECT_EQ(model.header()->title, QString::fromStdString(second.rule.title));
    EXPECT_TRUE(model.selection().empty());
    EXPECT_TRUE(app_->multiSelection().empty());
    EXPECT_EQ(shown.count(), 1);

    // Even the inspector's item, listed in the recommendation chosen next, is not selected there (a
    // pane coming on screen would select it); the inspector keeps it.
    app_->selectInstance(second.instances.front());
    // Switching away and back lists the target's group again without selecting its row.
    model.setRuleID(first.rule.id);
    model.setRuleID(second.rule.id);
    EXPECT_TRUE(model.selection().empty());
    EXPECT_EQ(app_->target()->path, second.instances.front().path);
    // Only the pane coming on screen selects the target's row.
    model.appeared();
    EXPECT_EQ(model.selection(), (RecommendationSummaryModel::PathSet {second.instances.front().path}));
}

TEST_F(RecommendationPaneTest, SummaryMenusMarkManyWithOneWrite)
{
    const Recommendation group = groupWith(3);
    RecommendationSummaryModel model(*app_, group.rule.id);
    const std::string a = group.instances[0].path;
    const std::string b = group.instances[1].path;
    const std::string c = group.instances[2].path;

    const RecommendationMenu three = model.rowMenu({a, b, c});
    // A three-row menu offers preview, stage and mark, each for all three, with dividers between
    // them.
    EXPECT_EQ(shape(three),
        (std::vector<std::pair<Action, QString>> {{Action::quickLook, QStringLiteral("Preview 3 Items")},
            {Action::divider, {}}, {Action::stage, QStringLiteral("Stage 3 Items for Deletion")}, {Action::divider, {}},
            {Action::markReviewed, QStringLiteral("Mark 3 Items as Reviewed")}}));
    // The preview entry carries all three paths in selection order.
    EXPECT_EQ(three.front().paths, (std::vector<std::string> {a, b, c}));
    const SignalCount writes(app_.get(), &AppModel::reviewMarksChanged);
    // One entry marking three instances writes the marks once.
    model.perform(three.back());
    EXPECT_EQ(writes.count(), 1);
    EXPECT_EQ(app_->reviewMarks().marks.size(), 3U);

    // Removal takes the mark's stored path, read back from the review index.
    model.perform({Action::removeReviewedMarks, {}, {}, {app_->reviewIndex().mark(b)->path}});
    const RecommendationMenu two = model.rowMenu({a, b});
    // With a marked and b not, each action covers one row, so both entries appear with singular
    // titles.
    EXPECT_EQ(shape(two),
        (std::vector<std::pair<Action, QString>> {{Action::quickLook, QStringLiteral("Preview 2 Items")},
            {Action::divider, {}}, {Action::stage, QStringLiteral("Stage 2 Items for Deletion")}, {Action::divider, {}},
            {Action::markReviewed, QStringLiteral("Mark as Reviewed")},
            {Action::removeReviewedMarks, QStringLiteral("Remove Reviewed Mark")}}));
    // A single row's menu has "Show in Tree" right after the preview.
    EXPECT_EQ(shape(model.rowMenu({a})).at(1),
        (std::pair<Action, QString> {Action::showInTree, QStringLiteral("Show in Tree")}));
    // No selected rows give no menu.
    EXPECT_TRUE(model.rowMenu({}).empty());
}

} // namespace
} // namespace bytemere
