/*
 * Checks the text and arithmetic helpers behind the recommendation pane without an app model or a
 * scan. It covers byte totals that skip nested instances, the sentences and notes built from a
 * group's summary, the distinct phrase, badge and colour of each safety class, recognizer detail
 * lines, and the context-menu entries built from staging and review indexes. The free helpers
 * menuInstance and group build fixtures inline. The sentence tests run under a fixture that sets
 * the default locale to US English and restores the previous default afterwards, because the
 * expected strings depend on number formatting.
 */
#include "app/model/common/SafetyPresentation.h"
#include "app/model/recommendations/RecognizerDetail.h"
#include "app/model/recommendations/RecommendationMenu.h"
#include "app/model/recommendations/RecommendationTexts.h"

#include <QLocale>

#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace recommendationTexts;
using Action = RecommendationMenuEntry::Action;

// The name is the text after the last slash; for a path with no slash, rfind gives npos and npos +
// 1 wraps to 0, so the whole path becomes the name. All other fields are fixed, so two calls with
// the same path and bytes give equal instances, which the stage entry's payload check relies on.
CategoryInstance menuInstance(const std::string& path, std::int64_t bytes)
{
    return {
        path, path.substr(path.rfind('/') + 1), bytes, FileCategory::other, SafetyClass::unknown, std::nullopt, true};
}

// Only the rule's id and safety, the instances and the reviewed paths are set; every other field
// of the rule keeps its default.
Recommendation group(const std::string& id, SafetyClass safety, std::vector<CategoryInstance> instances,
    std::set<std::string, std::less<>> reviewed = {})
{
    Recommendation recommendation;
    recommendation.rule.id = id;
    recommendation.rule.safety = safety;
    recommendation.instances = std::move(instances);
    recommendation.reviewedPaths = std::move(reviewed);
    return recommendation;
}

class RecommendationSentencesTest : public ::testing::Test {
protected:
    RecommendationSentencesTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~RecommendationSentencesTest() override { QLocale::setDefault(previous_); }

private:
    // Members are built before the constructor body runs, so this holds the default locale that
    // was in force before the test, and the destructor can put it back.
    QLocale previous_;
};

// --- Totals without counting a byte twice

TEST(RecommendationTotalsTest, AnInstanceInsideAnotherListedInstanceIsCountedOnceInTheOutersClass)
{
    // /p/cache (disposable) lies inside /p (regenerable); /p/x (usually safe) too; "/p-x" is a sibling,
    // not inside /p, and /q/own is reviewed, so it counts nowhere.
    const std::vector<Recommendation> groups {
        group("build", SafetyClass::regenerable, {menuInstance("/p", 100), menuInstance("/p-x", 7)}),
        group("cache", SafetyClass::disposable, {menuInstance("/p/cache", 40), menuInstance("/q/own", 9)}, {"/q/own"}),
        group("maybe", SafetyClass::usuallySafe,
            {menuInstance("/p/x", 30), menuInstance("/z", 5), menuInstance("/p-x", 7)}),
    };
    // Worked: /p (100) holds /p/cache (40) and /p/x (30), so those two add nothing. /q/own is
    // reviewed. /p-x (7) is listed twice but counts once, giving 100 + 7 = 107 on the first side.
    // /z (5) is the only usually-safe byte left.
    EXPECT_EQ(pendingTotals(groups), (PendingTotals {107, 5}));
    // A usually-safe folder holding a regenerable one: the outer folder's class takes the bytes.
    const std::vector<Recommendation> inverted {
        group("build", SafetyClass::regenerable, {menuInstance("/u/inner", 10)}),
        group("maybe", SafetyClass::usuallySafe, {menuInstance("/u", 50)}),
    };
    // Nesting decides the class: the inner regenerable 10 bytes vanish into the outer usually-safe
    // 50, so the first side is 0 and not 10.
    EXPECT_EQ(pendingTotals(inverted), (PendingTotals {0, 50}));

    const CategoryInstance outer = menuInstance("/a", 10);
    const CategoryInstance inner = menuInstance("/a/b", 4);
    const CategoryInstance other = menuInstance("/a b", 3);
    // "/a b" is not inside "/a" because the character after "/a" is a space, not a slash, so the
    // result is 10 + 3 = 13 whatever the input order; an empty list sums to 0.
    EXPECT_EQ(outermostBytes({&inner, &outer, &other}), 13);
    EXPECT_EQ(outermostBytes({}), 0);
}

