/*
 * Tests the form used to create a user recognizer. It covers how the form is first filled from a
 * target and an optional explanation, how its text helpers trim and escape, and what its footer
 * and Save hint say. It also checks which rule the form builds or refuses, and how a save goes
 * through the app model to disk and into the next scan. The pure-function tests build forms
 * directly against a fixed home path and an in-memory disk. The SaveRecognizerTest fixture points
 * the app's environment at a temporary home, and since saves finish later, each save test settles
 * the app or waits for scanFinished before checking callbacks, the stored file, notices or
 * classifications.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/recommendations/CreateRecognizerForm.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/ScanFixture.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <climits>
#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Home path shared by the forms and the in-memory disk; locations inside it are expected to be
// shown with a leading "~".
const std::string formHome = "/home/ada";

// Sets only the three fields the prefill logic reads in these tests; every other field of the
// Explanation stays default.
Explanation explanationFrom(ExplanationSource source, SafetyClass safety, const std::string& whatItIs)
{
    Explanation explanation;
    explanation.whatItIs = whatItIs;
    explanation.suggestedSafety = safety;
    explanation.source = source;
    return explanation;
}

// One folder and two files under the home; the second file's name holds glob metacharacters so the
// file rule's escaping can be checked against a real entry.
std::shared_ptr<const InMemoryFileSystem> diskWith()
{
    return std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(formHome, 1)
                                                          .directory(formHome + "/build")
                                                          .file(formHome + "/notes.txt", 10)
                                                          .file(formHome + "/odd*name?[x].bin", 10)
                                                          .build());
}

// --- First values

TEST(CreateRecognizerForm, StartsFromTheTargetAndItsExplanation)
{
    // A folder target with no explanation: name and folderName both come from the target's name,
    // the location is shown relative to home, the mode starts as exactLocation and safety is
    // regenerable with nothing suggesting otherwise.
    const CreateRecognizerForm folder = CreateRecognizerForm::make(
        RecognizerTarget {formHome + "/build", "build", true}, std::nullopt, FileCategory::buildArtifacts, formHome);
    EXPECT_EQ(folder.name, "build");
    EXPECT_EQ(folder.location, "~/build");
    EXPECT_EQ(folder.folderName, "build");
    EXPECT_EQ(folder.isFileTarget, false);
    EXPECT_EQ(folder.mode, RecognizerMode::exactLocation);
    EXPECT_EQ(folder.safety, SafetyClass::regenerable);
    EXPECT_TRUE(folder.summary.empty());

    // A file target leaves folderName empty; only folder targets fill it.
    const CreateRecognizerForm file
        = CreateRecognizerForm::make(RecognizerTarget {formHome + "/notes.txt", "notes.txt", false}, std::nullopt,
            FileCategory::documents, formHome);
    EXPECT_TRUE(file.folderName.empty());
    EXPECT_EQ(file.isFileTarget, true);

    // The home folder itself is "~"; a sibling that merely starts with its letters keeps its path.
    EXPECT_EQ(CreateRecognizerForm::make(
                  RecognizerTarget {formHome, "ada", true}, std::nullopt, FileCategory::other, formHome)
                  .location,
        "~");
    // The home path with an extra letter shares its characters but is not inside it, so the
    // location stays absolute instead of turning into "~x".
    EXPECT_EQ(CreateRecognizerForm::make(
                  RecognizerTarget {formHome + "x", "adax", true}, std::nullopt, FileCategory::other, formHome)
                  .location,
        formHome + "x");

    // With no target the form equals a default-constructed one, and that default safety is unknown
    // rather than regenerable.
    const CreateRecognizerForm empty
        = CreateRecognizerForm::make(std::nullopt, std::nullopt, FileCategory::other, formHome);
    EXPECT_EQ(empty, CreateRecognizerForm {});
    EXPECT_EQ(empty.safety, SafetyClass::unknown);
}

TEST(CreateRecognizerForm, OnlyAModelOrRemoteAnswerPrefillsTheDescriptionAndSafety)
{
    // Each case gives the explanation's source and suggested safety, then the summary and safety
    // the form should end up with.
    struct Case {
        ExplanationSource source;
        SafetyClass suggested;
        std::string summary;
        SafetyClass safety;
    };
    // Only onDeviceModel and remote sources copy whatItIs into the summary and their suggested
    // safety into the form; a suggestion of unknown is not taken and regenerable stays, as it does
    // for the heuristic and fallback sources whatever they suggest.
    const Case cases[] = {
        {ExplanationSource::onDeviceModel, SafetyClass::disposable, "Cached frames", SafetyClass::disposable},
        {ExplanationSource::onDeviceModel, SafetyClass::unknown, "Cached frames", SafetyClass::regenerable},
        {ExplanationSource::remote, SafetyClass::usuallySafe, "Cached frames", SafetyClass::usuallySafe},
        {ExplanationSource::heuristic, SafetyClass::disposable, "", SafetyClass::regenerable},
        {ExplanationSource::fallback, SafetyClass::disposable, "", SafetyClass::regenerable},
    };
    for (const Case& c : cases) {
        const CreateRecognizerForm form
            = CreateRecognizerForm::make(RecognizerTarget {formHome + "/build", "build", true},
                explanationFrom(c.source, c.suggested, "Cached frames"), FileCategory::appCaches, formHome);
        // caseName labels a failing case by its source so the loop's failures can be told apart.
        EXPECT_EQ(form.summary, c.summary) << caseName(c.source);
        EXPECT_EQ(form.safety, c.safety) << caseName(c.source);
    }
}

// --- Texts, footer and Save

TEST(CreateRecognizerForm, TrimmingAndGlobEscaping)
{
    // trimmedSpacesAndTabs also strips the no-break space U+00A0 but keeps line breaks, while
    // trimmedWhiteSpaceAndLineBreaks removes them too; an invalid lone byte between spaces
    // survives trimming unchanged.
    EXPECT_EQ(trimmedSpacesAndTabs(" \t\u00a0name \t"), "name");
    EXPECT_EQ(trimmedSpacesAndTabs("\nname\n"), "\nname\n");
    EXPECT_EQ(trimmedWhiteSpaceAndLineBreaks("\n\t text \r\n"), "text");
    EXPECT_EQ(trimmedSpacesAndTabs(" \xff "), "\xff");
    // escapeGlob puts a backslash before *, ?, [ and a backslash itself, while a closing ] stays
    // as it is, so "[d]" becomes "\[d]".
    EXPECT_EQ(escapeGlob("a*b?c[d]\\e"), "a\\*b\\?c\\[d]\\\\e");
    EXPECT_EQ(escapeGlob("plain"), "plain");
}

TEST(CreateRecognizerForm, FooterFollowsTheModeAndTheConfirmingFile)
{
    CreateRecognizerForm form;
    // The second argument says whether the target is a file; in exactLocation mode it picks the
    // folder wording or the file wording.
    EXPECT_EQ(footerText(form, false).text,
        "Recognizes this folder and everything inside it. Takes effect on the next scan.");
    EXPECT_EQ(footerText(form, true).text, "Recognizes exactly this file. Takes effect on the next scan.");
    EXPECT_FALSE(footerText(form, true).isWarning);
    // Before the disk has said what the location is, the footer claims neither.
    EXPECT_EQ(footerText(form, std::nullopt).text, "Takes effect on the next scan.");

    form.mode = RecognizerMode::folderName;
    // An empty or whitespace-only confirming file counts as none, so folderName mode shows the
    // warning for both.
    for (const std::string confirm : {"", "  \t"}) {
        form.confirmFile = confirm;
        const RecognizerFooter footer = footerText(form, false);
        EXPECT_TRUE(footer.isWarning);
        EXPECT_EQ(footer.text,
            QStringLiteral("Without a confirming file, every folder with this name will match — "
                           "consider adding one. Takes effect on the next scan."));
    }
    // With a real confirming file the warning goes away and the text describes name plus file
    // matching.
    form.confirmFile = "Cargo.toml";
    EXPECT_FALSE(footerText(form, false).isWarning);
    EXPECT_EQ(footerText(form, false).text,
        "Recognizes folders with this name that contain the confirming file. "
        "Takes effect on the next scan.");
}

// Save needs a non-blank name plus the text the current mode uses: location in exactLocation mode,
// folderName in folderName mode.
TEST(CreateRecognizerForm, SaveNeedsANameAndTheCurrentModesText)
{
    CreateRecognizerForm form;
    form.name = "Renders";
    form.location = "~/renders";
    EXPECT_TRUE(canSave(form));
    form.name = " \t ";
    EXPECT_FALSE(canSave(form));
    form.name = "Renders";
    form.location = "  ";
    EXPECT_FALSE(canSave(form));
    // Switching mode moves the requirement to folderName, which is still empty; the blank location
    // stops mattering.
    form.mode = RecognizerMode::folderName;
    EXPECT_FALSE(canSave(form));
    form.folderName = "renders";
    EXPECT_TRUE(canSave(form));
}

// A Save that can't save yet says which fields it waits for, by their labels.
TEST(CreateRecognizerForm, SaveSaysWhatItWaitsFor)
{
    CreateRecognizerForm form;
    // Fields are named by their labels, joined with "and" when both Name and Location are blank.
    EXPECT_EQ(missingForSave(form), QStringLiteral("Fill in Name and Location to save."));
    form.name = "Renders";
    EXPECT_EQ(missingForSave(form), QStringLiteral("Fill in Location to save."));
    form.mode = RecognizerMode::folderName;
    // In folderName mode the hint asks for Folder name, not Location, although location is still
    // empty.
    EXPECT_EQ(missingForSave(form), QStringLiteral("Fill in Folder name to save."));
    form.folderName = "renders";
    EXPECT_TRUE(missingForSave(form).isEmpty());
    form.name = " ";
    // A whitespace-only name counts as blank here too.
    EXPECT_EQ(missingForSave(form), QStringLiteral("Fill in Name to save."));
}

TEST(CreateRecognizerForm, AFileTargetSpeaksForItsOwnLocationOnly)
{
    const auto disk = diskWith();
    CreateRecognizerForm file
        = CreateRecognizerForm::make(RecognizerTarget {formHome + "/notes.txt", "notes.txt", false}, std::nullopt,
            FileCategory::documents, formHome);
    // targetIsFile trims the location; while it still equals the opened target's own location the
    // form's isFileTarget gives the answer.
    EXPECT_TRUE(targetIsFile(file, formHome, *disk));
    file.location = " ~/notes.txt ";
    EXPECT_TRUE(targetIsFile(file, formHome, *disk));
    // Edited to a folder: a file rule there could never match, so the disk decides again.
    file.location = "~/build";
    EXPECT_FALSE(targetIsFile(file, formHome, *disk));

    // A form with no opened target asks the disk: an existing file is a file, while a folder or a
    // path that doesn't exist is not.
    CreateRecognizerForm typed;
    typed.location = "~/notes.txt";
    EXPECT_TRUE(targetIsFile(typed, formHome, *disk));
    typed.location = formHome + "/build";
    EXPECT_FALSE(targetIsFile(typed, formHome, *disk));
    typed.location = "~/nothing/here";
    EXPECT_FALSE(targetIsFile(typed, formHome, *disk));

    // What needs no disk: the opened target's own location, and an empty one.
    file.location = " ~/notes.txt ";
    // knownTargetIsFile answers without a disk only for the opened target's own location or a
    // blank one; any other location gives nullopt, leaving the question to targetIsFile.
    EXPECT_EQ(knownTargetIsFile(file), std::optional<bool>(true));
    file.location = "~/build";
    EXPECT_EQ(knownTargetIsFile(file), std::nullopt);
    typed.location = " ";
    EXPECT_EQ(knownTargetIsFile(typed), std::optional<bool>(false));
    typed.location = "~/notes.txt";
    EXPECT_EQ(knownTargetIsFile(typed), std::nullopt);
}

// --- The rule

TEST(CreateRecognizerForm, BuildsTheRuleOfEachCase)
{
    CreateRecognizerForm form;
    form.name = "  Render cache ";
    form.location = " ~/renders ";
    form.category = FileCategory::appCaches;
    form.safety = SafetyClass::disposable;
    form.summary = "\n\nFrames of old renders.\n";
    form.infoURL = " https://example.org/renders ";
    const std::vector<std::string> ids {"user.render-cache"};
    // The id list already holds the id this title would get, so the new rule takes the "-2"
    // suffix; title, summary and URL are trimmed, and the summary also loses its line breaks.
    const std::optional<HeuristicRule> folder = buildRecognizerRule(form, false, formHome, ids);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->id, "user.render-cache-2");
    EXPECT_EQ(folder->title, "Render cache");
    EXPECT_EQ(folder->explanation, "Frames of old renders.");
    EXPECT_EQ(folder->url, "https://example.org/renders");
    EXPECT_EQ(folder->category, FileCategory::appCaches);
    EXPECT_EQ(folder->safety, SafetyClass::disposable);
    // An exact folder location becomes a single path prefix, kept in "~" form.
    MatchSpec prefix;
    prefix.pathPrefixes = std::vector<std::string> {"~/renders"};
    EXPECT_EQ(folder->match, prefix);
    // None of the rule's optional parts are set from the form.
    EXPECT_FALSE(folder->details || folder->origin || folder->identify || folder->inUse || folder->representsParent
        || folder->representsChildren);

    form.location = "~/odd*name?[x].bin";
    form.summary.clear();
    form.infoURL.clear();
    // For a file the location becomes one glob with home expanded to an absolute path and the
    // name's metacharacters escaped, so it matches only that name; an empty summary gives the
    // default explanation and an empty URL leaves url unset.
    const std::optional<HeuristicRule> file = buildRecognizerRule(form, true, formHome, {});
    ASSERT_TRUE(file);
    MatchSpec glob;
    glob.globs = std::vector<std::string> {formHome + "/odd\\*name\\?\\[x].bin"};
    EXPECT_EQ(file->match, glob);
    EXPECT_EQ(file->explanation, "A location you marked in Bytemere.");
    EXPECT_FALSE(file->url);

    // folderName mode matches by the trimmed directory name; a blank confirming file adds no
    // confirmFiles entry.
    form.mode = RecognizerMode::folderName;
    form.folderName = " target ";
    form.confirmFile = "  ";
    MatchSpec names;
    names.directoryNames = std::vector<std::string> {"target"};
    EXPECT_EQ(buildRecognizerRule(form, false, formHome, {})->match, names);
    form.confirmFile = " Cargo.toml ";
    names.confirmFiles = std::vector<std::string> {"Cargo.toml"};
    EXPECT_EQ(buildRecognizerRule(form, false, formHome, {})->match, names);
}

// Every case below must make buildRecognizerRule return nullopt, even where canSave would allow
// it.
TEST(CreateRecognizerForm, RefusesRulesThatCannotMatchOrThatTheFormatRefuses)
{
    CreateRecognizerForm location;
    location.name = "Somewhere";
    CreateRecognizerForm folder;
    folder.name = "Folders";
    folder.mode = RecognizerMode::folderName;
    struct Case {
        const char* what;
        CreateRecognizerForm form;
    };
    // Copies the base form and applies one change, so each case differs from a valid form by that
    // change alone.
    const auto with = [](CreateRecognizerForm form, auto change) {
        change(form);
        return form;
    };
    // The NUL case passes an explicit length so the NUL and the byte after it stay in the string;
    // the overlong location is a slash followed by PATH_MAX letters.
    const Case cases[] = {
        {"an empty title",
            with(location,
                [](auto& f) {
                    f.name = " \t";
                    f.location = "/data";
                })},
        {"a relative location", with(location, [](auto& f) { f.location = "projects/old"; })},
        {"another user's home", with(location, [](auto& f) { f.location = "~bob/cache"; })},
        {"a NUL in the location", with(location, [](auto& f) { f.location = std::string("/data\0x", 7); })},
        {"a location longer than any path",
            with(location, [](auto& f) { f.location = "/" + std::string(PATH_MAX, 'a'); })},
        {"a location that is not UTF-8", with(location, [](auto& f) { f.location = "/data/\xff"; })},
        {"a title that is not UTF-8",
            with(location,
                [](auto& f) {
                    // A trailing 0xc3 opens a two-byte UTF-8 sequence that never gets its second
                    // byte.
                    f.name = "Caches \xc3";
                    f.location = "/data";
                })},
        {"a folder name with a slash", with(folder, [](auto& f) { f.folderName = "a/b"; })},
        {"the folder name \"..\"", with(folder, [](auto& f) { f.folderName = ".."; })},
        {"a confirming file longer than any path",
            with(folder,
                [](auto& f) {
                    f.folderName = "x";
                    // PATH_MAX + 1 characters puts the confirming file past the path length limit.
                    f.confirmFile = std::string(PATH_MAX + 1, 'c');
                })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(buildRecognizerRule(c.form, false, formHome, {})) << c.what;
    }
    // The bare home and an absolute path ending in a slash are both accepted.
    EXPECT_TRUE(buildRecognizerRule(with(location, [](auto& f) { f.location = "~"; }), false, formHome, {}));
    EXPECT_TRUE(buildRecognizerRule(with(location, [](auto& f) { f.location = "/data/"; }), false, formHome, {}));
}

// --- Saving through the app

class SaveRecognizerTest : public ::testing::Test {
protected:
    // A Qt application has to exist before any model is built; the tmp folder is made because
    // TMPDIR points into the temporary home.
    SaveRecognizerTest()
    {
        testing::qtApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    // Points the data home, TMPDIR and XDG_DATA_DIRS into the temporary home, while HOME is
    // whatever folder the test passes, so rule locations resolve against the in-memory disk's or
    // fixture's home.
    [[nodiscard]] EnvironmentMap environment(const std::string& homeFolder) const
    {
        return {{"HOME", homeFolder}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"},
            {"XDG_DATA_DIRS", home_.folder() / "share"}};
    }

    // Where the store is expected to write the user's recognizers under the data home.
    [[nodiscard]] std::string recognizersFile() const { return home_.dataHome() + "/Bytemere/recognizers.json"; }

    testing::TemporaryHome home_;
};

TEST_F(SaveRecognizerTest, ARefusedSaveChangesNothingAndAFailedWriteIsAnsweredAndTakenBack)
{
    // 1'700'000'000 is passed in the place where the scan test passes the fixture's
    // referenceDateSec.
    AppModel app(AppPaths::fromEnvironment(environment(formHome)), diskWith(), 1'700'000'000);
    std::optional<bool> answer;
    // Stands in for an open sheet: records the saved flag and returns true to say the sheet took
    // the answer.
    const auto record = [&answer](bool saved) {
        answer = saved;
        return true; // the sheet is open and says it
    };
    CreateRecognizerForm form;
    form.name = "Relative";
    form.location = "relative/path";
    // A relative location is refused at once: no write starts, the callback is never called and no
    // file appears even after settling.
    EXPECT_EQ(saveRecognizer(app, form, targetIsFile(form, app.ruleHomePath(), *app.fileSystem()), record).result, RecognizerSaveResult::refused);
    testing::settle(app);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(std::filesystem::exists(recognizersFile()));

    form.location = "~/build";
    // With a plain file where the data folder should be, creating that folder and writing into it
    // fails.
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    const RecognizerSaveOutcome failed = saveRecognizer(app, form, targetIsFile(form, app.ruleHomePath(), *app.fileSystem()), record);
    // submitted() holds as soon as the write is queued; the callback has not run yet because the
    // disk answers later.
    ASSERT_TRUE(failed.submitted());
    EXPECT_FALSE(answer); // the disk answers later
    testing::settle(app);
    EXPECT_EQ(answer, false);
    // After the failure the user rules and the heuristics are both taken back, so the rule's id no
    // longer resolves.
    EXPECT_TRUE(app.userRecognizers().rules.empty());
    EXPECT_EQ(app.heuristics().rule(failed.rule->id), nullptr);
    EXPECT_FALSE(std::filesystem::exists(recognizersFile()));
    // The sheet tells the user in its own words: no second notice.
    EXPECT_FALSE(app.staging().notice());

    // Trying again once the folder can be made saves the rule.
    std::filesystem::remove(home_.folder() / "home/.local/share");
    // Cleared so the check below sees only this save's answer.
    answer.reset();
    const RecognizerSaveOutcome saved = saveRecognizer(app, form, targetIsFile(form, app.ruleHomePath(), *app.fileSystem()), record);
    ASSERT_TRUE(saved.submitted());
    testing::settle(app);
    EXPECT_EQ(answer, true);
    ASSERT_EQ(app.userRecognizers().rules.size(), 1U);
    EXPECT_NE(app.heuristics().rule(saved.rule->id), nullptr);
    // Loading the file again gives exactly the rules the app holds.
    EXPECT_EQ(UserRecognizerStore(recognizersFile()).load().rules, app.userRecognizers().rules);
}

// Cancel while the write is on its way: the sheet is gone when the disk answers, so the app tells a
// failure itself, once; a write that succeeds needs no word.
TEST_F(SaveRecognizerTest, AFailedWriteWhoseSheetWasCancelledIsToldOnce)
{
    AppModel app(AppPaths::fromEnvironment(environment(formHome)), diskWith(), 1'700'000'000);
    int answers = 0;
    // Stands in for a closed sheet: counts each answer and returns false, so the app raises the
    // notice itself.
    const auto cancelled = [&answers](bool) {
        ++answers;
        return false;
    };
    CreateRecognizerForm form;
    form.name = "Builds";
    form.location = "~/build";
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    // Counts noticeChanged so that a second notice for the same failure would show up.
    const testing::SignalCount notices(&app.staging(), &StagingModel::noticeChanged);
    // false is passed as the file flag directly because ~/build is a folder on this disk.
    ASSERT_TRUE(saveRecognizer(app, form, false, cancelled).submitted());
    testing::settle(app);
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(app.userRecognizers().rules.empty());
    ASSERT_TRUE(app.staging().notice());
    EXPECT_EQ(app.staging().notice()->title, QStringLiteral("Couldn\u2019t save your recognizers"));
    EXPECT_TRUE(app.staging().notice()->message.startsWith(
        QStringLiteral("Your recognizers are back as they were last saved. ")));
    EXPECT_EQ(notices.count(), 1);

    // Cleared so the successful write below can be shown to raise no notice, while the callback
    // still runs once more.
    app.staging().clearNotice();
    std::filesystem::remove(home_.folder() / "home/.local/share");
    ASSERT_TRUE(saveRecognizer(app, form, false, cancelled).submitted());
    testing::settle(app);
    EXPECT_EQ(answers, 2);
    EXPECT_EQ(app.userRecognizers().rules.size(), 1U);
    EXPECT_FALSE(app.staging().notice());
}

TEST_F(SaveRecognizerTest, TwoRecognizersOfOneNameGetTheirOwnIds)
{
    // Neither save is settled before the next; the second still sees the first rule's id and takes
    // "-2".
    AppModel app(AppPaths::fromEnvironment(environment(formHome)), diskWith(), 1'700'000'000);
    CreateRecognizerForm form;
    form.name = "Build output";
    form.location = "~/build";
    // An empty callback: no sheet waits for an answer.
    ASSERT_TRUE(saveRecognizer(app, form, targetIsFile(form, app.ruleHomePath(), *app.fileSystem()), {}).submitted());
    const RecognizerSaveOutcome second = saveRecognizer(app, form, targetIsFile(form, app.ruleHomePath(), *app.fileSystem()), {});
    ASSERT_TRUE(second.submitted());
    EXPECT_EQ(second.rule->id, "user.build-output-2");
    ASSERT_EQ(app.userRecognizers().rules.size(), 2U);
    // Rules are kept in save order, the newest last.
    EXPECT_EQ(app.userRecognizers().rules.back(), *second.rule);
}

// Created through the sheet's functions, written to recognizers.json by the core, and used by the next
// scan of a demonstration tree: an exact folder, a folder name with its confirming file, and a file.
TEST_F(SaveRecognizerTest, ANewRecognizerClassifiesAtTheNextScan)
{
    // The named fixture supplies the tree, its root and home, and a reference date.
    const std::optional<ScanFixture> fixture = Fixtures::named("busy-developer");
    ASSERT_TRUE(fixture);
    const std::string root = fixture->rootPath;
    const std::string fixtureHome = fixture->homePath;
    AppModel app(AppPaths::fromEnvironment(environment(fixtureHome)), fixture->fileSystem, fixture->referenceDateSec);
    // A first scan so the nodes exist and the targets can be checked against them.
    app.session().scanWithCompletion(root);
    ASSERT_TRUE(testing::waitForSignal(&app.session(), &ScanSessionModel::scanFinished));
    const std::string rustCli = fixtureHome + "/old-projects/rust-cli";
    const std::string recording = fixtureHome + "/Movies/Screen Recording 2026-03-21 at 10.14.02.mov";
    ASSERT_NE(app.session().nodeForPath(rustCli), nullptr);

    // Made from a node's folder with the app's rule home, so the saved prefix comes out in "~"
    // form.
    CreateRecognizerForm exact = CreateRecognizerForm::make(
        RecognizerTarget {rustCli, "rust-cli", true}, std::nullopt, FileCategory::sourceRepos, app.ruleHomePath());
    exact.name = "Old command-line tool";
    const RecognizerSaveOutcome exactSaved = saveRecognizer(app, exact, targetIsFile(exact, app.ruleHomePath(), *app.fileSystem()), {});
    ASSERT_TRUE(exactSaved.submitted());
    EXPECT_EQ(exactSaved.rule->match.pathPrefixes, std::vector<std::string> {"~/old-projects/rust-cli"});

    // A folderName rule needs no opened target; it is meant for any folder of that name holding
    // the confirming file.
    CreateRecognizerForm named;
    named.name = "Home pages";
    named.mode = RecognizerMode::folderName;
    named.folderName = "homepage";
    named.confirmFile = "index.html";
    named.category = FileCategory::documents;
    ASSERT_TRUE(saveRecognizer(app, named, targetIsFile(named, app.ruleHomePath(), *app.fileSystem()), {}).submitted());

    CreateRecognizerForm file
        = CreateRecognizerForm::make(RecognizerTarget {recording, "Screen Recording 2026-03-21 at 10.14.02.mov", false},
            std::nullopt, FileCategory::screenshots, app.ruleHomePath());
    ASSERT_TRUE(saveRecognizer(app, file, targetIsFile(file, app.ruleHomePath(), *app.fileSystem()), {}).submitted());
    // All three writes finish before the file is read back.
    testing::settle(app);

    const UserRecognizersFile stored = UserRecognizerStore(recognizersFile()).load();
    ASSERT_EQ(stored.rules.size(), 3U);
    EXPECT_EQ(stored.rules, app.userRecognizers().rules);
    // Written whole by a rename: no temporary file is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(home_.dataHome() + "/Bytemere")) {
        // explanations.json may also sit in this folder; any other entry would be a leftover of
        // the write.
        EXPECT_TRUE(entry.path().filename() == "recognizers.json" || entry.path().filename() == "explanations.json")
            << entry.path();
    }
    // The tree on screen keeps its classification until the next scan.
    const auto ruleOf = [&app](const std::string& path) {
        const std::string* ruleID = app.session().nodeForPath(path)->ruleID();
        return ruleID != nullptr ? *ruleID : std::string();
    };
    // Saving does not reclassify the tree already on screen.
    EXPECT_NE(ruleOf(rustCli), stored.rules[0].id);

    // The next scan applies the new rules in save order; the file is checked through its category
    // instance rather than a node.
    app.session().scanWithCompletion(root);
    ASSERT_TRUE(testing::waitForSignal(&app.session(), &ScanSessionModel::scanFinished));
    EXPECT_EQ(ruleOf(rustCli), stored.rules[0].id);
    EXPECT_EQ(ruleOf(fixtureHome + "/old-projects/homepage"), stored.rules[1].id);
    const std::optional<CategoryInstance> recorded = app.session().fileInstanceForPath(recording);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->ruleID, stored.rules[2].id);
}

} // namespace
} // namespace bytemere