TEST(RecommendationTotalsTest, AGroupsSummaryCountsPendingAndReviewedApart)
{
    const Recommendation shown = group("g", SafetyClass::regenerable,
        {menuInstance("/a", 100), menuInstance("/a/b", 60), menuInstance("/c", 10), menuInstance("/d", 1)},
        {"/c", "/d"});
    // Fields are pending bytes, pending count, reviewed bytes and reviewed count. /a/b is inside
    // /a, so pending bytes are 100 while both still count as items (2). The reviewed side is /c +
    // /d = 11 bytes in 2 items.
    EXPECT_EQ(groupSummary(shown), (GroupSummary {100, 2, 11, 2}));
}

// --- Sentences

TEST_F(RecommendationSentencesTest, SummaryBarNamesTheUsuallySafePartOnlyWhenThereIsOne)
{
    // The bytes use decimal units (2'000'000 is "2 MB", 3'000 is "3 KB"). A zero usually-safe part
    // drops the "plus" clause, and zero bytes are spelled "Zero KB".
    EXPECT_EQ(summaryBarText({2'000'000, 0}),
        QStringLiteral("2 MB the classifier indicates is safe to delete or can be regenerated"));
    EXPECT_EQ(summaryBarText({0, 3'000}),
        QStringLiteral("Zero KB the classifier indicates is safe to delete or can be "
                       "regenerated, plus 3 KB that is usually safe to remove"));
}

TEST_F(RecommendationSentencesTest, FreeSpaceSentences)
{
    struct Case {
        SafetyClass safety;
        GroupSummary summary;
        std::optional<std::int64_t> scanned;
        QString expected;
    };
    // The percent clause appears only with a known, non-zero scanned total: nullopt and 0 drop it,
    // while 50 gives "0%". 1234 of 10000 is 12.34%, shown with one decimal as "12.3%". The counts
    // are the pending ones, singular for 1, and the usually-safe class uses the softer "could …
    // removing" wording.
    const std::vector<Case> cases {
        {SafetyClass::disposable, {25, 3, 0, 0}, 100,
            QStringLiteral("You can free this by cleaning up 3 items — 25% of the space scanned.")},
        {SafetyClass::usuallySafe, {5, 1, 0, 0}, std::nullopt,
            QStringLiteral("You could free this by removing 1 item you no longer need.")},
        {SafetyClass::regenerable, {0, 0, 9, 2}, 0, QStringLiteral("You can free this by cleaning up 0 items.")},
        {SafetyClass::regenerable, {0, 0, 9, 2}, 50,
            QStringLiteral("You can free this by cleaning up 0 items — 0% of the space scanned.")},
        {SafetyClass::regenerable, {1234, 1, 0, 0}, 10000,
            QStringLiteral("You can free this by cleaning up 1 item — 12.3% of the space scanned.")},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(freeSpaceSentence(test.safety, test.summary, test.scanned), test.expected);
    }
    // percentText takes a fraction, not a percentage, and writes whole values without decimals.
    EXPECT_EQ(percentText(0.5), QStringLiteral("50%"));
    EXPECT_EQ(percentText(1), QStringLiteral("100%"));
}

TEST_F(RecommendationSentencesTest, ReviewedNoteAndCountText)
{
    // With nothing reviewed there is no note at all; otherwise the note gives reviewed bytes and
    // count, singular for one item.
    EXPECT_EQ(reviewedNote({0, 0, 0, 0}), std::nullopt);
    EXPECT_EQ(
        reviewedNote({0, 0, 2'000'000, 1}), QStringLiteral("Not counting 2 MB in 1 item you've marked reviewed."));
    EXPECT_EQ(reviewedNote({0, 0, 5'000, 12}), QStringLiteral("Not counting 5 KB in 12 items you've marked reviewed."));
    // The count is written without a thousands separator under the US locale ("1234"), then " · ",
    // then the size.
    EXPECT_EQ(groupCountText(1234, 1'500'000), QStringLiteral("1234 · 1.5 MB"));
}

// --- Safety names

TEST(SafetyPresentationTest, EveryClassHasItsOwnPhraseBadgeAndColour)
{
    // Collecting into sets makes a shared phrase, label, symbol or colour show up as a set smaller
    // than safetyClassCount; the loop also checks that the badge's colour equals safetyColor.
    std::set<QString> phrases;
    std::set<QString> labels;
    std::set<QString> symbols;
    std::set<NamedColor> colors;
    for (SafetyClass safety : allSafetyClasses) {
        phrases.insert(safetyPhrase(safety));
        const SafetyBadgeStyle style = safetyBadgeStyle(safety);
        labels.insert(style.label);
        symbols.insert(style.symbol);
        colors.insert(style.color);
        EXPECT_EQ(style.color, safetyColor(safety));
    }
    EXPECT_EQ(phrases.size(), safetyClassCount);
    EXPECT_EQ(labels.size(), safetyClassCount);
    EXPECT_EQ(symbols.size(), safetyClassCount);
    EXPECT_EQ(colors.size(), safetyClassCount);
    EXPECT_EQ(safetyPhrase(SafetyClass::usuallySafe), QStringLiteral("Usually safe — your call"));
    EXPECT_EQ(safetyBadgeStyle(SafetyClass::disposable),
        (SafetyBadgeStyle {QStringLiteral("Disposable"), QStringLiteral("trash"), NamedColor::teal}));
}

// --- Recognizer detail

TEST(RecognizerDetailTest, CriteriaLinesFollowTheListsOrderAndWriteTheHomeAsTilde)
{
    // The expected order is prefixes (in list order), suffixes, patterns, folder names,
    // extensions, globs, then confirm files; marker files never appear. The home becomes "~" only
    // at a slash boundary, so "/home/user2/x" stays whole. Suffixes get a leading "…", extensions
    // a dot.
    MatchSpec match;
    match.pathPrefixes = std::vector<std::string> {"/home/u", "/home/user2/x", "/home/u/Library/Caches"};
    match.directoryNames = std::vector<std::string> {"node_modules"};
    match.confirmFiles = std::vector<std::string> {"package.json"};
    match.markerFiles = std::vector<std::string> {"never.shown"};
    match.extensions = std::vector<std::string> {"log"};
    match.pathSuffixes = std::vector<std::string> {"/DerivedData"};
    match.pathPatterns = std::vector<std::string> {"/home/*/cache"};
    match.globs = std::vector<std::string> {"*.tmp"};
    EXPECT_EQ(recognizerDetail::criteriaLines(match, "/home/u"),
        (QStringList {QStringLiteral("Location  ~"), QStringLiteral("Location  /home/user2/x"),
            QStringLiteral("Location  ~/Library/Caches"), QStringLiteral("Paths ending in  …/DerivedData"),
            QStringLiteral("Location  /home/*/cache"), QStringLiteral("Folders named  node_modules"),
            QStringLiteral("Files ending in  .log"), QStringLiteral("Paths matching  *.tmp"),
            QStringLiteral("Containing  package.json")}));
    // Marker files and restrictToPrefixes yield no criteria lines, so a spec with only these gives
    // an empty list.
    MatchSpec hidden;
    hidden.markerFiles = std::vector<std::string> {"a"};
    hidden.restrictToPrefixes = std::vector<std::string> {"/b"};
    EXPECT_TRUE(recognizerDetail::criteriaLines(hidden, "/home/u").isEmpty());
}

TEST(RecognizerDetailTest, LearnMoreOpensOnlyWebAddresses)
{
    const std::vector<std::pair<std::string, bool>> cases {
        {"https://example.org/docs", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"not a url at all", false},
        {"https://", false},
        {"/usr/share/doc", false},
        {"ftp://example.org/x", false},
    };
    for (const auto& [url, opens] : cases) {
        HeuristicRule rule;
        rule.url = url;
        EXPECT_EQ(recognizerDetail::learnMoreAddress(rule).has_value(), opens) << url;
    }
    // A rule with no url gives no address, and no origin gives no origin line; with one, the line
    // reads "Created by" and the origin.
    EXPECT_EQ(recognizerDetail::learnMoreAddress(HeuristicRule {}), std::nullopt);
    HeuristicRule made;
    EXPECT_EQ(recognizerDetail::originLine(made), std::nullopt);
    made.origin = "npm";
    EXPECT_EQ(recognizerDetail::originLine(made), QStringLiteral("Created by npm"));
}

TEST(RecognizerDetailTest, TheScanSectionListsEightAndCountsTheRest)
{
    // No instances give no section at all, not an empty one. Nine instances of 10 down to 2 bytes
    // show eight with one more counted, and the total covers all nine (54), not only the eight
    // shown.
    EXPECT_EQ(recognizerDetail::scanSection({}), std::nullopt);
    std::vector<CategoryInstance> nine;
    for (int index = 0; index < 9; ++index) {
        nine.push_back(menuInstance("/i" + std::to_string(index), 10 - index));
    }
    const auto all = recognizerDetail::scanSection(nine);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->shown.size(), 8U);
    EXPECT_EQ(all->moreCount, 1U);
    EXPECT_EQ(all->totalBytes, 10 + 9 + 8 + 7 + 6 + 5 + 4 + 3 + 2);
    nine.pop_back();
    EXPECT_EQ(recognizerDetail::scanSection(nine)->moreCount, 0U);
    EXPECT_EQ(recognizerDetail::moreText(3), QStringLiteral("and 3 more"));
    // A matched folder inside another matched one is already part of its bytes.
    EXPECT_EQ(recognizerDetail::scanSection({menuInstance("/a", 10), menuInstance("/a/b", 4)})->totalBytes, 10);
}

// --- Menu items

std::vector<std::pair<Action, QString>> menuShape(const RecommendationMenu& menu)
{
    // Reduces each entry to its action and title so menus compare without their instance and path
    // payloads.
    std::vector<std::pair<Action, QString>> result;
    for (const RecommendationMenuEntry& entry : menu) {
        result.emplace_back(entry.action, entry.title);
    }
    return result;
}

TEST(RecommendationMenuTest, StagingItemsSplitByStateAndLeaveCoveredOnesOut)
{
    // Two staged folders, /s and /t, with /home/u as the home.
    const StagingIndex staging({{"/s", 0, 0, true, std::nullopt, SafetyClass::unknown},
                                   {"/t", 0, 0, true, std::nullopt, SafetyClass::unknown}},
        "/home/u");
    EXPECT_TRUE(recommendationMenu::stagingItems({}, staging).empty());
    // An instance inside staged /s is covered by it, so it gets neither a stage nor an unstage
    // entry, leaving only the divider.
    EXPECT_EQ(menuShape(recommendationMenu::stagingItems({menuInstance("/s/inside", 1)}, staging)),
        (std::vector<std::pair<Action, QString>> {{Action::divider, {}}}));
    const RecommendationMenu mixed = recommendationMenu::stagingItems(
        {menuInstance("/a", 1), menuInstance("/s", 1), menuInstance("/b", 1)}, staging);
    // Unstaged /a and /b give "Stage 2 Items …" and the single staged /s gives a bare "Unstage";
    // the stage entry carries only the two unstaged instances.
    EXPECT_EQ(menuShape(mixed),
        (std::vector<std::pair<Action, QString>> {{Action::stage, QStringLiteral("Stage 2 Items for Deletion")},
            {Action::unstage, QStringLiteral("Unstage")}, {Action::divider, {}}}));
    EXPECT_EQ(mixed[0].instances, (std::vector<CategoryInstance> {menuInstance("/a", 1), menuInstance("/b", 1)}));
    EXPECT_EQ(menuShape(recommendationMenu::stagingItems({menuInstance("/s", 1), menuInstance("/t", 1)}, staging)),
        (std::vector<std::pair<Action, QString>> {
            {Action::unstage, QStringLiteral("Unstage 2 Items")}, {Action::divider, {}}}));
}

TEST(RecommendationMenuTest, ReviewItemsCountOnlyAnInstancesOwnMark)
{
    // Marks are stored in "~" form relative to /home/u. The mark on ~/folder does not cover
    // /home/u/folder/inside, so that instance is offered "Mark as Reviewed" and only ~/marked is
    // offered for removal.
    const ReviewIndex review({{"~/marked", 0, 0, 0, std::nullopt}, {"~/folder", 0, 0, 0, std::nullopt}}, "/home/u");
    const RecommendationMenu mixed = recommendationMenu::reviewItems(
        {menuInstance("/home/u/marked", 1), menuInstance("/home/u/folder/inside", 1)}, review);
    EXPECT_EQ(menuShape(mixed),
        (std::vector<std::pair<Action, QString>> {{Action::markReviewed, QStringLiteral("Mark as Reviewed")},
            {Action::removeReviewedMarks, QStringLiteral("Remove Reviewed Mark")}}));
    // The removal entry carries the mark's stored "~" path, not the instance's absolute path.
    EXPECT_EQ(mixed[1].paths, std::vector<std::string> {"~/marked"});
    EXPECT_EQ(menuShape(recommendationMenu::reviewItems(
                  {menuInstance("/x", 1), menuInstance("/y", 1), menuInstance("/z", 1)}, review)),
        (std::vector<std::pair<Action, QString>> {{Action::markReviewed, QStringLiteral("Mark 3 Items as Reviewed")}}));
}

} // namespace
} // namespace bytemere
